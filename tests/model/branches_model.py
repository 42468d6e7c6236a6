#!/usr/bin/env python3
"""A model of the rule for braces in preprocessor branches, written apart
from the program's own code.

The lines of a conditional group (#if, #ifdef or #ifndef, then any #elif,
#elifdef, #elifndef and #else, up to #endif) are its branches. A branch is
balanced when its braces, outside comments, strings, character constants
and preprocessor lines, open as many blocks as they close (a group nested in
it counts with the branch it follows). A group without #else has an empty
#else, which is balanced. When a branch of a group is not balanced, the
group follows one branch: the first balanced one, or the first branch when
none is. The lines of every other branch that is not balanced are shadowed:
their braces are text.

Usage: branches_model.py PATH...   prints each file's shadowed lines as
"FILE: first-last first-last ..." (nothing after the colon when none);
a PATH that is a folder stands for its *.c and *.h files.
As a module, shadowed_ranges(data) gives the ranges of a file's bytes.
"""

import os
import sys

OPENING = {b"if", b"ifdef", b"ifndef"}
BRANCHING = {b"elif", b"elifdef", b"elifndef", b"else"}
CLOSING = {b"endif"}


def _is_word_byte(c):
    return c == 95 or 48 <= c <= 57 or 65 <= c <= 90 or 97 <= c <= 122


def directive_word(line):
    """The word after the '#' that starts a line, or None."""
    i = 0
    while i < len(line) and line[i] in (32, 9):
        i += 1
    if i >= len(line) or line[i] != 35:
        return None
    i += 1
    while i < len(line) and line[i] in (32, 9):
        i += 1
    j = i
    while j < len(line) and _is_word_byte(line[j]):
        j += 1
    return bytes(line[i:j])


class Group:
    def __init__(self, first_line):
        self.branches = []          # [first line, last line, balance]
        self.has_else = False
        self.open_branch(first_line)

    def open_branch(self, first_line):
        self.branches.append([first_line, None, 0])

    def close_branch(self, last_line):
        self.branches[-1][1] = last_line


def resolve(group, shadowed):
    """The balance the group leaves; adds the lines it shadows."""
    branches = list(group.branches)
    if not group.has_else:
        branches.append([0, -1, 0])
    if all(b[2] == 0 for b in branches):
        return 0
    chosen = next((i for i, b in enumerate(branches) if b[2] == 0), 0)
    for i, (first, last, balance) in enumerate(branches):
        if i != chosen and balance != 0 and first <= last:
            shadowed.append((first, last))
    return branches[chosen][2]


def shadowed_ranges(data):
    data = data.replace(b"\r\n", b"\n")
    shadowed = []
    groups = []
    state = "code"          # code, string, char, block, line
    escape = False
    line = 1
    n = len(data)
    i = 0
    while i < n:
        # The start of a line: a directive when it begins in program text.
        start_line = line
        directive = None
        if state == "code" and not escape:
            end = data.find(b"\n", i)
            directive = directive_word(data[i:end if end >= 0 else n])
        preprocessor = directive is not None
        # The physical lines of this line, up to a newline not escaped.
        previous = 32
        while i < n:
            c = data[i]
            i += 1
            before, previous = previous, c
            if escape:
                escape = False
                if c == 10:
                    line += 1
                continue
            if c == 92:
                escape = True
            elif c == 10:
                line += 1
                if state in ("line", "string", "char"):
                    state = "code"
                break
            elif state == "code":
                if c == 34:
                    state = "string"
                elif c == 39:
                    state = "char"
                elif c == 42 and before == 47:
                    state = "block"
                elif c == 47 and before == 47:
                    state = "line"
                elif c == 35:
                    preprocessor = True
                elif c in (123, 125) and not preprocessor and groups:
                    groups[-1].branches[-1][2] += 1 if c == 123 else -1
            elif state == "string":
                if c == 34:
                    state = "code"
            elif state == "char":
                if c == 39:
                    state = "code"
            elif state == "block":
                if c == 47 and before == 42:
                    state = "code"
        last_line = line - 1 if i <= n and (i == 0 or data[i - 1] == 10) else line
        if directive in OPENING:
            groups.append(Group(last_line + 1))
        elif directive in BRANCHING and groups:
            group = groups[-1]
            group.close_branch(start_line - 1)
            group.open_branch(last_line + 1)
            if directive == b"else":
                group.has_else = True
        elif directive in CLOSING and groups:
            group = groups.pop()
            group.close_branch(start_line - 1)
            balance = resolve(group, shadowed)
            if groups:
                groups[-1].branches[-1][2] += balance
    # A text that ends with a line end has no line after it.
    last = line - 1 if data.endswith(b"\n") else line
    while groups:
        group = groups.pop()
        group.close_branch(last)
        balance = resolve(group, shadowed)
        if groups:
            groups[-1].branches[-1][2] += balance
    merged = []
    for first, last in sorted(shadowed):
        if merged and first <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(merged[-1][1], last))
        else:
            merged.append((first, last))
    return merged


def sources(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if n.endswith((".c", ".h")):
                        yield os.path.join(root, n)
        else:
            yield p


def main(argv):
    for name in sources(argv):
        with open(name, "rb") as f:
            ranges = shadowed_ranges(f.read())
        print(name + ":" + "".join(" %d-%d" % r for r in ranges))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
