#!/usr/bin/env bash
# Takes pictures of the dialog as a person sees it in a terminal.
#
#   doc/screenshot.sh [OUTDIR]
#
# Runs the real program in tmux at 80x25 (a fresh KAV.BAT beside a copy of
# the executable, naming a box printout with the call tree of prog.c),
# captures the main screen and the Format Style screen with their colours
# (tmux capture-pane -e), renders each to HTML and then to PNG with headless
# Chromium. Writes main.png, main.html, format.png and format.html into
# OUTDIR (default doc/screenshots). TARVELON_BIN picks the program to run
# (default: an optimised build in build-bench/).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
outdir=$(mkdir -p "${1:-$here/screenshots}" && cd "${1:-$here/screenshots}" && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

need() {
    local missing=()
    command -v tmux >/dev/null || missing+=(tmux)
    command -v chromium >/dev/null || missing+=(chromium)
    command -v python3 >/dev/null || missing+=(python3)
    fc-list 2>/dev/null | grep -qi 'DejaVu Sans Mono' || missing+=(fonts-dejavu-core)
    [ ${#missing[@]} -eq 0 ] && return
    echo "screenshot: installing ${missing[*]}" >&2
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

program() {
    if [ -n "${TARVELON_BIN:-}" ]; then
        echo "$TARVELON_BIN"
        return
    fi
    local build=$top/build-bench
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELON_TESTS=OFF >/dev/null
    cmake --build "$build" --target tarvelon >/dev/null
    echo "$build/tarvelon"
}

need
bin=$(program)
work=$(mktemp -d)
socket=tarvelon-shot-$$
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin" "$work/src"
cp "$bin" "$work/bin/tarvelon"
printf 'tarvelon/S/PRINT/TREE prog\n' > "$work/bin/KAV.BAT"
printf 'int main(void) { return 0; }\n' > "$work/src/prog.c"

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
capture() { tmux_ capture-pane -e -p -t shot > "$work/$1.ans"; }
keys() {
    local k
    for k in "$@"; do
        tmux_ send-keys -t shot "$k"
        sleep 0.3
    done
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux_ -u new-session -d -x 80 -y 25 -s shot \
    "cd '$work/src' && TERM=xterm-256color exec '$work/bin/tarvelon'"
tmux_ set-option -t shot remain-on-exit on >/dev/null
sleep 1.5
capture main
# Down to Pause, Right to the page length, Right to the ENTER button of
# "Format options", and press it.
keys Down Down Down Down Down Right Right Enter
sleep 1
capture format
keys Escape Escape Escape

# Chromium as root needs --no-sandbox; a user's Chromium keeps its sandbox.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
for shot in main format; do
    title="Tarvelon: the dialog's main screen"
    [ "$shot" = format ] && title="Tarvelon: the Format Style screen"
    python3 "$here/ansi_to_html.py" "$work/$shot.ans" "$title" > "$outdir/$shot.html"
    chromium --headless --disable-gpu "${sandbox[@]}" --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/chromium" --hide-scrollbars --window-size=790,482 \
        --screenshot="$outdir/$shot.png" "file://$outdir/$shot.html" >/dev/null 2>&1
    echo "screenshot: $outdir/$shot.png" >&2
done
