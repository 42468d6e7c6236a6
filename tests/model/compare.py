#!/usr/bin/env python3
"""Runs the program and the model on the same files and options and reports
the first difference of their outputs.

Usage: compare.py PROGRAM [--exclist WORDS] [--box] -- options -- files...
The files are copied (by their base names) into a fresh directory, where
both run (for --box without the blanks at their lines' ends).  With /F the program's kav.txt is compared.  With --box the
program's box printout is read back into the characters that reach the
scanner (see box_feed.py) and only the tree and the index are compared.
Exit code 0 when the outputs agree, 1 when they differ.
"""

import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MODEL = os.path.join(HERE, "xref_model.py")


def run(cmd, cwd, env, quiet=False):
    return subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL if quiet else None,
                          stdin=subprocess.DEVNULL)


def show(data, at):
    return repr(data[max(0, at - 120):at + 120])


def main(argv):
    program = argv[0]
    rest = argv[1:]
    exclist = None
    box = False
    while rest and rest[0] != "--":
        if rest[0] == "--exclist":
            exclist = rest[1]
            rest = rest[2:]
        elif rest[0] == "--box":
            box = True
            rest = rest[1:]
        else:
            raise SystemExit("compare: unknown " + rest[0])
    rest = rest[1:]
    split = rest.index("--")
    options, files = rest[:split], rest[split + 1:]
    env = dict(os.environ)
    env.pop("EXCLIST", None)
    env.pop("OPRLIST", None)
    # The model writes the code page 437 bytes of the C locale.
    env.pop("TARVELON_CHARSET", None)
    env["LC_ALL"] = "C"
    if exclist is not None:
        env["EXCLIST"] = exclist
    work = tempfile.mkdtemp(prefix="xref_model_")
    try:
        names = []
        for f in files:
            name = os.path.basename(f)
            if os.path.exists(f):
                with open(f, "rb") as src:
                    data = src.read()
                if box:
                    # The box printout's blanks at a line's end cannot be
                    # told from its edges; the sources lose theirs.
                    data = b"\n".join(l.rstrip(b" \t") for l in data.split(b"\n"))
                with open(os.path.join(work, name), "wb") as dst:
                    dst.write(data)
            names.append(name)
        got = run([program] + options + names, work, env, quiet=True)
        actual = got.stdout
        if "/F" in [o.upper() for o in options]:
            with open(os.path.join(work, "kav.txt"), "rb") as f:
                actual = f.read()
        if box:
            sys.path.insert(0, HERE)
            import box_feed
            feeds, tail = box_feed.split_box_output(actual, names, options)
            model_args = ["--box-feed"] + options
            for k, feed in enumerate(feeds):
                path = "feed%d.json" % k
                box_feed.write_feed(os.path.join(work, path), feed)
                model_args.append(path)
            # Module names come from the file names, not the feed files.
            env["XREF_MODEL_MODULES"] = "\n".join(names)
            want = run([sys.executable, MODEL] + model_args, work, env).stdout
            actual = tail
        else:
            want = run([sys.executable, MODEL] + options + names, work, env).stdout
            if "/SIDE" in [o.upper() for o in options]:
                actual = actual[len(actual) - len(want):]
        if want == actual:
            return 0
        at = next((k for k in range(min(len(want), len(actual)))
                   if want[k] != actual[k]), min(len(want), len(actual)))
        print("difference at byte %d (model %d bytes, program %d bytes)"
              % (at, len(want), len(actual)))
        print("model:   " + show(want, at))
        print("program: " + show(actual, at))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
