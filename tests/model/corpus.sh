#!/bin/sh
# Unpacks real C code for the comparison runs into DEST: zlib and libiberty
# from Debian's binutils-source, a few glibc directories from glibc-source.
# Exits 1 when neither package is installed.
set -e
dest=$1
[ -n "$dest" ] || { echo "usage: corpus.sh DEST" >&2; exit 2; }
mkdir -p "$dest"
found=0
for tarball in /usr/src/binutils/binutils-*.tar.xz; do
    [ -f "$tarball" ] || continue
    top=$(basename "$tarball" .tar.xz)
    tar -xJf "$tarball" -C "$dest" "$top/zlib" "$top/libiberty"
    mv "$dest/$top/zlib" "$dest/zlib"
    mv "$dest/$top/libiberty" "$dest/libiberty"
    rm -rf "$dest/$top"
    found=1
    break
done
for tarball in /usr/src/glibc/glibc-*.tar.xz; do
    [ -f "$tarball" ] || continue
    top=$(basename "$tarball" .tar.xz)
    tar -xJf "$tarball" -C "$dest" "$top/argp" "$top/intl" "$top/string"
    for d in argp intl string; do mv "$dest/$top/$d" "$dest/glibc-$d"; done
    rm -rf "$dest/$top"
    found=1
    break
done
[ "$found" = 1 ]
