#!/usr/bin/env python3
"""Turns a terminal screen captured with `tmux capture-pane -e -p` into HTML.

    ansi_to_html.py SCREEN.ans TITLE > SCREEN.html

The screen is drawn as it looked: each character cell in its colours, on the
classic 16-colour palette of a PC text console, in a monospaced font.
"""

import html
import re
import sys

# The VGA text-mode palette, indexed by ANSI colour number (0-7, 8-15 bright).
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FG = 7
DEFAULT_BG = 0
SGR = re.compile(r"\x1b\[([0-9;]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|[()][0-9A-B]|.)")


def colour_256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    level = 8 + (n - 232) * 10
    return "#%02x%02x%02x" % (level, level, level)


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = DEFAULT_FG
        self.bg = DEFAULT_BG
        self.bold = False
        self.reverse = False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = c - 30
            elif 90 <= c <= 97:
                self.fg = c - 90 + 8
            elif c == 39:
                self.fg = DEFAULT_FG
            elif 40 <= c <= 47:
                self.bg = c - 40
            elif 100 <= c <= 107:
                self.bg = c - 100 + 8
            elif c == 49:
                self.bg = DEFAULT_BG
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if c == 38:
                    self.fg = ("256", codes[i + 2])
                else:
                    self.bg = ("256", codes[i + 2])
                i += 2
            i += 1

    def style(self):
        fg, bg = self.fg, self.bg
        if isinstance(fg, int) and self.bold and fg < 8:
            fg += 8
        if self.reverse:
            fg, bg = bg, fg
        return (to_css(fg), to_css(bg))


def to_css(c):
    if isinstance(c, tuple):
        return colour_256(c[1])
    return PALETTE[c]


def render(text, rows=25, cols=80):
    pen = Pen()
    lines = text.split("\n")[:rows]
    out = []
    for line in lines:
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                pen.apply(m.group(1))
                pos = m.end()
                continue
            m = OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            cells.append((line[pos], pen.style()))
            pos += 1
        while len(cells) < cols:
            cells.append((" ", (PALETTE[DEFAULT_FG], PALETTE[DEFAULT_BG])))
        spans = []
        for ch, style in cells[:cols]:
            if spans and spans[-1][1] == style:
                spans[-1][0].append(ch)
            else:
                spans.append(([ch], style))
        out.append("".join(
            '<span style="color:%s;background:%s">%s</span>' % (s[0], s[1], html.escape("".join(chars)))
            for chars, s in spans))
    while len(out) < rows:
        out.append('<span style="background:%s">%s</span>' % (PALETTE[DEFAULT_BG], " " * cols))
    return "\n".join(out)


def main():
    screen = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    title = sys.argv[2] if len(sys.argv) > 2 else "Tarvelon"
    print("""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title>
<style>
html, body { margin: 0; background: #000; }
pre { margin: 0; padding: 8px; font: 16px/18px "DejaVu Sans Mono", "Liberation Mono", monospace;
      display: inline-block; }
</style></head>
<body><pre>%s</pre></body></html>""" % (html.escape(title), render(screen)))


if __name__ == "__main__":
    main()
