#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); the targets are options, printouts,
# reformat and config (all by default). Each starts from its seeds in
# fuzz/seeds/TARGET plus what earlier runs found (kept in the build tree,
# never in the repository). Exits non-zero when a target crashes, a sanitizer
# reports, or a property fails; the input that did it is saved under
# build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/fuzz/TARGET_fuzzer build-fuzz/artifacts/TARGET/crash-...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${TARVELON_FUZZ_BUILD:-$top/build-fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(options printouts reformat config)

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is needed (apt-get install clang)" >&2
    exit 2
fi
runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)
if [ ! -f "$runtime" ] && ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "fuzz: clang's fuzzer runtime is missing (apt-get install libclang-rt-14-dev or the package of your clang)" >&2
    exit 2
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELON_FUZZ=ON -DTARVELON_TESTS=OFF >/dev/null
cmake --build "$build" --target $(printf '%s_fuzzer ' "${targets[@]}") >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz: $target for ${seconds}s" >&2
    log=$build/$target.log
    # The program's own messages go nowhere (-close_fd_mask=3); the
    # sanitizers' reports still reach the log.
    # TARVELON_FUZZ_FLAGS adds libFuzzer flags (CI fixes -seed so that a run
    # can be repeated).
    # shellcheck disable=SC2086
    if "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -max_len=8192 ${TARVELON_FUZZ_FLAGS:-} \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$here/seeds/$target" </dev/null >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$log" | sed "s/^/fuzz: $target: /" >&2 || true
    else
        echo "fuzz: $target FAILED; the report is in $log, the input in $artifacts/" >&2
        grep -E 'ERROR|SUMMARY|property failed' "$log" | head -n 5 >&2 || true
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: all targets ran ${seconds}s without a failure" >&2
