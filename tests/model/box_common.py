"""Pieces shared by the box and side-bar models: options, the reader with
its push-back store, the output channel as seen on the screen, line numbers
and the file title."""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import branches_model  # noqa: E402

EOF = -1
LIT_OPEN = 0x102   # a '{' kept as text (out of band, never a source byte)
LIT_CLOSE = 0x103  # a '}' kept as text

IBM = {
    'tl': 0xDA, 'tr': 0xBF, 'bl': 0xC0, 'br': 0xD9, 'h': 0xC4, 'v': 0xB3,
    'dtl': 0xC9, 'dtr': 0xBB, 'dbl': 0xC8, 'dbr': 0xBC, 'dh': 0xCD, 'dv': 0xBA,
    'j': 0xC3,
}
ASCII = {
    'tl': ord('+'), 'tr': ord('+'), 'bl': ord('+'), 'br': ord('+'),
    'h': ord('-'), 'v': ord('|'),
    'dtl': ord('+'), 'dtr': ord('+'), 'dbl': ord('+'), 'dbr': ord('+'),
    'dh': ord('='), 'dv': ord(':'), 'j': ord('|'),
}

WHITE = {9, 10, 11, 12, 13, 32}


class Options:
    def __init__(self, argv):
        self.ascii = False
        self.quick = False
        self.show_braces = True
        self.number = False
        self.extra = False
        self.width = 79
        self.tab = 8
        self.side = False
        self.literal = set()
        rest = []
        for a in argv:
            u = a.upper()
            if u == '/A':
                self.ascii = True
            elif u == '/Q':
                self.quick = True
            elif u == '/{':
                self.show_braces = not self.show_braces
            elif u == '/NUMBER':
                self.number = True
            elif u == '/X':
                self.extra = not self.extra
            elif re.fullmatch(r'/PW\d+', u):
                n = int(a[3:])
                self.width = n - 1 if n - 1 < 200 else 79
            elif re.fullmatch(r'/T\d+', u):
                n = int(a[2:])
                self.tab = n if n != 0 else 8
            elif u == '/SIDE':
                self.side = True
            elif a.startswith('--literal='):
                self.literal.add(a.split('=', 1)[1])
            else:
                rest.append(a)
        if self.number:
            self.width -= 5
        self.chars = ASCII if self.ascii else IBM
        self.files = rest


class Reader:
    """The source as bytes (a CR right before an LF dropped) and the
    last-in first-out store of characters read ahead."""

    def __init__(self, data):
        data = data.replace(b'\r\n', b'\n')
        self.data = data
        self.pos = 0
        self.store = []
        self.reported_end = False
        # The lines of branches whose braces are text.
        self.shadowed = set()
        for first, last in branches_model.shadowed_ranges(data):
            self.shadowed.update(range(first, last + 1))

    def read(self):
        if self.store:
            return self.store.pop()
        if self.pos >= len(self.data):
            self.reported_end = True
            return EOF
        c = self.data[self.pos]
        self.pos += 1
        return c

    def push(self, c):
        if c != EOF:
            self.store.append(c)
        return c

    def peek(self):
        return self.push(self.read())


class Channel:
    """The output channel on the screen: tab stops of 999, which write no
    tabs at all (blanks are only held until the next other character), and
    no pages."""

    def __init__(self):
        self.out = bytearray()
        self.pending = 0

    def emit(self, c):
        if c == 32:
            self.pending += 1
            return
        self.out.extend(b' ' * self.pending)
        self.pending = 0
        self.out.append(c)

    def text(self, s):
        for c in s:
            self.emit(c)

    def flush(self):
        self.out.extend(b' ' * self.pending)
        self.pending = 0


def line_number_field(n, sep):
    if n == 0:
        digits = '    '
    else:
        digits = '%4d' % (n % 10000)
        if n >= 10000:
            digits = digits.replace(' ', '0')
    return digits.encode('latin-1') + bytes([sep])


def title(ch, opts, name):
    ch.emit(10)
    nb = name.encode('latin-1', 'replace') if isinstance(name, str) else name
    n = (opts.width - len(nb)) // 2 if len(nb) < opts.width else 0
    for _ in range(n):
        ch.emit(opts.chars['h'])
    ch.text(nb)
    for _ in range(n - 1):
        ch.emit(opts.chars['h'])
    ch.text(b'\n\n\n')


def main(printout):
    opts = Options(sys.argv[1:])
    out = bytearray()
    for f in opts.files:
        with open(f, 'rb') as fh:
            data = fh.read()
        ch = Channel()
        title(ch, opts, f)
        printout(opts, Reader(data), ch)
        ch.flush()
        out.extend(ch.out)
    sys.stdout.buffer.write(bytes(out))
