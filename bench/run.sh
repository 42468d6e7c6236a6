#!/usr/bin/env bash
# Benchmarks Tarvelon against the tools people would use instead.
#
#   bench/run.sh [--runs N] [--slow-runs N] [--start-runs N]
#                [--only start|corpus|big] [--corpus DIR] [--skip-slow-peers]
#                [--json FILE]
#
# Builds the optimised program (build-bench/), installs the peers from Debian
# (GNU indent, astyle, cflow, enscript), sets up the corpus (bench/corpus.sh)
# and prints a Markdown table: the median of several runs of each command,
# wall and CPU seconds, peak memory, MB/s of input, and Tarvelon's speed ratio
# to each peer (the peer's time over Tarvelon's: above 1, Tarvelon is faster).
# --corpus DIR measures another folder of C code instead of the Debian corpus.
# --only start measures the process start alone (a run on an empty file,
# --start-runs times each, 200 by default), and needs no corpus.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${TARVELON_BENCH_BUILD:-$top/build-bench}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_peers() {
    local missing=()
    for tool in indent astyle cflow enscript; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    command -v python3 >/dev/null || missing+=(python3)
    [ ${#missing[@]} -eq 0 ] && return
    echo "bench: installing ${missing[*]}" >&2
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

build_program() {
    echo "bench: building the optimised program in $build" >&2
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELON_TESTS=OFF >/dev/null
    cmake --build "$build" --target tarvelon >/dev/null
    cc -O2 -o "$build/bench-spawn" "$here/spawn.c"
}

only=all
previous=
for arg in "$@"; do
    [ "$previous" = --only ] && only=$arg
    case $arg in --only=*) only=${arg#--only=} ;; esac
    previous=$arg
done

install_peers
build_program
if [ "$only" = start ]; then
    exec python3 "$here/bench.py" --tarvelon "$build/tarvelon" --spawn "$build/bench-spawn" "$@"
fi
cache=$("$here/corpus.sh")
exec python3 "$here/bench.py" --tarvelon "$build/tarvelon" --spawn "$build/bench-spawn" --cache "$cache" "$@"
