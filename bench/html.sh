#!/usr/bin/env bash
# The HTML view against the text box printout: `--html /S /PRINT` and
# `/S /PRINT` over the corpus, each file a run of its own, output thrown
# away. Prints the total time of each (the best of --runs rounds) and their
# ratio; exit code 1 when the HTML view takes more than 3 times as long.
#
#   bench/html.sh [PROGRAM] [--corpus DIR] [--runs N] [--sample N]
#
# PROGRAM is the executable to measure (by default the optimised build in
# build-bench/, made here). The corpus is the one tests/corpus/fetch.sh
# installs unless --corpus names another folder of C code.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
program=
corpus=${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}
runs=3
sample=0
while [ $# -gt 0 ]; do
    case $1 in
        --corpus) corpus=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --sample) sample=$2; shift 2 ;;
        -*) echo "usage: $0 [PROGRAM] [--corpus DIR] [--runs N] [--sample N]" >&2; exit 2 ;;
        *) program=$1; shift ;;
    esac
done
if [ -z "$program" ]; then
    build=${TARVELON_BENCH_BUILD:-$top/build-bench}
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELON_TESTS=OFF >/dev/null
    cmake --build "$build" --target tarvelon >/dev/null
    program=$build/tarvelon
fi
program=$(realpath "$program")
[ -d "$corpus" ] || { echo "bench: no corpus in $corpus (tests/corpus/fetch.sh makes it)" >&2; exit 2; }

exec python3 - "$program" "$corpus" "$runs" "$sample" <<'PY'
import os, subprocess, sys, tempfile, time

program, corpus, runs, sample = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs if f.endswith(".c"))
if sample:
    step = max(1, len(files) // sample)
    files = files[::step][:sample]
size = sum(os.path.getsize(f) for f in files)
work = tempfile.mkdtemp(prefix="tarvelon-html-bench-")
env = dict(os.environ, LC_ALL="C")

def round_of(args):
    start = time.perf_counter()
    for f in files:
        subprocess.run([program, *args, f], cwd=work, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start

text = min(round_of(["/S", "/PRINT"]) for _ in range(runs))
html = min(round_of(["--html", "/S", "/PRINT"]) for _ in range(runs))
os.rmdir(work)
ratio = html / text
print(f"| printout | files | MB | seconds | MB/s |")
print(f"|---|---|---|---|---|")
print(f"| /S /PRINT (text) | {len(files)} | {size / 1e6:.1f} | {text:.2f} | {size / 1e6 / text:.1f} |")
print(f"| --html /S /PRINT | {len(files)} | {size / 1e6:.1f} | {html:.2f} | {size / 1e6 / html:.1f} |")
print(f"\nthe HTML view takes {ratio:.2f} times as long as the text box printout (at most 3)")
sys.exit(0 if ratio <= 3 else 1)
PY
