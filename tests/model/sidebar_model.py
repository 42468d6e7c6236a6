#!/usr/bin/env python3
"""An independent model of the side-bar printout, written step by step from
its design: each source line is kept in a line buffer (tabs expanded, font
codes in it), the bars of the open blocks in a column buffer, and the two
are merged when the line ends.

    sidebar_model.py [/A] [/NUMBER] [/X] [/TN] [--literal=K] FILE...

writes what `tarvelon /S /SIDE ... FILE...` writes on standard output.
--literal=K follows one step exactly as written where the program departs
from it on purpose (K: unreached, tab-zero).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from box_common import EOF, main, line_number_field  # noqa: E402

SPACE, NL = 32, 10
FONT_ON, FONT_OFF = 'on', 'off'
PROGRAM, BLOCK, LINE = ' ', '*', '/'
COLUMNS = 200


class SideBar:
    def __init__(self, opts, reader, channel):
        self.o = opts
        self.bc = opts.chars
        self.r = reader
        self.ch = channel
        self.line = []            # bytes and font codes of the current line
        self.cb = [' '] * COLUMNS  # roles: ' ', bar, tl, j, bl, stub
        self.out_col = 0
        self.next_bar = 0
        self.line_no = 1
        self.col = 0
        self.lex = PROGRAM
        self.esc = False
        self.prev = SPACE
        self.opened = []          # per open brace: whether it drew a bar

    def role_char(self, role):
        return {' ': SPACE, 'bar': self.bc['v'], 'tl': self.bc['tl'],
                'j': self.bc['j'], 'bl': self.bc['bl'],
                'stub': self.bc['h']}[role]

    def put(self, c):
        if c == FONT_ON or c == FONT_OFF:
            return
        if c == NL:
            self.out_col = 0
            self.ch.emit(NL)
        elif 32 <= c <= 255:
            self.ch.emit(c)
            self.out_col += 1

    def settle(self, k):
        if k < 0 or k >= COLUMNS:
            return
        if self.cb[k] in ('tl', 'j'):
            self.cb[k] = 'bar'
        elif self.cb[k] in ('bl', 'stub'):
            self.cb[k] = ' '

    def columns(self):
        return [c for c in self.line if c not in (FONT_ON, FONT_OFF)]

    def line_char(self, k):
        cols = self.columns()
        return cols[k] if 0 <= k < len(cols) else SPACE

    def open_bar(self):
        cols = self.columns()
        c0 = None
        for k, c in enumerate(cols):
            if c != SPACE:
                c0 = k
                break
        if c0 is None:
            c0 = self.col
        bar = max(c0 - 2, self.next_bar)
        if bar > COLUMNS - 1:
            self.opened.append(False)
            return
        self.opened.append(True)
        self.cb[bar] = 'j' if self.cb[bar] == 'bl' else 'tl'
        if (self.line_char(bar) == SPACE and bar + 1 < COLUMNS
                and self.cb[bar + 1] == ' '):
            self.cb[bar + 1] = 'stub'
        self.next_bar = bar + 1

    def close_bar(self):
        if self.opened and not self.opened[-1]:
            self.opened.pop()
            return
        if self.next_bar <= 0:
            return
        if self.opened:
            self.opened.pop()
        nb = self.next_bar
        if self.cb[nb - 1] == 'tl':
            nb -= 1
            self.cb[nb] = ' '
            if nb + 1 < COLUMNS:
                self.cb[nb + 1] = ' '
        else:
            if self.line_char(nb - 1) == SPACE and nb < COLUMNS:
                self.cb[nb] = 'stub'
            nb -= 1
            self.cb[nb] = 'bl'
        while nb > 0:
            nb -= 1
            if self.cb[nb] != ' ':
                break
        if self.cb[nb] not in (' ', 'bl'):
            nb += 1
        self.next_bar = nb

    def line_end(self):
        if self.lex == LINE:
            self.lex = PROGRAM
            self.line.append(FONT_OFF)
        if self.o.number:
            self.ch.text(line_number_field(self.line_no, ord(':')))
        k = 0
        while k < len(self.line) or self.out_col < self.next_bar:
            c = self.line[k] if k < len(self.line) else None
            if c is None or c == SPACE:
                role = self.cb[self.out_col] if self.out_col < COLUMNS else ' '
                self.put(self.role_char(role))
            else:
                self.put(c)
            self.settle(self.out_col - 1)
            k += 1
        self.settle(self.out_col)
        if 'unreached' not in self.o.literal:
            for j in range(max(self.out_col, 0), COLUMNS):
                if self.cb[j] in ('tl', 'j'):
                    self.cb[j] = 'bar'
                elif self.cb[j] in ('bl', 'stub'):
                    self.cb[j] = ' '
        self.put(NL)
        if self.o.extra:
            if self.o.number:
                self.ch.text(line_number_field(0, ord(':')))
            for j in range(self.next_bar):
                self.ch.emit(self.role_char(self.cb[j]))
            self.ch.emit(NL)
        self.line = []

    def store(self, c):
        if c == NL:
            self.col = 0
            self.line_no += 1
        else:
            self.line.append(c)
            self.col += 1

    def run(self):
        self.put(NL)
        while True:
            c = self.r.read()
            if c == EOF:
                break
            self.handle(c)
        if self.line:
            self.line_end()
            self.store(NL)

    def handle(self, c):
        if self.esc:
            self.esc = False
            if c == NL:
                self.line_end()
            self.finish(c)
            return
        if c in (ord('"'), ord("'")):
            q = chr(c)
            if self.lex == PROGRAM:
                self.lex = q
            elif self.lex == q:
                self.lex = PROGRAM
        elif c == ord('/'):
            if self.prev == ord('*') and self.lex == BLOCK:
                self.line.append(c)
                self.line.append(FONT_OFF)
                self.col += 1
                self.lex = PROGRAM
                self.prev = c
                return
            n = self.r.peek()
            if n in (ord('/'), ord('*')) and self.lex == PROGRAM:
                self.lex = chr(n)
                self.line.append(FONT_ON)
        elif c == 9:
            if 'tab-zero' in self.o.literal:
                while self.col % self.o.tab != 0:
                    self.line.append(SPACE)
                    self.col += 1
            else:
                while True:
                    self.line.append(SPACE)
                    self.col += 1
                    if self.col % self.o.tab == 0:
                        break
            self.prev = c
            return
        elif c == ord('\\'):
            self.esc = True
        elif c == NL:
            self.line_end()
        elif c == ord('{') and self.lex == PROGRAM and self.line_no not in self.r.shadowed:
            self.open_bar()
        elif c == ord('}') and self.lex == PROGRAM and self.line_no not in self.r.shadowed:
            self.close_bar()
        self.finish(c)

    def finish(self, c):
        self.store(c)
        self.prev = c


def printout(opts, reader, channel):
    SideBar(opts, reader, channel).run()


if __name__ == '__main__':
    main(printout)
