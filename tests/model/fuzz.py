#!/usr/bin/env python3
"""Feeds random C-like text to the program and the model and stops at the
first run where they differ.  Usage: fuzz.py PROGRAM RUNS [SEED]"""

import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

PIECES = [
    "f", "g", "h", "main", "x", "X", "_x", "__x", "y1", "include", "define",
    "int", "if", "defined", "a" * 39, "b" * 40, "c" * 45, "printf", "strcpy",
    "0x1F", "1.5e3", "12", "1_a", "(", ")", "(", ")", "{", "}", "{", "}", ";",
    ",", "=", "*", "/", "#", "\\", "\"", "'", "\n", "\n", "\n", " ", " ",
    "\t", "/*", "*/", "//", "\"s{\"", "'}'", "\r\n", "\f", "\xff", "+",
    "#define M(a) f(a) + g(a)\n", "#include <x.h>\n", "int f(void)\n{\n",
    "}\n", "int (*p)(int) = 0;\n", "#if defined(A) && B(1)\n",
    "#ifdef A\n", "#else\n", "#elif B\n", "#endif\n", "#if 0\n",
    "__attribute__((f(x)))", "__attribute__ ", "asm(\"x\")", "_Alignas(8) ", "typeof(g(x)) ",
    "bool", "true", "inline ",
]

OPTIONS = [
    ["/S", "/NORMAL", "/NUMBER", "/TREE", "/INDEX"],
    ["/S", "/TREEM", "/INDEX"],
    ["/S", "/INDEX", "/TREEM", "/X"],
    ["/F", "/NORMAL", "/TREE", "/INDEX"],
    ["/F", "/A", "/X", "/NORMAL", "/TREEM", "/INDEX"],
    ["/S", "/Pw30", "/NORMAL", "/INDEX", "/TREE"],
    ["/S", "/T4", "/NORMAL", "/TREE"],
    ["/S", "/T8,4", "/NORMAL", "/NUMBER", "/INDEXC"],
    ["/S", "/SIDE", "/TREE", "/INDEX"],
    ["/F", "/SIDE", "/TREEM", "/INDEX"],
]

EXCLISTS = [None, "printf,strcpy", "printf, strcpy", ",printf", "x\ny g", "f"]


def random_file(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(0, 250)))


def main(argv):
    program, runs = argv[0], int(argv[1])
    rng = random.Random(int(argv[2]) if len(argv) > 2 else 1)
    for run in range(runs):
        work = tempfile.mkdtemp(prefix="xref_fuzz_")
        names = []
        structured = rng.random() < 0.5
        functions = ["main"] + ["fn%d" % k for k in range(rng.randint(1, 300))]
        for k in range(rng.randint(1, 3)):
            name = os.path.join(work, rng.choice(["m%d.c", "m%d", "module_with_a_long_name_%d_abcdefgh.c"]) % k)
            with open(name, "wb") as f:
                if structured:
                    f.write(structured_file(rng, functions).encode("latin-1"))
                else:
                    f.write(random_file(rng).encode("latin-1"))
            names.append(name)
        options = rng.choice(OPTIONS)
        exclist = rng.choice(EXCLISTS)
        cmd = [sys.executable, os.path.join(HERE, "compare.py"), program]
        if exclist is not None:
            cmd += ["--exclist", exclist]
        cmd += ["--"] + options + ["--"] + names
        result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            print("run %d differs: %s (kept in %s)" % (run, " ".join(cmd[3:]), work))
            print(result.stdout.decode("latin-1"))
            return 1
        for name in names:
            os.remove(name)
        os.rmdir(work)
    print("%d runs agree" % runs)
    return 0



def structured_file(rng, names):
    """Functions that call one another: trees, cycles, deferred trees."""
    out = []
    for name in rng.sample(names, rng.randint(1, len(names))):
        style = rng.random()
        calls = [rng.choice(names) for _ in range(rng.randint(0, 6))]
        body = "".join("    %s(%d);\n" % (c, k) for k, c in enumerate(calls))
        if style < 0.1:
            out.append("int %s(int);\n" % name)
        elif style < 0.2:
            out.append("#define %s(v) %s\n" % (name, " + ".join(c + "(v)" for c in calls)))
        elif style < 0.3:
            out.append("int %s(a)\nint a;\n{\n%s}\n" % (name, body))
        else:
            out.append("int %s(int x)\n{\n%s    return x;\n}\n" % (name, body))
    return "".join(out)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
