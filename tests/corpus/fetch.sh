#!/usr/bin/env bash
# Installs a real C code base that no one here wrote (the GNU binutils
# sources, as Debian packages them) and unpacks its .c and .h files for the
# reformatter's token test: ${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}.
set -euo pipefail

dest="${TARVELON_CORPUS:-/var/tmp/tarvelon-corpus}"
if [ -n "$(find "$dest" -name '*.c' -print -quit 2>/dev/null)" ]; then
  echo "corpus already in $dest"
  exit 0
fi

tarball() { find /usr/src/binutils -maxdepth 1 -name 'binutils-*.tar.*' 2>/dev/null | sort | head -n 1; }

if [ -z "$(tarball)" ] || ! command -v xz >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq binutils-source xz-utils
fi
source_tar="$(tarball)"
if [ -z "$source_tar" ]; then
  echo "binutils-source holds no tarball" >&2
  exit 1
fi

work="$(mktemp -d "${dest%/}.XXXXXX")"
trap 'rm -rf "$work"' EXIT
tar -xf "$source_tar" -C "$work" --wildcards --no-anchored '*.c' '*.h'
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work" "$dest"
trap - EXIT
echo "corpus: $(find "$dest" -name '*.[ch]' | wc -l) files in $dest"
