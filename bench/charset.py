#!/usr/bin/env python3
"""The printouts in a UTF-8 locale against the same printouts in the C locale.

    bench/charset.py TARVELON [--corpus DIR] [--sample N] [--runs N] [--limit R]

Runs the program over the C files of the corpus (all of them, or N spread
evenly) in one run per printout, under LC_ALL=C and under LC_ALL=C.UTF-8 in
turns, and prints a Markdown table of the median CPU seconds of each and
their ratio. In the UTF-8 locale the program's characters are written in
their UTF-8 forms and the source is measured in characters; the goal is a
ratio of at most R (1.10 unless given) for every printout. Exit code 1 when a
printout misses it.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

PRINTOUTS = [
    ("box", ["/S", "/PRINT"]),
    ("box, quick, numbered", ["/S", "/PRINT", "/Q", "/NUMBER"]),
    ("box into kav.txt", ["/F", "/PRINT"]),
    ("side bars", ["/S", "/SIDE"]),
    ("side bars, numbered, extra lines", ["/S", "/SIDE", "/NUMBER", "/X"]),
    ("normal, numbered", ["/S", "/NORMAL", "/NUMBER"]),
    ("tree and index", ["/S", "/TREE", "/INDEX"]),
    ("reformat", ["/S", "/FORMAT"]),
]

LOCALES = [("C", "C"), ("UTF-8", "C.UTF-8")]


def corpus_files(corpus, sample):
    files = []
    for root, _, names in os.walk(corpus):
        for n in names:
            if n.endswith((".c", ".h")):
                files.append(os.path.relpath(os.path.join(root, n), corpus))
    files.sort()
    if 0 < sample < len(files):
        step = len(files) / sample
        files = [files[int(i * step)] for i in range(sample)]
    return files


def cpu_seconds(argv, cwd, env, out_path):
    """Runs argv with its output to a file; its user and system seconds."""
    with open(out_path, "wb") as out:
        proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit(f"charset: {' '.join(argv[:3])} ... ended with exit code {code}")
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tarvelon")
    parser.add_argument("--corpus", default=os.environ.get("TARVELON_CORPUS", "/var/tmp/tarvelon-corpus"))
    parser.add_argument("--sample", type=int, default=0)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--limit", type=float, default=1.10)
    args = parser.parse_args()

    program = os.path.abspath(args.tarvelon)
    corpus = os.path.realpath(args.corpus)
    files = corpus_files(corpus, args.sample)
    if not files:
        raise SystemExit(f"charset: no C files in {corpus}")
    size = sum(os.path.getsize(os.path.join(corpus, f)) for f in files)
    print(f"charset: {len(files)} files, {size / 1e6:.1f} MB, {args.runs} runs of each", file=sys.stderr)

    base_env = {k: v for k, v in os.environ.items()
                if k not in ("EXCLIST", "OPRLIST", "TARVELON_CHARSET", "LANG", "LC_CTYPE")}
    scratch = tempfile.mkdtemp(prefix="tarvelon-charset-")
    rows = []
    missed = False
    for name, options in PRINTOUTS:
        samples = {label: [] for label, _ in LOCALES}
        sizes = {}
        # The two locales in turns, so that a machine that slows down or
        # speeds up meanwhile moves both alike.
        for _ in range(args.runs):
            for label, locale in LOCALES:
                env = dict(base_env, LC_ALL=locale, TARVELON_PRINTER=os.devnull)
                work = os.path.join(scratch, label)
                os.makedirs(work, exist_ok=True)
                out = os.path.join(work, "stdout")
                argv = [program] + options + [os.path.join(corpus, f) for f in files]
                samples[label].append(cpu_seconds(argv, work, env, out))
                sizes[label] = os.path.getsize(out)
                text_file = os.path.join(work, "kav.txt")
                if os.path.exists(text_file):
                    sizes[label] += os.path.getsize(text_file)
                    os.remove(text_file)
        c = statistics.median(samples["C"])
        u = statistics.median(samples["UTF-8"])
        ratio = u / c if c > 0 else 0.0
        missed = missed or ratio > args.limit
        rows.append((name, " ".join(options), c, u, ratio, sizes["C"], sizes["UTF-8"]))
        print(f"  {name:<34} C {c:7.3f} s  UTF-8 {u:7.3f} s  {ratio:5.2f}", file=sys.stderr, flush=True)

    print("| printout | options | C locale (s) | UTF-8 locale (s) | ratio | output C / UTF-8 (MB) |")
    print("|---|---|---:|---:|---:|---:|")
    for name, options, c, u, ratio, size_c, size_u in rows:
        print(f"| {name} | `{options}` | {c:.3f} | {u:.3f} | {ratio:.2f} | {size_c / 1e6:.1f} / {size_u / 1e6:.1f} |")
    verdict = "met" if not missed else "missed"
    print(f"\nGoal: every printout in the UTF-8 locale within {(args.limit - 1) * 100:.0f}% of "
          f"its C-locale time: {verdict}.")
    subprocess.run(["rm", "-rf", scratch])
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
