#!/usr/bin/env python3
"""Reads a box printout (IBM characters, line numbers on)
back into the characters that its printing half hands to the identifier
scanner, each with the printing line number in force when it is handed.

Only the printout's own lines are used:
- every output line after the first starts with the number field of the
  line whose text it prints; an empty field is an extra line (edges only);
- a line holding a top-left or bottom-left corner is a box edge: it hands
  its brace, after the edge has been written and the number of the line that
  follows has been taken;
- a text line hands its characters with its number (the edges that stand in
  place of blanks are blanks); the line end after it is handed with the
  number of the line that follows.
Trailing blanks of a line cannot be told from the edges after it, so the
sources must have none.  A line that reaches the width is taken as broken
when the next line carries the same number.  The printing half's lexical rules then pick the
characters of program text.
"""

import json
import os
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xref_model  # noqa: E402

TOP_CORNERS = (0xDA, 0xC9)
BOTTOM_CORNERS = (0xC0, 0xC8)
EDGE_BYTES = set(xref_model.IBM_SET)


def title_of(name, width):
    n = (width - len(name)) // 2 if len(name) < width else 0
    return b"\n" + b"\xc4" * n + name + b"\xc4" * max(n - 1, 0) + b"\n\n\n"


def field_number(field):
    digits = field[:4]
    if digits.strip() == b"":
        return None
    return int(digits)


class Unwrap:
    """Fields show line numbers modulo 10000; the printout only moves on."""

    def __init__(self):
        self.base = 0
        self.last = 0

    def __call__(self, field):
        n = field_number(field)
        while n + self.base < self.last - 5000:
            self.base += 10000
        self.last = n + self.base
        return self.last


def is_edge(text):
    return any(c in TOP_CORNERS + BOTTOM_CORNERS for c in text)


def printed_stream(section, width):
    """The characters as printed, each with its printing line number."""
    unwrap = Unwrap()
    lines = section.split(b"\n")
    # The section ends with the field of the line that would follow and the
    # two closing line ends.
    numbered = [l for l in lines[1:-2] if field_number(l[:5]) is not None]
    numbers = [unwrap(l[:5]) for l in numbered]
    stream = []
    pending_newline = True
    for k, line in enumerate(numbered[:-1]):
        number = numbers[k]
        text = line[5:]
        if pending_newline:
            stream.append((number, 10))
            pending_newline = False
        corner = next((c for c in text if c in TOP_CORNERS + BOTTOM_CORNERS), None)
        if corner is not None:
            stream.append((numbers[k + 1], 123 if corner in TOP_CORNERS else 125))
            continue
        # A line that reached the width goes on under the same number, and
        # the line end of that break is not handed over.
        wrapped = (len(text) >= width and numbers[k + 1] == number
                   and not is_edge(numbered[k + 1][5:]))
        text = bytes(32 if c in EDGE_BYTES else c for c in text)
        if not wrapped:
            text = text.rstrip(b" ")
        for c in text:
            stream.append((number, c))
        pending_newline = not wrapped
    if pending_newline:
        stream.append((numbers[-1], 10))
    return stream


def program_text(stream):
    """The printing half's lexical rules: what reaches the scanner."""
    feed = []
    lex = 32
    escape = False
    prev = 32
    for k, (number, c) in enumerate(stream):
        ends_comment = False
        if escape:
            escape = False
        elif c == 10:
            if lex != 42:
                lex = 32
        elif c in (34, 39):
            if lex == 32:
                lex = c
            elif lex == c:
                lex = 32
        elif c == 47:
            following = stream[k + 1][1] if k + 1 < len(stream) else -1
            if prev == 42 and lex == 42:
                ends_comment = True
            elif lex == 32 and following in (42, 47):
                lex = following
        elif c == 92:
            escape = True
        if lex == 32:
            feed.append((number, c))
        prev = c
        if ends_comment:
            lex = 32
    return feed


def split_box_output(output, names, options):
    opts = xref_model.parse_args(list(options) + ["x"])
    starts = []
    at = 0
    for name in names:
        t = title_of(xref_model.with_extension(name).encode("latin-1"), opts.line_width)
        at = output.index(t, at)
        starts.append((at, at + len(t)))
        at += len(t)
    feeds = []
    for k, (_, begin) in enumerate(starts):
        end = starts[k + 1][0] if k + 1 < len(starts) else None
        section = output[begin:end] if end is not None else output[begin:]
        if end is None:
            # The box printout ends with the field of the line that would
            # follow and two line ends; the tree or index follows.
            cut = section.index(b":\n\n") + 3
            tail = section[cut:]
            section = section[:cut]
        feeds.append(program_text(printed_stream(section, opts.line_width)))
    return feeds, tail


def write_feed(path, feed):
    pieces = []
    for number, c in feed:
        if pieces and pieces[-1][0] == number:
            pieces[-1][1] += chr(c)
        else:
            pieces.append([number, chr(c)])
    with open(path, "w") as f:
        json.dump(pieces, f)
