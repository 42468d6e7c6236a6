#!/usr/bin/env python3
"""Runs the program and the models on C files and reports every file whose
printouts differ, with the first differing line.

    box_compare.py TARVELON [--jobs N] [--sample N] [--part K/N] [--literal=K] PATH...

PATH is a file or a directory searched for *.c and *.h files; --sample N
takes N of them, spread evenly. --part K/N compares only the printouts K,
K + N, K + 2N, ... (counting from 1) of all those of the files, so that N
runs side by side share them. Exit code 0 when every printout agrees, 1
otherwise.
"""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
# The models write the code page 437 bytes of the C locale.
PROGRAM_ENV = {k: v for k, v in os.environ.items() if k != 'TARVELON_CHARSET'}
PROGRAM_ENV['LC_ALL'] = 'C'
BOX_SETS = [[], ['/A'], ['/Q'], ['/{'], ['/NUMBER'], ['/X'], ['/Pw60'],
            ['/A', '/Q', '/NUMBER', '/X', '/Pw60']]
SIDE_SETS = [[], ['/A'], ['/NUMBER'], ['/X'], ['/NUMBER', '/X']]


def sources(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                for n in sorted(names):
                    if n.endswith(('.c', '.h')):
                        yield os.path.join(root, n)
        else:
            yield p


def first_difference(a, b):
    la, lb = a.split(b'\n'), b.split(b'\n')
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else b'<none>'
        y = lb[i] if i < len(lb) else b'<none>'
        if x != y:
            return i + 1, x, y
    return None


def check(program, path, side, opts, literal):
    model = os.path.join(HERE, 'sidebar_model.py' if side else 'box_model.py')
    mode = '/SIDE' if side else '/PRINT'
    got = subprocess.run([program, '/S', mode] + opts + [path],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL, timeout=120, env=PROGRAM_ENV).stdout
    want = subprocess.run([sys.executable, model] + opts + literal + [path],
                          stdout=subprocess.PIPE, timeout=600).stdout
    if got == want:
        return None
    return path, mode, opts, first_difference(want, got)


def main():
    args = sys.argv[1:]
    program = args.pop(0)
    jobs, limit, literal, paths = os.cpu_count() or 2, None, [], []
    part, parts = 1, 1
    while args:
        a = args.pop(0)
        if a == '--jobs':
            jobs = int(args.pop(0))
        elif a == '--sample':
            limit = int(args.pop(0))
        elif a == '--part':
            part, parts = (int(n) for n in args.pop(0).split('/'))
            if not 1 <= part <= parts:
                raise SystemExit('box_compare: no part %d of %d' % (part, parts))
        elif a.startswith('--literal='):
            literal.append(a)
        else:
            paths.append(a)
    files = list(sources(paths))
    if limit is not None and len(files) > limit > 0:
        step = len(files) / limit
        files = [files[int(i * step)] for i in range(limit)]
    tasks = [(f, False, o) for f in files for o in BOX_SETS]
    tasks += [(f, True, o) for f in files for o in SIDE_SETS]
    tasks = tasks[part - 1::parts]
    bad = 0
    with ThreadPoolExecutor(jobs) as pool:
        runs = [pool.submit(check, program, f, s, o, literal)
                for f, s, o in tasks]
        for r in runs:
            res = r.result()
            if res is None:
                continue
            bad += 1
            path, mode, opts, diff = res
            line, want, got = diff
            print('%s %s %s line %d\n  model:   %r\n  program: %r'
                  % (path, mode, ' '.join(opts), line, want, got))
    print('%d files, %d printouts, %d differ' % (len(files), len(tasks), bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
