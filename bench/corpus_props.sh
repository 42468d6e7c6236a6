#!/usr/bin/env bash
# Runs real C code through every printout and the reformatter.
#
#   bench/corpus_props.sh [--sample N] [--corpus DIR] [--no-library]
#
# Every file of the corpus (bench/corpus.sh; or the .c and .h files under DIR)
# goes through the box printout (also quick and without braces), the side-bar
# printout, the numbered normal printout, the tree with the index, and the
# reformatter in four styles: the default, JOVARK, compact braces with each
# statement of a switch on its own line (pah), and layout U with an
# indentation of 2 (2du`). The program is built with the address and
# undefined-behaviour sanitizers. Each run must end with exit code 0 and no
# sanitizer report, and each reformatted text must keep the tokens of its
# source (files whose tokens are not well defined are counted, not compared).
# Then the reformatted sources of one whole C library (zlib, from the same
# Debian source package) are built with the library's own build and must give
# the same object code as the untouched sources.
#
# --sample N takes N files spread evenly over the corpus (CI runs a sample);
# without it every file is run. Failures are listed at the end and kept
# under $CACHE/props/failures/; the exit code is 1 when any run failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${TARVELON_PROPS_BUILD:-$top/build-props}

PRINTOUTS=("/PRINT" "/PRINT /Q" "/PRINT /{ /NUMBER" "/SIDE" "/NORMAL /NUMBER" "/TREEM /INDEX")
STYLES=("/FORMAT" "/JOVARK" "/FORMAT(pah)" "/FORMAT(2du\`)")

# One file through every run; prints one line per finding.
check_one() {
    local file=$1 work
    work=$(mktemp -d "$SCRATCH/one.XXXXXX")
    local name=src.${file##*.}
    cp "$CORPUS/$file" "$work/$name"
    local options code
    for options in "${PRINTOUTS[@]}" "${STYLES[@]}"; do
        # shellcheck disable=SC2086
        code=0
        (cd "$work" && "$TARVELON" /S $options "$name" >out.txt 2>err.txt </dev/null) || code=$?
        if [ "$code" -ne 0 ] || grep -qE 'runtime error|AddressSanitizer|LeakSanitizer|SUMMARY: ' "$work/err.txt"; then
            echo "FAIL $file [$options] exit $code: $(grep -m1 -E 'runtime error|ERROR|SUMMARY' "$work/err.txt" || true)"
            keep_failure "$file" "$options" "$work"
            continue
        fi
        case $options in
            /FORMAT*|/JOVARK)
                if [ "$REFORMAT_BUILT" != 1 ]; then echo "OK $file [$options]"; continue; fi
                local verdict=0
                "$TOKEN_CHECK" "$work/$name" "$work/out.txt" >"$work/diff.txt" || verdict=$?
                case $verdict in
                    0) echo "TOKENS-KEPT $file [$options]" ;;
                    2) echo "UNCHECKABLE $file [$options]" ;;
                    *) echo "FAIL $file [$options] tokens changed: $(head -c 300 "$work/diff.txt")"
                       keep_failure "$file" "$options" "$work" ;;
                esac ;;
            *) echo "OK $file [$options]" ;;
        esac
    done
    rm -rf "$work"
}

keep_failure() {
    local dir
    dir=$FAILURES/$(echo "$1 $2" | tr -c 'A-Za-z0-9._-' '_')
    mkdir -p "$dir"
    cp "$3"/* "$dir/" 2>/dev/null || true
}

build_tools() {
    echo "props: building the program with the sanitizers in $build" >&2
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELON_SANITIZE=ON \
        -DTARVELON_TESTS=OFF >/dev/null
    cmake --build "$build" --target tarvelon >/dev/null
    c++ -std=c++20 -O2 -o "$build/token_check" "$top/fuzz/token_check.cpp" "$top/fuzz/c_tokens.cpp"
}

# The objects of one build of the library, reduced to what the code is.
object_code() {
    local objdir=$1 out=$2
    : >"$out"
    find "$objdir" -name '*.o' | LC_ALL=C sort | while read -r obj; do
        echo "== $(basename "$obj")" >>"$out"
        objdump -d -r --no-show-raw-insn "$obj" | sed '1,3d' >>"$out"
        objdump -s -j .rodata -j .data "$obj" 2>/dev/null | sed '1,3d' >>"$out" || true
    done
}

build_library() {
    local src=$1 out=$2
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-g0 >/dev/null 2>&1
    cmake --build "$out" >/dev/null 2>&1
}

library_check() {
    local lib=$CACHE/library/zlib
    if [ ! -f "$lib/CMakeLists.txt" ]; then
        echo "props: no library with its own build in $CACHE/library; skipped" >&2
        return 0
    fi
    local base=$SCRATCH/library
    rm -rf "$base"
    mkdir -p "$base"
    cp -r "$lib" "$base/original"
    build_library "$base/original" "$base/original-build" || { echo "props: zlib does not build here; skipped" >&2; return 0; }
    object_code "$base/original-build" "$base/original.code"
    local failed=0 style
    for style in "${STYLES[@]}"; do
        local copy=$base/styled
        rm -rf "$copy" "$copy-build"
        cp -r "$lib" "$copy"
        local f bad=0
        while read -r f; do
            local code=0
            (cd "$copy" && "$TARVELON" /S "$style" "$f" >"$f.styled" 2>/dev/null </dev/null) || code=$?
            if [ "$code" -ne 0 ]; then bad=1; echo "props: zlib: $f [$style] exit $code" >&2; fi
            mv "$copy/$f.styled" "$copy/$f"
        done < <(cd "$copy" && find . -maxdepth 2 \( -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | LC_ALL=C sort)
        if ! build_library "$copy" "$copy-build"; then
            echo "FAIL zlib [$style]: the reformatted library does not build" ; failed=1; continue
        fi
        object_code "$copy-build" "$base/styled.code"
        if [ "$bad" -eq 0 ] && cmp -s "$base/original.code" "$base/styled.code"; then
            echo "OBJECT-CODE-SAME zlib [$style]"
        else
            echo "FAIL zlib [$style]: the object code differs"
            mkdir -p "$FAILURES"
            diff "$base/original.code" "$base/styled.code" | head -n 40 > "$FAILURES/zlib-$(echo "$style" | tr -c 'A-Za-z0-9' '_').diff" || true
            failed=1
        fi
    done
    return $failed
}

# Whether the reformatter is built yet: it writes out a line of code.
reformatter_built() {
    local probe
    probe=$(mktemp -d "$SCRATCH/probe.XXXXXX")
    printf 'int   shown_here ;\n' > "$probe/p.c"
    if (cd "$probe" && "$TARVELON" /S /FORMAT p.c 2>/dev/null </dev/null) | grep -q shown_here; then
        echo 1
    else
        echo 0
    fi
    rm -rf "$probe"
}

main() {
    local sample=0 corpus_dir="" library=1
    while [ $# -gt 0 ]; do
        case $1 in
            --sample) sample=$2; shift 2 ;;
            --corpus) corpus_dir=$2; shift 2 ;;
            --no-library) library=0; shift ;;
            *) echo "usage: $0 [--sample N] [--corpus DIR] [--no-library]" >&2; exit 2 ;;
        esac
    done
    build_tools
    CACHE=$("$here/corpus.sh")
    CORPUS=${corpus_dir:-$CACHE/corpus}
    CORPUS=$(cd "$CORPUS" && pwd -P)
    SCRATCH=$CACHE/props
    FAILURES=$SCRATCH/failures
    # One run at a time: each starts by clearing the scratch folder that the
    # others would be working in.
    exec 9>"$CACHE/props.lock"
    if ! flock -n 9; then
        echo "props: waiting for another run on $CACHE to end" >&2
        flock 9
    fi
    rm -rf "$SCRATCH"
    mkdir -p "$SCRATCH"
    TARVELON=$build/tarvelon
    TOKEN_CHECK=$build/token_check
    REFORMAT_BUILT=$(reformatter_built)
    [ "$REFORMAT_BUILT" = 1 ] || echo "props: the reformatter gives no text yet: its runs are checked for exit codes and sanitizer reports only" >&2
    export CORPUS SCRATCH FAILURES TARVELON TOKEN_CHECK CACHE REFORMAT_BUILT
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
    export -f check_one keep_failure
    export PRINTOUTS_TEXT STYLES_TEXT

    local list=$SCRATCH/files
    (cd "$CORPUS" && find . -type f \( -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | LC_ALL=C sort) > "$list.all"
    local total
    total=$(wc -l < "$list.all")
    if [ "$sample" -gt 0 ] && [ "$sample" -lt "$total" ]; then
        awk -v n="$sample" -v t="$total" 'BEGIN { step = t / n } { if (NR - 1 >= next_pick) { print; next_pick += step } }' "$list.all" > "$list"
    else
        cp "$list.all" "$list"
    fi
    echo "props: $(wc -l < "$list") of $total files, $(( ${#PRINTOUTS[@]} + ${#STYLES[@]} )) runs each" >&2
    local results=$SCRATCH/results
    # Arrays do not pass through the environment: hand them over as text.
    tr '\n' '\0' < "$list" | xargs -0 -P "$(nproc)" -n 1 bash -c '
        IFS=";" read -r -a PRINTOUTS <<< "$PRINTOUTS_TEXT"
        IFS=";" read -r -a STYLES <<< "$STYLES_TEXT"
        check_one "$1"' _ > "$results"
    local failed=0
    if [ "$library" -eq 1 ] && [ "$REFORMAT_BUILT" = 1 ]; then library_check >> "$results" || failed=1; fi

    local fails
    fails=$(grep -c '^FAIL' "$results" || true)
    echo "props: $(grep -c '^OK' "$results" || true) printouts ended well," \
         "$(grep -c '^TOKENS-KEPT' "$results" || true) reformatted texts kept their tokens," \
         "$(grep -c '^UNCHECKABLE' "$results" || true) reformatted texts had no well-defined tokens to compare," \
         "$(grep -c '^OBJECT-CODE-SAME' "$results" || true) library builds gave the same object code," \
         "$fails failures"
    if [ "$fails" -gt 0 ] || [ "$failed" -ne 0 ]; then
        grep '^FAIL' "$results" | head -n 40
        echo "props: the failing inputs and outputs are under $FAILURES"
        exit 1
    fi
}

PRINTOUTS_TEXT=$(IFS=";"; echo "${PRINTOUTS[*]}")
STYLES_TEXT=$(IFS=";"; echo "${STYLES[*]}")
main "$@"
