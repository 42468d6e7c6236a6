#!/usr/bin/env bash
# Reformats two complete C libraries that no one here wrote, in several
# styles, builds them again and checks that the program did not change:
#
#   zlib       (the copy inside the binutils sources): every library source
#              is compiled with "cc -O2 -c", then zlib's own test programs
#              (example, and a minigzip round trip) are linked and run;
#   libiberty  (from the binutils sources): configured and built with its own
#              configure and make, then "make check" runs its test suite
#              (demanglers, pexecute, expandargv, strtol).
#
# For each style every .c and .h file of both libraries (libiberty's test
# sources and the binutils include directory too) is replaced by the
# reformatter's output ("tarvelon /S <style> file.c"). Each object file is
# then compared with the one built from the untouched sources: equal after
# "strip --strip-debug" (cmp), or else equal in "objdump -d" without the
# file name line. A difference, a failed build or a failed test suite is
# reported and makes the script exit 1.
#
# Run from anywhere, after building the program:
#   tests/corpus/compile_check.sh [path/to/tarvelon]
# The program defaults to build/tarvelon of this repository. It installs
# binutils-source (apt) when the tarball is missing. Work space:
# ${TARVELON_COMPILE_WORK:-/var/tmp/tarvelon-compile} (wiped at the start).
# It takes a few minutes; it is not part of ctest.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
tarvelon="$(realpath "${1:-$root/build/tarvelon}")"
work="${TARVELON_COMPILE_WORK:-/var/tmp/tarvelon-compile}"
jobs="$(nproc)"

# name and options of each style (the options are split at blanks)
styles=(
  "default:/FORMAT"
  "jovark:/JOVARK"
  "compact:/FORMAT(tar)"
  "layoutU-step2:/FORMAT(\`u\`2)"
  "calls-compact-mode3-step2:/FORMAT(qok2)"
  "braces-eol-else-apart-mode1-step8:/FORMAT(jul8)"
  "compact-width40:/FORMAT(tar) /Pw41"
  "blank-lines-kept-width120:/FORMAT(dgc) /Pw121"
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ ! -x "$tarvelon" ]; then
  echo "no program at $tarvelon (build it first, or give its path)" >&2
  exit 2
fi

tarball() { find /usr/src/binutils -maxdepth 1 -name 'binutils-*.tar.*' 2>/dev/null | sort | head -n 1; }
if [ -z "$(tarball)" ] || ! command -v xz >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq binutils-source xz-utils
fi
source_tar="$(tarball)"
top="$(tar -tf "$source_tar" | head -n 1 | cut -d/ -f1)"

rm -rf "$work"
mkdir -p "$work/orig"
# the top-level configure helpers, and the four directories the libraries need
tar -xf "$source_tar" -C "$work/orig" --strip-components=1 --exclude="$top/*/*"
tar -xf "$source_tar" -C "$work/orig" --strip-components=1 \
  "$top/config" "$top/include" "$top/libiberty" "$top/zlib"

zlib_sources="adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast
  inflate inftrees trees uncompr zutil"

# Builds and tests one copy of the sources in $1/src; objects go to $1/obj.
build_tree() {
  local tree="$1" log="$1/build.log"
  mkdir -p "$tree/obj/zlib" "$tree/obj/libiberty"
  (
    set -e
    cd "$tree/src/zlib"
    for f in $zlib_sources; do cc -O2 -c "$f.c" -o "$tree/obj/zlib/$f.o"; done
    cc -O2 -c test/example.c -I. -o "$tree/obj/zlib/example.o"
    cc -O2 -c test/minigzip.c -I. -o "$tree/obj/zlib/minigzip.o"
    cd "$tree/obj/zlib"
    ar rcs libz.a $(for f in $zlib_sources; do echo "$f.o"; done)
    cc -o example example.o libz.a
    cc -o minigzip minigzip.o libz.a
    ./example
    printf 'hello hello hello hello\n' | ./minigzip | ./minigzip -d | grep -qx 'hello hello hello hello'
    gz="$(mktemp)"
    ./minigzip < "$tree/src/zlib/deflate.c" > "$gz"
    ./minigzip -d < "$gz" | cmp - "$tree/src/zlib/deflate.c"
    rm -f "$gz"
  ) > "$log" 2>&1 || { fail "zlib build or test in $tree (see $log)"; return; }
  (
    set -e
    cd "$tree/obj/libiberty"
    ../../src/libiberty/configure --quiet
    make -j"$jobs"
    make check
  ) >> "$log" 2>&1 || fail "libiberty build or test suite in $tree (see $log)"
}

# Reformats every C source and header of the copy in $1/src in style $2.
reformat_tree() {
  local tree="$1" option="$2" file dir out options
  read -ra options <<< "$option"
  while IFS= read -r file; do
    dir="$(dirname "$file")"
    out="$(mktemp)"
    if ! (cd "$dir" && "$tarvelon" /S "${options[@]}" "$(basename "$file")" < /dev/null > "$out" 2> "$out.err"); then
      fail "tarvelon $option $file"
    fi
    if grep -q "assertion\|too long" "$out.err"; then
      fail "tarvelon $option $file: $(tr -d '\a' < "$out.err" | tr '\n' ' ')"
    fi
    mv "$out" "$file"
    rm -f "$out.err"
  done < <(find "$tree/src/zlib" "$tree/src/zlib/test" "$tree/src/libiberty" \
             "$tree/src/libiberty/testsuite" "$tree/src/include" -maxdepth 1 \
             -name '*.[ch]' -type f)
}

# Compares every object file of tree $1 with the one of the original build.
compare_objects() {
  local tree="$1" name="$2" rel a b same=0 differ=0
  while IFS= read -r rel; do
    a="$work/orig/obj/$rel"
    b="$tree/obj/$rel"
    if [ ! -f "$b" ]; then
      fail "$name: $rel was not built"
      continue
    fi
    strip --strip-debug -o "$a.s" "$a"
    strip --strip-debug -o "$b.s" "$b"
    if cmp -s "$a.s" "$b.s" ||
       diff -q <(objdump -d "$a.s" | tail -n +3) <(objdump -d "$b.s" | tail -n +3) > /dev/null; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      fail "$name: object code of $rel differs"
    fi
    rm -f "$a.s" "$b.s"
  done < <(cd "$work/orig/obj" && find . -name '*.o' | sed 's|^\./||' | sort)
  echo "$name: $same object files equal, $differ differ"
}

mv "$work/orig" "$work/src" && mkdir "$work/orig" && mv "$work/src" "$work/orig/src"
build_tree "$work/orig"
if [ "$failures" -ne 0 ]; then
  echo "the untouched sources do not build here; see $work/orig/build.log"
  exit 2
fi
echo "original: $(find "$work/orig/obj" -name '*.o' | wc -l) object files, test suites pass"

for entry in "${styles[@]}"; do
  name="${entry%%:*}"
  option="${entry#*:}"
  tree="$work/$name"
  mkdir -p "$tree"
  cp -r "$work/orig/src" "$tree/src"
  before=$failures
  reformat_tree "$tree" "$option"
  build_tree "$tree"
  compare_objects "$tree" "$name"
  if [ "$failures" -eq "$before" ]; then
    echo "$name ($option): reformatted, built, object code equal, test suites pass"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all styles pass"
