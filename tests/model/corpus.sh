#!/bin/sh
# Unpacks real C code for the comparison runs into DEST: zlib and libiberty
# from Debian's binutils-source, a few glibc directories from glibc-source.
# Exits 1 when neither package is installed.
#
# The parts of the comparison test run side by side and each of them calls
# this: the first unpacks while the others wait on DEST.lock, and later calls
# find DEST made from the same tarballs and leave it as it is.
set -e
dest=$1
[ -n "$dest" ] || { echo "usage: corpus.sh DEST" >&2; exit 2; }

binutils=
for tarball in /usr/src/binutils/binutils-*.tar.xz; do
    [ -f "$tarball" ] && { binutils=$tarball; break; }
done
glibc=
for tarball in /usr/src/glibc/glibc-*.tar.xz; do
    [ -f "$tarball" ] && { glibc=$tarball; break; }
done
[ -n "$binutils$glibc" ] || exit 1

mkdir -p "$(dirname "$dest")"
exec 9>"$dest.lock"
flock 9

# The tarballs by name, size and time, so that a newer package is unpacked
# afresh.
made_from=$(for t in $binutils $glibc; do stat -c '%n %s %Y' "$t"; done)
if [ -f "$dest/.made-from" ] && [ "$(cat "$dest/.made-from")" = "$made_from" ]; then
    exit 0
fi

rm -rf "$dest" "$dest.new"
work="$dest.new"
mkdir -p "$work"
if [ -n "$binutils" ]; then
    top=$(basename "$binutils" .tar.xz)
    tar -xJf "$binutils" -C "$work" "$top/zlib" "$top/libiberty"
    mv "$work/$top/zlib" "$work/zlib"
    mv "$work/$top/libiberty" "$work/libiberty"
    rm -rf "$work/$top"
fi
if [ -n "$glibc" ]; then
    top=$(basename "$glibc" .tar.xz)
    tar -xJf "$glibc" -C "$work" "$top/argp" "$top/intl" "$top/string"
    for d in argp intl string; do mv "$work/$top/$d" "$work/glibc-$d"; done
    rm -rf "$work/$top"
fi
printf '%s\n' "$made_from" > "$work/.made-from"
mv "$work" "$dest"
