#!/usr/bin/env bash
# Sets up the real C corpus for the benchmarks and the corpus runs.
#
#   bench/corpus.sh            prints the cache folder (sets it up when needed)
#
# The corpus is the C of a Debian source package, binutils-source, its .c and
# .h files only, as tests/corpus/fetch.sh unpacks them for the test suite
# (into ${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}). The rest is kept in a
# cache folder so that later runs start at once:
#
#   $CACHE/corpus          a link to the corpus folder
#   $CACHE/corpus.list     the corpus's files, relative to it, one a line
#   $CACHE/library/zlib/   one complete C library with its own build (zlib)
#   $CACHE/big/largest.c   the corpus's largest .c file
#   $CACHE/big/million.c   a generated C file of exactly 1,000,000 lines
#   $CACHE/big/thousand.c  its first 1,000 lines, cut at a function's end
#   $CACHE/big/hundred.c   its first 100,000 lines, cut likewise
#
# The cache is TARVELON_BENCH_CACHE, else /var/tmp/tarvelon-bench.
set -euo pipefail

CACHE=${TARVELON_BENCH_CACHE:-/var/tmp/tarvelon-bench}
PACKAGE=binutils-source
here=$(cd "$(dirname "$0")" && pwd)
CORPUS=${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}
STAMP=$CACHE/.ready-3

log() { echo "corpus: $*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_package() {
    if dpkg -s "$PACKAGE" >/dev/null 2>&1 && command -v xz >/dev/null; then return; fi
    log "installing $PACKAGE"
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$PACKAGE" xz-utils >&2
}

find_tarball() {
    find /usr/src/binutils -maxdepth 1 -name 'binutils-*.tar.*' | sort | head -n 1
}

extract_corpus() {
    local tarball=$1
    TARVELON_CORPUS=$CORPUS "$here/../tests/corpus/fetch.sh" >&2
    rm -rf "$CACHE/corpus" "$CACHE/library"
    ln -s "$CORPUS" "$CACHE/corpus"
    (cd "$CORPUS" && find . -type f \( -name '*.c' -o -name '*.h' \) \
        | sed 's|^\./||' | LC_ALL=C sort) > "$CACHE/corpus.list"
    # One whole library with its build, for the object-code comparison.
    mkdir -p "$CACHE/library"
    local top
    top=$(tar -tf "$tarball" 2>/dev/null | sed -n '1s|/.*||p;1q' || true)
    if tar -tf "$tarball" "$top/zlib/Makefile.in" >/dev/null 2>&1; then
        tar -xf "$tarball" -C "$CACHE/library" --strip-components=1 "$top/zlib"
    fi
}

# Plain C of the kind real code has: comments, strings, nested blocks, calls
# between functions. Functions come in groups of 16 in which each calls the
# group's first one, so the call tree is as shallow and wide as in real code.
generate_million() {
    local out=$1
    awk 'BEGIN {
        lines = 0; k = 0
        while (lines < 1000000) {
            n = 0
            block[++n] = "/* Function " k ": adds up a table and reports it. */"
            block[++n] = "static int sum_" k "(const int *table, int count)"
            block[++n] = "{"
            block[++n] = "    int total = 0, i;"
            block[++n] = "    for (i = 0; i < count; i++) {"
            block[++n] = "        if (table[i] > " (k % 97) ") {"
            block[++n] = "            total += table[i] * " (k % 13 + 1) ";"
            block[++n] = "        } else {"
            block[++n] = "            total -= table[i]; // below the mark"
            block[++n] = "        }"
            block[++n] = "    }"
            if (k % 16 != 0) block[++n] = "    total += sum_" (k - k % 16) "(table, count / 2);"
            block[++n] = "    printf(\"sum %d: %d\\n\", " k ", total);"
            block[++n] = "    return total;"
            block[++n] = "}"
            block[++n] = ""
            for (j = 1; j <= n && lines < 1000000; j++) { print block[j]; lines++ }
            k++
        }
    }' > "$out"
}

make_big_files() {
    mkdir -p "$CACHE/big"
    local largest
    largest=$(cd "$CACHE/corpus" && grep '\.c$' "$CACHE/corpus.list" | xargs -d '\n' ls -S | sed -n 1p)
    cp "$CACHE/corpus/$largest" "$CACHE/big/largest.c"
    echo "$largest" > "$CACHE/big/largest.name"
    log "generating a file of 1,000,000 lines"
    generate_million "$CACHE/big/million.c"
    make_cut_files
}

# The first LINES lines of the generated file, ended after a whole function.
cut_million() {
    local lines=$1 out=$2 keep
    keep=$(awk -v n="$lines" 'NR > n { exit } $0 == "}" { last = NR } END { print last }' "$CACHE/big/million.c")
    sed -n "1,${keep}p" "$CACHE/big/million.c" > "$out"
}

# The same text at a thousandth and at a tenth of the size: the smaller
# shows the cost of a short file, the larger whether the cost per byte stays.
make_cut_files() {
    [ -f "$CACHE/big/thousand.c" ] || cut_million 1000 "$CACHE/big/thousand.c"
    [ -f "$CACHE/big/hundred.c" ] || cut_million 100000 "$CACHE/big/hundred.c"
}

main() {
    if [ -f "$STAMP" ] && [ -s "$CACHE/corpus.list" ] && [ -f "$CACHE/big/million.c" ] &&
        [ -n "$(find "$CORPUS" -name '*.c' -print -quit 2>/dev/null)" ]; then
        make_cut_files
        echo "$CACHE"
        return
    fi
    mkdir -p "$CACHE"
    install_package
    local tarball
    tarball=$(find_tarball)
    [ -n "$tarball" ] || { log "no source tarball under /usr/src/binutils"; exit 1; }
    extract_corpus "$tarball"
    make_big_files
    rm -f "$CACHE"/.ready-*
    touch "$STAMP"
    log "$(wc -l < "$CACHE/corpus.list") files, $(du -shL "$CACHE/corpus" | cut -f1) in $CORPUS"
    echo "$CACHE"
}

main "$@"
