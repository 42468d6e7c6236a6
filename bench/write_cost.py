#!/usr/bin/env python3
"""What writing a printout's bytes costs alone, in the C and a UTF-8 locale.

    bench/write_cost.py TARVELON [--corpus DIR] [--sample N] [--runs N] [OPTION...]

Makes the printout (by default /S /PRINT) of the corpus's C files once under
LC_ALL=C and once under LC_ALL=C.UTF-8, keeps both outputs in memory, and
then only writes them again, in pieces of 64 KiB as the program does: to a
file (with an fsync at the end, as kav.txt gets), to /dev/null and into a
pipe read by another process. It prints the median CPU seconds of this
process for each, beside the CPU seconds of the program's own run under C:
the part of the UTF-8 printout's extra time that the extra bytes of the
program's characters (three a box character, one in code page 437) take
whatever the program does. bench/charset.py measures the whole runs.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from charset import corpus_files  # noqa: E402

PIECE = 1 << 16


def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def write_all(fd, data):
    view = memoryview(data)
    for at in range(0, len(view), PIECE):
        os.write(fd, view[at:at + PIECE])


def to_file(data, scratch):
    path = os.path.join(scratch, "written")
    start = cpu()
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    write_all(fd, data)
    os.fsync(fd)
    os.close(fd)
    spent = cpu() - start
    os.remove(path)
    return spent


def to_null(data, _):
    start = cpu()
    fd = os.open(os.devnull, os.O_WRONLY)
    write_all(fd, data)
    os.close(fd)
    return cpu() - start


def to_pipe(data, _):
    reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    start = cpu()
    write_all(reader.stdin.fileno(), data)
    spent = cpu() - start
    reader.stdin.close()
    reader.wait()
    return spent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tarvelon")
    parser.add_argument("--corpus", default=os.environ.get("TARVELON_CORPUS", "/var/tmp/tarvelon-corpus"))
    parser.add_argument("--sample", type=int, default=0)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("options", nargs="*", default=["/S", "/PRINT"])
    args = parser.parse_args()

    corpus = os.path.realpath(args.corpus)
    files = [os.path.join(corpus, f) for f in corpus_files(corpus, args.sample)]
    env = {k: v for k, v in os.environ.items()
           if k not in ("EXCLIST", "OPRLIST", "TARVELON_CHARSET", "LANG", "LC_CTYPE")}
    scratch = tempfile.mkdtemp(prefix="tarvelon-write-cost-")
    outputs = {}
    program_seconds = None
    for locale in ("C", "C.UTF-8"):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        done = subprocess.run([os.path.abspath(args.tarvelon)] + args.options + files, cwd=scratch,
                              env=dict(env, LC_ALL=locale, TARVELON_PRINTER=os.devnull),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if locale == "C":
            program_seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        outputs[locale] = done.stdout
    c_bytes, u_bytes = len(outputs["C"]), len(outputs["C.UTF-8"])
    print(f"{' '.join(args.options)}: {c_bytes / 1e6:.1f} MB under C, {u_bytes / 1e6:.1f} MB under C.UTF-8 "
          f"({(u_bytes / c_bytes - 1) * 100:.0f}% more); the program's run under C took {program_seconds:.3f} s")
    print("| written to | C (s) | UTF-8 (s) | extra (s) | extra / program's C run |")
    print("|---|---:|---:|---:|---:|")
    for name, how in (("a file, fsync'd", to_file), ("/dev/null", to_null), ("a pipe", to_pipe)):
        c = statistics.median(how(outputs["C"], scratch) for _ in range(args.runs))
        u = statistics.median(how(outputs["C.UTF-8"], scratch) for _ in range(args.runs))
        print(f"| {name} | {c:.3f} | {u:.3f} | {u - c:.3f} | {(u - c) / program_seconds * 100:.1f}% |")
    subprocess.run(["rm", "-rf", scratch])
    return 0


if __name__ == "__main__":
    sys.exit(main())
