#!/usr/bin/env bash
# Runs two builds of the program over a corpus in many option sets and reports
# every run whose output differs between them: standard output, standard
# error, the exit code and every file the run leaves behind (kav.txt, the
# reformatted source, its backup).
#
#   bench/compare_builds.sh OLD NEW [--corpus DIR] [--sample N] [--jobs N] [--no-stderr] [--locale NAME]
#
# --no-stderr leaves standard error out of the comparison (for two builds
# between which the messages changed on purpose). --locale runs both under
# another locale than C: under C.UTF-8 the program's characters go out in
# their UTF-8 forms and source text is measured in characters, which the
# C locale never shows (bench/utf8_corpus.py makes a corpus whose source
# text has characters of several bytes and columns).
#
# OLD and NEW are two executables, for example a build of main kept aside
# before a change and the build after it. The corpus is the C code that
# tests/corpus/fetch.sh installs, unless --corpus names another folder.
# Every run is made under the C locale (unless --locale names another), with no terminal and standard input
# empty, in a fresh directory holding one copy of the file. A run of the whole
# sample at once through the tree and the index compares the cross-reference
# across files. Exit code 1 when any run differs.
set -euo pipefail

usage() { echo "usage: $0 OLD NEW [--corpus DIR] [--sample N] [--jobs N] [--no-stderr] [--locale NAME]" >&2; exit 2; }
[ $# -ge 2 ] || usage
OLD=$(realpath "$1") NEW=$(realpath "$2")
shift 2
corpus=${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}
sample=0
jobs=$(nproc)
NO_STDERR=0
LOCALE=C
while [ $# -gt 0 ]; do
    case $1 in
        --corpus) corpus=$2; shift 2 ;;
        --sample) sample=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --no-stderr) NO_STDERR=1; shift ;;
        --locale) LOCALE=$2; shift 2 ;;
        *) usage ;;
    esac
done

OPTION_SETS=(
    "/S /PRINT" "/S /PRINT /Q" "/S /PRINT /{ /NUMBER" "/S /PRINT /A /X" "/S /PRINT /Pw60 /T4"
    "/S /Q /PRINT /PAGE30 /NUMBER" "/F /PRINT /C" "/S /PRINT /TREE /INDEX"
    "/S /SIDE" "/S /SIDE /NUMBER /X" "/S /SIDE /A /T4,4" "/F /SIDE /INDEXC"
    "/S /NORMAL /NUMBER" "/S /NORMAL /PAGE20 /A" "/F /NORMAL /X /T3"
    "/S /TREE /INDEX" "/S /TREEM /INDEXC" "/S /INDEX /TREE /NUMBER"
    "/S /FORMAT" "/S /JOVARK" "/S /FORMAT(pah)" "/S /FORMAT(2du\`)" "/S /FORMAT(9ko\`)"
    "/S /FORMAT(mi!)" "/F /FORMAT" "/FORMAT" "/S /FORMAT /PRINT" "/F /FORMAT(pa) /SIDE /NUMBER"
    "/S /FORMAT /TREE /INDEX" "/E1 /PRINT /!" "/L2 /SIDE /!" "/PRINT /A /!"
)

export OLD NEW NO_STDERR LOCALE
export OPTIONS_TEXT
OPTIONS_TEXT=$(printf '%s\n' "${OPTION_SETS[@]}")

# One file in every option set through both builds; prints a line per difference.
compare_one() {
    local file=$1 work name options
    work=$(mktemp -d "${TMPDIR:-/tmp}/compare.XXXXXX")
    name=src.${file##*.}
    while IFS= read -r options; do
        local side
        for side in old new; do
            mkdir -p "$work/$side"
            cp "$CORPUS/$file" "$work/$side/$name"
            local bin=$OLD
            [ "$side" = new ] && bin=$NEW
            local code=0
            # shellcheck disable=SC2086
            (cd "$work/$side" && LC_ALL=$LOCALE TARVELON_CHARSET= TARVELON_PRINTER=printer.out EXCLIST= OPRLIST= \
                timeout 60 "$bin" $options "$name" >.stdout 2>.stderr </dev/null) || code=$?
            echo "$code" > "$work/$side/.code"
            [ "$NO_STDERR" = 1 ] && rm -f "$work/$side/.stderr"
        done
        if ! diff -r -q "$work/old" "$work/new" >/dev/null; then
            echo "DIFF $file [$options]: $(diff -r -q "$work/old" "$work/new" | head -n 3 | tr '\n' ' ')"
        fi
        rm -rf "$work/old" "$work/new"
    done <<< "$OPTIONS_TEXT"
    rm -rf "$work"
}
export -f compare_one

list=$(mktemp)
trap 'rm -f "$list"' EXIT
(cd "$corpus" && find . -type f \( -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | LC_ALL=C sort) > "$list.all"
total=$(wc -l < "$list.all")
if [ "$sample" -gt 0 ] && [ "$sample" -lt "$total" ]; then
    awk -v n="$sample" -v t="$total" 'BEGIN { step = t / n } { if (NR - 1 >= next_pick) { print; next_pick += step } }' "$list.all" > "$list"
else
    cp "$list.all" "$list"
fi
rm -f "$list.all"
CORPUS=$(cd "$corpus" && pwd -P)
export CORPUS
echo "compare: $(wc -l < "$list") files, ${#OPTION_SETS[@]} option sets each, locale $LOCALE" >&2
results=$(tr '\n' '\0' < "$list" | xargs -0 -P "$jobs" -n 1 bash -c 'compare_one "$1"' _)

# The cross-reference of many files at once.
for options in "/S /TREE /INDEX" "/S /TREEM /INDEXC"; do
    old_out=$(cd "$CORPUS" && xargs -a "$list" -d '\n' env LC_ALL="$LOCALE" TARVELON_CHARSET= "$OLD" $options 2>/dev/null </dev/null | md5sum) || true
    new_out=$(cd "$CORPUS" && xargs -a "$list" -d '\n' env LC_ALL="$LOCALE" TARVELON_CHARSET= "$NEW" $options 2>/dev/null </dev/null | md5sum) || true
    [ "$old_out" = "$new_out" ] || results+=$'\n'"DIFF all files [$options]"
done

if [ -n "$results" ]; then
    echo "$results" | sed '/^$/d' | head -n "${TARVELON_COMPARE_SHOWN:-60}"
    echo "compare: $(echo "$results" | grep -c '^DIFF') runs differ" >&2
    exit 1
fi
echo "compare: every run gave the same bytes" >&2
