#!/usr/bin/env python3
"""An independent model of the box printout, written step by step from the
design of its two halves: the placing half fills a ring of 1200 characters
and 120 line records, the drawing half prints from it with the edges of the
open boxes.

    box_model.py [/A] [/Q] [/{] [/NUMBER] [/X] [/PwN] [/TN] [--literal=K] FILE...

writes what `tarvelon /S /PRINT ... FILE...` writes on standard output.
--literal=K follows one step exactly as written where the program departs
from it on purpose (K: eof-newline, pending-move, drop-position, line-comment,
tab-zero).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from box_common import (EOF, LIT_OPEN, LIT_CLOSE, WHITE, main,  # noqa: E402
                    line_number_field)

RING = 1200
LINES = 120
SPACE, NL = 32, 10
PROGRAM, DQUOTE, APOS, BLOCK, LINE = ' ', '"', "'", '*', '/'


class Record:
    __slots__ = ('rightmost', 'depth', 'start', 'brace', 'line', 'serial')

    def __init__(self):
        self.rightmost = 0
        self.depth = 0
        self.start = 0
        self.serial = 0   # how many characters were put before the line
        self.brace = False
        self.line = 1


def quote_rule(lex, c):
    q = chr(c)
    if lex == PROGRAM:
        return q
    if lex == q:
        return PROGRAM
    return lex


class BoxPrintout:
    carried_last_sig = None

    def __init__(self, opts, reader, channel):
        self.o = opts
        self.bc = opts.chars
        self.r = reader
        self.ch = channel
        self.lw = opts.width
        # ring
        self.ring = [0] * RING
        self.wpos = 0
        self.rpos = 0
        self.held = 0
        self.put_count = 0
        self.taken_count = 0
        self.recs = [Record() for _ in range(LINES)]
        self.widx = 0
        self.ridx = 0
        self.line_ring_full = False
        # placing state
        self.col = -1
        self.stmt_col = 0
        self.src_line = 1
        self.depth = 0
        self.dcol = [-1] + [0] * 300
        self.pending_pos = None
        self.pending_col = 0
        self.at_line_start = True
        self.swallow = False
        self.pending = False
        self.esc = False
        self.line_started = False
        self.pp = False
        self.lex = PROGRAM
        self.prev = SPACE
        # drawing state
        self.out_col = 0
        self.pline = 1
        self.right_edge = 0
        self.inner_left = -1
        self.plex = PROGRAM
        self.pesc = False
        self.pprev = SPACE
        # the last significant character is kept from file to file
        self.last_sig = BoxPrintout.carried_last_sig
        self.cb = [' '] * 200          # roles: ' ', 'v' single, 'dv' double
        self.boxes = []                # open braces of the drawing half

    # ------------------------------------------------------------ output
    def emit(self, c):
        if c == LIT_OPEN:
            c = ord('{')
        elif c == LIT_CLOSE:
            c = ord('}')
        self.ch.emit(c)

    def line_end_text(self):
        self.ch.emit(NL)

    def number(self, n):
        self.ch.text(line_number_field(n, ord(':')))

    def cb_char(self, k):
        role = self.cb[k]
        if role == ' ':
            return SPACE
        if role == 'dv':
            return ord('|') if self.bc['dv'] == ord(':') else self.bc['dv']
        return self.bc['v']

    def print_columns(self, a, b):
        k = a
        while k <= b:
            self.emit(self.cb_char(k))
            self.out_col += 1
            k += 1

    # ------------------------------------------------------------ ring
    def put_ring(self, c):
        self.ring[self.wpos] = c
        self.wpos = (self.wpos + 1) % RING
        self.held += 1
        self.put_count += 1
        if c == NL:
            rec = self.recs[self.widx]
            rec.rightmost += 2 * self.depth
            rec.depth = self.depth
            self.widx = (self.widx + 1) % LINES
            self.line_ring_full = True
            while self.widx == self.ridx and self.held > 0:
                self.print_next()
            self.line_ring_full = False
            rec = self.recs[self.widx]
            rec.start = self.wpos
            rec.serial = self.put_count
            rec.rightmost = 0
            rec.brace = False
            rec.line = self.src_line
            rec.depth = self.depth
            self.col = -1
            if 'pending-move' not in self.o.literal:
                self.pending_pos = None
        elif self.lex == PROGRAM:
            rec = self.recs[self.widx]
            if c == ord('{'):
                rec.brace = True
                self.depth += 1
                self.dcol[self.depth] = max(self.col,
                                            self.dcol[self.depth - 1] + 1)
            elif c == ord('}'):
                if self.depth > 0:
                    self.depth -= 1
                rec.brace = True
            if c in (ord('{'), ord('}')):
                # the drawing half may reach a line still being filled
                rec.depth = self.depth
        if self.held >= RING:
            self.print_next()

    def place_char(self, c):
        self.col += 1
        if self.col >= self.lw:
            self.col = 0
        dropped = False
        if (self.pending and c != NL
                and (self.col == self.stmt_col or c != SPACE)):
            if c != SPACE:
                self.r.push(c)
            c = ord('{')
            dropped = True
            self.pending_pos = self.wpos
            self.pending_col = self.col
            self.pending = False
        if self.at_line_start and c not in (SPACE, NL) and self.lex == PROGRAM:
            top = self.dcol[self.depth]
            while self.col <= top and self.col > top - 6:
                self.put_ring(SPACE)
                self.col += 1
        if dropped and 'drop-position' not in self.o.literal:
            # where the brace really stands, after the blanks put before it
            self.pending_pos = self.wpos
            self.pending_col = self.col
        self.put_ring(c)
        if c in (SPACE, NL):
            return c
        counts = True
        if self.lex == BLOCK:
            counts = False
        elif self.lex == PROGRAM and c == ord('/') and self.r.peek() == ord('*'):
            counts = False
        elif self.lex == PROGRAM and c == ord('*') and self.prev == ord('/'):
            counts = False
        rec = self.recs[self.widx]
        if counts and self.col > rec.rightmost:
            rec.rightmost = self.col
        self.swallow = False
        if self.at_line_start and c != ord('{'):
            self.at_line_start = False
            rec.line = self.src_line
            self.line_started = True
            self.stmt_col = self.col
            if self.pending_pos is not None:
                self.align_pending()
            self.pending_pos = None
        return c

    def align_pending(self):
        if self.col <= self.pending_col + 2 or self.depth < 1:
            return
        t = self.col - 2
        if t <= self.dcol[self.depth - 1] + 1:
            t += 1
        steps = t - self.pending_col
        if 'pending-move' not in self.o.literal:
            k = self.pending_pos
            for _ in range(steps):
                k = (k + 1) % RING
                if self.ring[k] in (NL, ord('}')):
                    return
        self.dcol[self.depth] = t
        self.ring[self.pending_pos] = SPACE
        self.pending_pos = (self.pending_pos + steps) % RING
        self.ring[self.pending_pos] = ord('{')

    def brace_lookahead(self):
        limit = self.lw - self.col
        buf = [SPACE]
        quote = None
        escaped = False
        nonwhite = False
        last_special = None
        reached_nl = False

        def take():
            nonlocal quote, escaped, nonwhite, last_special, reached_nl
            c = self.r.read()
            if c == EOF:
                return None
            buf.append(c)
            if c not in WHITE:
                nonwhite = True
            last_special = None
            if escaped:
                escaped = False
            elif c == ord('\\'):
                escaped = True
            elif quote is not None:
                if c == quote:
                    quote = None
            elif c in (ord('"'), ord("'")):
                quote = c
            elif c in (ord('{'), ord('}')):
                last_special = c
            elif c == ord('*') and buf[-2] == ord('/'):
                last_special = c
            elif (c == ord('/') and buf[-2] == ord('/')
                  and 'line-comment' not in self.o.literal):
                # a line comment after the brace: a '}' in it closes nothing
                last_special = c
            if c == NL:
                reached_nl = True
            return c

        while len(buf) < limit:
            c = take()
            if c is None or c == NL or last_special is not None:
                break
        fits = last_special == ord('}')
        width = 0
        if fits:
            buf[-1] = LIT_CLOSE
        elif nonwhite and not self.at_line_start:
            while not reached_nl and len(buf) < limit:
                c = take()
                if c is None:
                    break
            if reached_nl:
                while len(buf) + width < 200:
                    c = self.r.read()
                    if c == EOF:
                        break
                    buf.append(c)
                    if c == SPACE:
                        width += 1
                    elif c == 9:
                        width = (width // self.o.tab + 1) * self.o.tab
                    else:
                        break
        for c in reversed(buf[1:]):
            self.r.push(c)
        if width > 0:
            c = self.r.read()
            while c in (SPACE, 9):
                c = self.r.read()
            self.r.push(c)
            for _ in range(width):
                self.r.push(SPACE)
        return fits

    def place_tab(self):
        self.col += 1
        if 'tab-zero' in self.o.literal:
            while self.col % self.o.tab != 0:
                self.place_char(SPACE)
        else:
            while True:
                self.place_char(SPACE)
                if self.col % self.o.tab == 0:
                    break
        self.col -= 1
        return SPACE

    def run(self):
        self.put_ring(NL)
        while True:
            c = self.r.read()
            if c == EOF:
                break
            self.prev = self.handle(c)
        while self.held > 0:
            self.print_next()
        self.ch.text(b'\n\n')
        BoxPrintout.carried_last_sig = self.last_sig

    def handle(self, c):
        if self.esc:
            c = self.place_char(c)
            self.esc = False
            if c == NL:
                self.src_line += 1
                self.recs[self.widx].line = self.src_line
            return c
        if c == 9:
            return self.place_tab()
        if c == NL:
            if not self.line_started:
                self.recs[self.widx].line = self.src_line
            self.src_line += 1
            self.line_started = False
            ended = self.r.reported_end and 'eof-newline' in self.o.literal
            if (self.swallow and self.lex == PROGRAM) or ended:
                self.swallow = False
                return NL
            self.at_line_start = True
            if self.lex != BLOCK:
                self.lex = PROGRAM
            self.pp = False
            return self.place_char(NL)
        if c in (ord('"'), ord("'")):
            p = self.place_char(c)
            if p == c:
                self.lex = quote_rule(self.lex, c)
            return p
        if c == ord('#'):
            if self.lex == PROGRAM:
                self.pp = True
            return self.place_char(c)
        if c == ord('*'):
            p = self.place_char(c)
            if p == c and self.prev == ord('/') and self.lex == PROGRAM:
                self.lex = BLOCK
            return p
        if c == ord('/'):
            p = self.place_char(c)
            if p == c:
                if self.prev == ord('*') and self.lex == BLOCK:
                    self.lex = PROGRAM
                elif self.prev == ord('/') and self.lex == PROGRAM:
                    self.lex = LINE
            return p
        if c == ord('\\'):
            p = self.place_char(c)
            if p == c:
                self.esc = True
            return p
        if c == ord('{') and self.lex == PROGRAM:
            if self.pp or self.src_line in self.r.shadowed:
                return self.place_char(LIT_OPEN)
            if self.brace_lookahead():
                return self.place_char(LIT_OPEN)
            if self.recs[self.widx].brace or not self.at_line_start:
                self.place_char(NL)
                self.swallow = True
                self.pending = True
                self.at_line_start = True
                return NL
            return self.place_char(c)
        if c == ord('}') and self.lex == PROGRAM:
            if self.pp or self.src_line in self.r.shadowed:
                return self.place_char(LIT_CLOSE)
            if self.pending:
                self.put_ring(LIT_OPEN)
                self.put_ring(LIT_CLOSE)
                self.pending = False
                return LIT_CLOSE
            if self.depth == 0:
                return self.place_char(LIT_CLOSE)
            rec = self.recs[self.widx]
            if self.at_line_start and not rec.brace:
                self.put_ring(SPACE)
                start = rec.start
                if rec.serial < self.taken_count:
                    # the line's start is printed already (a line of over
                    # 1200 blanks): the brace takes the blank just put
                    start = (self.wpos - 1) % RING
                self.ring[start] = ord('}')
                rec.brace = True
                if self.depth > 0:
                    self.depth -= 1
                return c
            self.put_ring(NL)
            self.put_ring(ord('}'))
            self.col = 1
            return c
        return self.place_char(c)

    # ------------------------------------------------------------ drawing
    def print_next(self):
        c = self.ring[self.rpos]
        self.rpos = (self.rpos + 1) % RING
        self.held -= 1
        self.taken_count += 1
        nxt = self.ring[self.rpos] if self.held > 0 else None
        ends_comment = False
        if self.pesc:
            self.pesc = False
            if c == NL:
                self.line_end()
            else:
                self.emit(c)
        elif c in (LIT_OPEN, LIT_CLOSE):
            self.emit(c)
        elif c == NL:
            if self.plex != BLOCK:
                self.plex = PROGRAM
            self.line_end()
        elif c == SPACE:
            if self.o.quick and self.out_col > self.inner_left:
                self.emit(SPACE)
            else:
                self.print_columns(self.out_col, self.out_col)
                self.out_col -= 1
        elif c in (ord('"'), ord("'")):
            self.plex = quote_rule(self.plex, c)
            self.emit(c)
        elif c == ord('/'):
            if self.pprev == ord('*') and self.plex == BLOCK:
                self.emit(c)
                ends_comment = True
            else:
                if self.plex == PROGRAM and nxt in (ord('*'), ord('/')):
                    self.plex = chr(nxt)
                self.emit(c)
        elif c == ord('\\'):
            self.pesc = True
            self.emit(c)
        elif c == ord('{') and self.plex == PROGRAM:
            self.open_brace()
        elif c == ord('}') and self.plex == PROGRAM:
            self.close_brace()
        else:
            self.emit(c)
        if self.plex == PROGRAM and c not in (SPACE, NL):
            self.last_sig = c
        self.pprev = c
        if ends_comment:
            self.plex = PROGRAM
        self.out_col += 1
        if self.out_col >= self.lw:
            self.emit(NL)
            self.out_col = 0
            if self.o.number:
                self.number(self.pline)

    def line_end_limit(self):
        return self.inner_left if self.o.quick else self.right_edge

    def line_end(self):
        self.print_columns(self.out_col, self.line_end_limit())
        self.ridx = (self.ridx + 1) % LINES
        self.line_end_text()
        self.out_col = -1
        self.pline = self.recs[self.ridx].line
        if self.o.extra:
            if self.o.number:
                self.number(0)
            self.out_col = -1
            self.print_columns(0, self.line_end_limit())
            self.out_col = -1
            self.line_end_text()
        if self.o.number:
            self.number(self.pline)

    def skip_blank_rest(self):
        k, n = self.rpos, 0
        while n < self.held and self.ring[k] == SPACE:
            k, n = (k + 1) % RING, n + 1
        if n < self.held and self.ring[k] == NL:
            self.rpos = (k + 1) % RING
            self.held -= n + 1
            self.taken_count += n + 1
            self.ridx = (self.ridx + 1) % LINES
            self.pline = self.recs[self.ridx].line
            return True
        return False

    def enclosing(self):
        for b in reversed(self.boxes):
            if b is not None:
                return b
        return None

    def open_brace(self):
        rec = self.recs[self.ridx]
        d = rec.depth
        enc = self.enclosing()
        # the enclosing edge is the innermost open box's left edge
        e = enc[0] if enc is not None else -1
        left = max(self.out_col, e + 1)
        ok = d <= 19 and left + 2 <= self.lw - 1
        if enc is not None and not left + 2 < enc[1]:
            ok = False
        if not ok:
            self.boxes.append(None)
            self.emit(ord('{'))
            return
        while self.out_col <= e:
            self.emit(self.cb_char(self.out_col))
            self.out_col += 1
            if self.out_col >= self.lw:
                self.out_col = 0
            rec.rightmost += 1
        left = self.out_col
        brace_col = left + 2
        double = d == 1 and self.last_sig in (ord(')'), ord(';'))
        tl, tr, h, v = (('dtl', 'dtr', 'dh', 'dv') if double
                        else ('tl', 'tr', 'h', 'v'))
        self.emit(self.bc[tl])
        self.cb[left] = v
        self.inner_left = left
        self.out_col += 1
        right = left + 2
        overflow = False
        k = self.ridx
        count = 0
        while True:
            if count > 0 and k == self.widx:
                break
            if count == 0 and k == self.widx and not self.line_ring_full:
                break
            if count >= LINES:
                break
            r = self.recs[k]
            if r.depth < d:
                break
            w = r.rightmost - 2 * d + 1
            if w > right:
                if w < self.lw:
                    right = w
                else:
                    overflow = True
            k = (k + 1) % LINES
            count += 1
        if overflow and right - self.out_col < 50:
            right = self.lw - 1
        j = self.out_col
        while j <= right:
            if self.cb[j] != ' ':
                right = j - 1
            j += 1
        self.cb[right] = v
        if right > self.right_edge:
            self.right_edge = right
        for k in range(left + 1, right):
            if k == brace_col and self.o.show_braces:
                self.emit(ord('{'))
            else:
                self.emit(self.bc[h])
            self.out_col += 1
        self.emit(self.bc[tr])
        self.out_col += 1
        self.boxes.append((left, right))
        if not self.o.quick:
            self.print_columns(self.out_col, self.right_edge)
        self.line_end_text()
        self.out_col = -1
        skipped = self.skip_blank_rest()
        if self.o.number:
            self.number(self.recs[self.ridx].line)
        if not skipped:
            self.print_columns(0, left)

    def close_brace(self):
        if not self.boxes:
            self.emit(ord('}'))
            return
        box = self.boxes.pop()
        if box is None:
            self.emit(ord('}'))
            return
        start = self.out_col
        left = self.inner_left
        right = None
        for k in range(left + 1, self.right_edge + 1):
            if self.cb[k] != ' ':
                right = k
                break
        if right is None:
            right = box[1]
        for k in range(left - 1, -1, -1):
            if self.cb[k] != ' ':
                self.inner_left = k
                break
        self.print_columns(self.out_col, left - 1)
        double = self.cb[right] == 'dv'
        bl, br, h = ('dbl', 'dbr', 'dh') if double else ('bl', 'br', 'h')
        self.emit(self.bc[bl])
        self.out_col += 1
        for k in range(left + 1, right):
            if k == left + 2 and self.o.show_braces:
                self.emit(ord('}'))
            else:
                self.emit(self.bc[h])
            self.out_col += 1
        self.emit(self.bc[br])
        self.out_col += 1
        if not self.o.quick:
            self.print_columns(self.out_col, self.right_edge)
        self.line_end_text()
        self.out_col = -1
        self.cb[left] = ' '
        self.cb[right] = ' '
        if right == self.right_edge:
            self.right_edge = 0
        skipped = self.skip_blank_rest()
        if self.o.number:
            self.number(self.recs[self.ridx].line)
        if not skipped:
            self.print_columns(0, start)


def printout(opts, reader, channel):
    BoxPrintout(opts, reader, channel).run()


if __name__ == '__main__':
    main(printout)
