#!/usr/bin/env python3
"""A model of the plain printout, the identifier scanner, the identifier
index and the call tree, written apart from the program's own code, to
check it on real C code.

Usage: xref_model.py [options] files...
The options are the program's own (/S /F /A /X /NORMAL /SIDE /PRINT /NUMBER
/TREE /TREEM /INDEX /INDEXC /Pw n /T n[,m] /PAGE [n]); EXCLIST is read from
the environment.  The model writes to its standard output the bytes that the
program sends to its output (the screen, or kav.txt with /F).  After the
side-bar printout only the tree and the index are written.

With --box-feed it does not read the sources at all: each file argument is
then a JSON file holding the characters that the box printout hands to the
scanner, as a list of [line number, text] pairs (see box_feed.py), and only
the tree and the index are written.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import branches_model  # noqa: E402

# --- character classes: the ASCII C classes, nothing above 0x7F ------------

def is_letter(c):
    return (65 <= c <= 90) or (97 <= c <= 122)


def is_digit(c):
    return 48 <= c <= 57


def is_space(c):
    return c in (32, 9, 10, 11, 12, 13)


IBM_SET = bytes([0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3,
                 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xC3])
ASCII_SET = b"++++-|++++=:|"
BOTTOM_LEFT, HORIZONTAL, VERTICAL, JUNCTION = 2, 4, 5, 12

KEYWORDS = ("if,defined,static,char,endif,long,undef,case,default,double,float,"
            "short,typedef,void,auto,cdecl,const,define,do,elif,enum,for,ifdef,"
            "include,register,sizeof,struct,union,line,volatile,break,continue,"
            "else,extern,goto,ifndef,int,return,switch,unsigned,while,")

# The words of C99, C11, C23 and GCC that are keywords as well.
NEWER_KEYWORDS = ("inline,restrict,_Bool,_Complex,_Imaginary,_Alignas,_Alignof,"
                  "_Atomic,_Generic,_Noreturn,_Static_assert,_Thread_local,alignas,"
                  "alignof,bool,constexpr,false,nullptr,static_assert,thread_local,"
                  "true,typeof,typeof_unqual,_BitInt,_Decimal32,_Decimal64,"
                  "_Decimal128,__attribute__,__attribute,__typeof__,__typeof,__asm__,"
                  "__asm,asm,__extension__,__inline__,__inline,__restrict__,"
                  "__restrict,__volatile__,__volatile,__alignof__,")

# Keywords followed by a parenthesised list that is no code: its names are
# recorded but define and call nothing, and the text after it goes on as if
# the word and the list were not there.
LIST_WORDS = {b"__attribute__", b"__attribute", b"__asm__", b"__asm", b"asm",
              b"_Alignas", b"alignas", b"_Atomic", b"typeof", b"typeof_unqual",
              b"__typeof__", b"__typeof", b"_BitInt"}
# Of them, those that may follow a declarator's ')': a name after a ')'
# begins an old-style body unless it is one of these.
DECLARATOR_WORDS = {b"__attribute__", b"__attribute", b"__asm__", b"__asm", b"asm"}

KEYWORD_KIND = 5
LIST_KIND = 6     # a keyword of LIST_WORDS, in the table


class Options:
    def __init__(self):
        self.screen = False
        self.file = False
        self.ascii = False
        self.extra_lines = False
        self.print_normal = False
        self.print_boxes = False
        self.print_side_bar = False
        self.form_feeds = False
        self.page_length = 0
        self.number_lines = False
        self.make_tree = False
        self.tree_modules = False
        self.make_index = False
        self.tree_before_index = True
        self.line_width = 79
        self.input_tab = 8
        self.output_tab = 0
        self.files = []


def parse_args(argv):
    o = Options()
    i = 0
    while i < len(argv):
        w = argv[i]
        if not w.startswith("/"):
            break
        u = w.upper()
        if u == "/S":
            o.screen = True
        elif u == "/F":
            o.file = True
        elif u == "/A":
            o.ascii = True
        elif u == "/X":
            o.extra_lines = not o.extra_lines
        elif u in ("/PAGE", "/PAUSE"):
            if u == "/PAGE":
                o.form_feeds = True
            if i + 1 < len(argv) and argv[i + 1].isdigit():
                o.page_length = int(argv[i + 1])
                i += 1
        elif u in ("/Q", "/{"):
            pass    # shapes the boxes only
        elif u == "/SIDE":
            o.print_side_bar = True
        elif u == "/PRINT":
            o.print_boxes = True
        elif u == "/NORMAL":
            o.print_normal = True
        elif u == "/NUMBER":
            o.number_lines = True
        elif u in ("/TREE", "/TREEM"):
            o.make_tree = True
            if u.endswith("M"):
                o.tree_modules = True
        elif u in ("/INDEX", "/INDEXC"):
            o.make_index = True
            o.number_lines = True
            if not o.make_tree:
                o.tree_before_index = False
        elif u.startswith("/PW"):
            n = int(w[3:]) if len(w) > 3 else int(argv[i + 1])
            if len(w) == 3:
                i += 1
            o.line_width = 79 if n - 1 >= 200 else n - 1
        elif u.startswith("/T") and len(u) > 2 and is_digit(ord(u[2])):
            parts = w[2:].split(",")
            o.input_tab = int(parts[0]) or 8
            if len(parts) > 1:
                o.output_tab = int(parts[1])
        else:
            raise SystemExit("model: option not modelled: " + w)
        i += 1
    o.files = argv[i:]
    if o.page_length == 0:
        o.page_length = 22 if o.screen else 60
    if o.number_lines:
        o.line_width -= 5
    if o.output_tab <= 0:
        o.output_tab = 999
    return o


# --- the output channel ------------------------------------------------------

class Channel:
    def __init__(self, opts):
        self.out = bytearray()
        self.column = 0
        self.pending = 0
        self.tab = opts.output_tab
        self.font = False
        self.page_line = 0
        self.page_length = opts.page_length
        self.form_feeds = opts.form_feeds
        self.box = ASCII_SET if opts.ascii else IBM_SET
        italics = not opts.screen and not opts.ascii
        self.font_on_codes = b"\x1b4" if italics else b""
        self.font_off_codes = b"\x1b5" if italics else b""

    def char(self, c):
        self.column += 1
        if c == 32:
            self.pending += 1
            if self.column % self.tab != 0:
                return
            if self.pending > 1:
                self.out.append(9)
                self.pending = 0
                return
            self.pending = 0
        else:
            self.out += b" " * self.pending
            self.pending = 0
        if c == 10:
            self.column = 0
            self.page_line += 1
            if self.page_line >= self.page_length:
                self.page_line = 0
                if self.form_feeds:
                    self.out.append(12)
        self.out.append(c)

    def text(self, s):
        if isinstance(s, str):
            s = s.encode("latin-1")
        for c in s:
            self.char(c)

    def font_on(self):
        self.font = True
        self.out += self.font_on_codes

    def font_off(self):
        self.font = False
        self.out += self.font_off_codes

    def new_page(self):
        self.page_line = self.page_length

    def reset_line(self):
        self.column = 0
        self.pending = 0


# --- the symbol table and the scanner ---------------------------------------

class Usage:
    def __init__(self, kind, module):
        self.kind = kind
        self.last_function = 0
        self.last_module = module
        self.entries = []   # ("m", module) or ["r", line, definition, other_body]


class Node:
    def __init__(self, name):
        self.name = name
        self.usage = None
        self.callees = None


def name_key(name):
    under = name.startswith(b"_")
    core = name[1:] if under else name
    folded = bytes(c - 32 if 97 <= c <= 122 else c for c in core)
    return (folded, core, 0 if under else 1)


IDLE, IN_ID, OVERLONG, IN_NUMBER, AFTER_ID = range(5)


class Scanner:
    def __init__(self, exclusion_list):
        self.nodes = {}
        self.main = None
        self.function_counter = 0
        self.current_function = 0
        self.last_top_level = None
        self.prev_nonblank = 32
        self.last_recorded = None
        self.module = 0
        self.shadowed_lines = []
        self.shadowed = False
        self.prev_before_shadow = 32
        self._line = 1
        self.reset_file()
        for word in (KEYWORDS + NEWER_KEYWORDS).split(",")[:-1]:
            self.find(word.encode()).usage = KEYWORD_KIND
        for word in LIST_WORDS:
            self.find(word).usage = LIST_KIND
        for word in self.exclusion_words(exclusion_list):
            self.find(word).usage = KEYWORD_KIND

    @staticmethod
    def exclusion_words(text):
        words = []
        word = bytearray()
        for c in text:
            if c in b" ,\n":
                if not word:
                    return words
                words.append(bytes(word))
                word = bytearray()
            else:
                word.append(c)
        if word:
            words.append(bytes(word))
        return words

    # A line of a shadowed branch takes no part in the nesting; the
    # previous non-blank character comes back after the branch.
    @property
    def line(self):
        return self._line

    @line.setter
    def line(self, n):
        self._line = n
        shadowed = any(first <= n <= last for first, last in self.shadowed_lines)
        if shadowed and not self.shadowed:
            self.prev_before_shadow = self.prev_nonblank
        elif self.shadowed and not shadowed and self.state == IDLE:
            # A name or number that goes on keeps its own last character.
            self.prev_nonblank = self.prev_before_shadow
        self.shadowed = shadowed

    def reset_file(self):
        self.list_waiting = False
        self.list_depth = 0
        self.list_ended = False
        self.prev_before_list = 32
        self.prev_before_ident = 32
        self.body_waiting = False
        if self.shadowed and self.state == IDLE:
            self.prev_nonblank = self.prev_before_shadow
        self.shadowed = False
        self.state = IDLE
        self.ident = bytearray()
        self.braces = 0
        self.parens = 0
        self.in_pp = False
        self.body_started_on_line = False
        self.body_open = False
        self.candidate = None
        self.callees = []

    def find(self, name):
        node = self.nodes.get(name)
        if node is None:
            node = Node(name)
            self.nodes[name] = node
        return node

    def is_name_char(self, c):
        if is_letter(c) or c == 95:
            return True
        return is_digit(c) and self.state in (IN_ID, OVERLONG)

    def feed(self, c):
        if self.state == IN_ID:
            if self.is_name_char(c):
                self.ident.append(c)
                if len(self.ident) >= 40:
                    self.state = OVERLONG
            else:
                self.state = AFTER_ID
                self.after_identifier(c)
        elif self.state == OVERLONG:
            if not self.is_name_char(c):
                self.state = AFTER_ID
                self.after_identifier(c)
        elif self.state == IN_NUMBER:
            if not (is_letter(c) or is_digit(c)):
                self.state = IDLE
                self.track_nesting(c)
        elif self.state == IDLE:
            self.idle(c)
        else:
            self.after_identifier(c)
        self.detect_body(c)
        c = self.preprocessor_line(c)
        if not is_space(c):
            self.prev_nonblank = c
        if self.list_ended:
            self.list_ended = False
            self.prev_nonblank = self.prev_before_list

    def idle(self, c):
        if is_digit(c):
            self.state = IN_NUMBER
        elif self.is_name_char(c):
            self.state = IN_ID
            self.ident = bytearray([c])
            self.prev_before_ident = self.prev_nonblank
        else:
            self.track_nesting(c)

    def after_identifier(self, c):
        if is_space(c) and not self.in_pp:
            return
        if self.body_waiting:
            self.body_waiting = False
            if bytes(self.ident) not in DECLARATOR_WORDS:
                self.begin_body()
        if self.in_pp and self.last_recorded is not None \
                and self.last_recorded.name == b"include":
            pass
        else:
            self.record_reference(c == 40, c == 40 or (self.in_pp and c in (32, 9)))
        self.state = IDLE
        self.idle(c)

    def detect_body(self, c):
        if self.shadowed or self.list_depth > 0 or self.list_ended:
            return
        if self.parens != 0 or self.prev_nonblank != 41:
            return
        if self.braces != (1 if c == 123 else 0):
            return
        if is_space(c):
            return
        if c in (59, 44) and not self.in_pp:
            if self.candidate is not None and not self.body_open:
                self.candidate = None
            return
        if self.body_started_on_line:
            return
        if self.state == IN_ID:
            # Known when the name is complete: it may be an attribute.
            self.body_waiting = True
            return
        self.begin_body()

    def begin_body(self):
        self.function_counter += 1
        self.current_function = self.function_counter
        if self.in_pp:
            self.body_started_on_line = True
        if self.last_top_level is not None:
            node, index = self.last_top_level
            node.usage.entries[index][2] = True
        self.body_open = True

    def preprocessor_line(self, c):
        if c == 10 and self.in_pp and self.prev_nonblank != 92:
            self.in_pp = False
            self.list_waiting = False
            self.last_recorded = None
            self.body_started_on_line = False
            if self.braces == 0:
                if self.callees:
                    self.close_function_body()
                else:
                    self.current_function = 0
                    self.candidate = None
            return 35
        if c == 35:
            self.in_pp = True
        return c

    def track_nesting(self, c):
        if self.list_waiting or self.list_depth > 0:
            if c == 40:
                self.list_depth += 1
                self.list_waiting = False
            elif c == 41 and self.list_depth > 0:
                self.list_depth -= 1
                self.list_ended = self.list_depth == 0
            elif self.list_waiting and not is_space(c):
                self.list_waiting = False
        if self.in_pp or self.shadowed:
            return
        if c == 123:
            self.braces += 1
        elif c == 125:
            if self.braces > 0:
                self.braces -= 1
                if self.braces == 0:
                    self.parens = 0
                    self.close_function_body()
        elif c == 40:
            self.parens += 1
        elif c == 41:
            if self.parens > 0:
                self.parens -= 1

    def close_function_body(self):
        self.current_function = 0
        self.body_open = False
        if self.candidate is not None:
            self.candidate.callees = list(self.callees) or None
            self.callees = []
            self.candidate = None

    def record_reference(self, call, list_may_follow):
        node = self.find(bytes(self.ident))
        self.last_recorded = node
        if node.usage == LIST_KIND:
            if list_may_follow and self.list_depth == 0:
                self.list_waiting = True
                self.prev_before_list = self.prev_before_ident
            return
        if self.list_depth == 0:
            self.list_waiting = False
        if node.usage == KEYWORD_KIND:
            return
        in_list = self.list_depth > 0 or self.list_ended
        if in_list:
            call = False
        counts = not in_list and not self.shadowed
        u = node.usage
        if u is None:
            u = Usage(0 if call else 4, self.module)
            node.usage = u
            u.entries.append(("m", self.module))
            other = False
            if node.name == b"main" and self.main is None:
                self.main = node
        else:
            other = u.last_function != self.current_function
            if self.module != u.last_module:
                u.last_module = self.module
                u.entries.append(("m", self.module))
        u.entries.append(["r", self.line, False, other])
        if counts and self.current_function == 0 and self.parens == 0:
            self.last_top_level = (node, len(u.entries) - 1)
        if counts and u.kind in (0, 1, 2) and (u.last_function != self.current_function
                                               or self.current_function == 0):
            if self.current_function == 0:
                self.candidate = node
            else:
                if u.kind < 2:
                    u.kind += 1
                self.callees.append(node)
        u.last_function = self.current_function

    def in_order(self):
        return sorted(self.nodes.values(), key=lambda n: name_key(n.name))


# --- the plain printout and the scan-only pass ------------------------------

def line_number_field(out, n, separator):
    if n == 0:
        digits = b"    "
    else:
        digits = b"%4d" % (n % 10000)
        if n >= 10000:
            digits = digits.replace(b" ", b"0")
    out.text(digits + bytes([separator]))


def normal_printout(data, opts, out, scanner):
    printing = opts.print_normal
    separator = out.box[VERTICAL]
    scanner.line = 1
    column = 0
    lex = 32
    prev = 32
    escape = False
    if printing and opts.number_lines:
        line_number_field(out, 1, separator)

    def line_end():
        nonlocal column
        if opts.extra_lines:
            if opts.number_lines:
                line_number_field(out, 0, separator)
            out.text(b"\n")
        column = 0
        if opts.number_lines:
            line_number_field(out, scanner.line, separator)

    def emit_counted(c):
        nonlocal column
        out.char(c)
        column += 1
        if c == 10:
            scanner.line += 1
            line_end()
        elif column >= opts.line_width:
            out.char(10)
            line_end()

    i = 0
    n = len(data)
    while i < n:
        c = data[i]
        i += 1
        tab = False
        if escape:
            escape = False
        elif c == 9:
            tab = True
            if printing:
                while True:
                    out.char(32)
                    column += 1
                    if column % opts.input_tab == 0:
                        break
        elif c == 10:
            if lex == 47:
                lex = 32
                if printing:
                    out.font_off()
        elif c in (34, 39):
            if lex == 32:
                lex = c
            elif lex == c:
                lex = 32
        elif c == 47:
            if prev == 42 and lex == 42:
                lex = 32
                if printing:
                    out.char(47)
                    column += 1
                    out.font_off()
                    if column >= opts.line_width:
                        out.char(10)
                        line_end()
                continue
            following = data[i] if i < n else -1
            if following in (47, 42) and lex == 32:
                lex = following
                if printing:
                    out.font_on()
        elif c == 92:
            escape = True
        if not tab:
            if printing:
                emit_counted(c)
            elif c == 10:
                scanner.line += 1
        if lex == 32:
            scanner.feed(c)
        prev = c
    if out.font:
        out.font_off()


def sidebar_feed(data, opts, scanner):
    """What the side-bar printout hands to the scanner: the characters as
    read, the slash that ends a block comment and tabs included; an escaped
    line end still ends a line comment."""
    scanner.line = 1
    lex = 32
    prev = 32
    escape = False
    n = len(data)
    for i, c in enumerate(data):
        if escape:
            escape = False
            if c == 10 and lex == 47:
                lex = 32
        elif c in (34, 39):
            if lex == 32:
                lex = c
            elif lex == c:
                lex = 32
        elif c == 47 and prev == 42 and lex == 42:
            lex = 32
        elif c == 47:
            following = data[i + 1] if i + 1 < n else -1
            if following in (47, 42) and lex == 32:
                lex = following
        elif c == 92:
            escape = True
        elif c == 10 and lex == 47:
            lex = 32
        if c == 10:
            scanner.line += 1
        if lex == 32:
            scanner.feed(c)
        prev = c


# --- the index ---------------------------------------------------------------

def module_name(files, m):
    name = files[m].encode("latin-1")
    return name, b"" if b"." in name else b".c"


def print_index(scanner, opts, out, modules):
    out.new_page()
    out.text(b"\n\n\n")
    nodes = scanner.in_order()
    for n in nodes:
        if isinstance(n.usage, Usage) and n.usage.kind <= 2:
            index_entry(n, True, opts, out, modules)
    out.text(b"\n")
    for n in nodes:
        if isinstance(n.usage, Usage) and n.usage.kind == 4:
            index_entry(n, False, opts, out, modules)
    out.text(b"\n\n\n")


def index_entry(node, function, opts, out, modules):
    out.text(node.name)
    if function:
        out.text(b"():    " if len(node.name) <= 4 else b"():")
    else:
        out.text(b":      " if len(node.name) <= 6 else b":")
    while True:
        out.char(32)
        if out.column % 8 == 0:
            break
    entries = node.usage.entries
    for k, e in enumerate(entries):
        if e[0] == "m":
            if len(modules) == 1:
                continue
            name, ext = module_name(modules, e[1])
            text = b"in " + name[-30:] + ext + b": "
            wrap(out, text, opts)
            out.font_on()
            out.text(text)
            out.font_off()
            continue
        if e[3]:
            out.char(32)
        text = (b"{%d}" if e[2] else b"%d") % e[1]
        wrap(out, text, opts)
        out.text(text)
        if k == len(entries) - 1:
            break
        out.text(b";  " if entries[k + 1][0] == "m" else b",")
    out.text(b"\n")
    if opts.extra_lines:
        out.text(b"\n")


def wrap(out, text, opts):
    if out.column + len(text) >= opts.line_width:
        out.text(b"\n        ")


# --- the call tree -----------------------------------------------------------

class Tree:
    def __init__(self, scanner, opts, out, modules):
        self.scanner = scanner
        self.opts = opts
        self.out = out
        self.modules = modules
        box = out.box
        self.branch = bytes([32, box[JUNCTION], box[HORIZONTAL], box[HORIZONTAL]])
        self.last = bytes([32, box[BOTTOM_LEFT], box[HORIZONTAL], box[HORIZONTAL]])
        self.cont = bytes([32, box[VERTICAL], 32, 32])
        self.blank = b"    "
        self.prefix = []
        self.stack = []
        self.root = None

    def print(self):
        self.out.new_page()
        self.out.text(b"\n\n\n")
        if self.scanner.main is not None:
            self.stack.append(self.scanner.main)
            self.draw_stacked()
        nodes = self.scanner.in_order()
        for n in nodes:
            if isinstance(n.usage, Usage) and n.usage.kind == 0:
                self.stack.append(n)
                self.draw_stacked()
        for n in nodes:
            if isinstance(n.usage, Usage) and n.usage.kind in (1, 2):
                self.stack.append(n)
                self.draw_stacked()

    def draw_stacked(self):
        while self.stack:
            n = self.stack.pop()
            self.prefix = []
            if n.usage.kind != -1:
                self.draw(n, 0)
            self.out.text(b"\n\n")

    def draw(self, n, d):
        out = self.out
        box = out.box
        out.char(10)
        if self.opts.extra_lines:
            line = b"".join(self.prefix)
            line = line.replace(bytes([box[JUNCTION]]), bytes([box[VERTICAL]]))
            line = line.replace(bytes([box[BOTTOM_LEFT]]), bytes([box[VERTICAL]]))
            line = line.replace(bytes([box[HORIZONTAL]]), b" ")
            out.text(line + b"\n")
        out.text(b"".join(self.prefix))
        u = n.usage
        if d == 0:
            self.root = n
            if not n.callees:
                out.text(n.name)
                out.font_on()
                out.text(b"   /* uncalled */")
                out.font_off()
                u.kind = -1
                return
            out.text(n.name)
        elif n is self.root:
            out.text(b"(" + n.name + b")")
        else:
            out.text(n.name)
        if self.opts.tree_modules:
            self.module_note(u)
        if not n.callees:
            u.kind = -1
            return
        if u.kind == -1 or (u.kind == 3 and d > 0):
            return
        if d > 0 and u.kind == 2:
            self.stack.append(n)
            u.kind = 3
            return
        u.kind = -1
        if d == 0:
            self.prefix = [self.branch]
        else:
            own = self.prefix[d - 1]
            self.prefix[d - 1] = self.blank if own == self.last else self.cont
            self.prefix = self.prefix[:d] + [self.branch]
        for k, callee in enumerate(n.callees):
            if k == len(n.callees) - 1:
                self.prefix[d] = self.last
            self.draw(callee, d + 1)
        if d == 0:
            self.prefix = []
        else:
            self.prefix = self.prefix[:d - 1] + [self.branch]

    def module_note(self, u):
        module = 0
        found = False
        for e in u.entries:
            if e[0] == "m":
                module = e[1]
            elif e[2]:
                found = True
                break
        if found and module != 0:
            name, ext = module_name(self.modules, module)
            self.out.font_on()
            self.out.text(b" (in " + name + ext + b")")
            self.out.font_off()


# --- the run -----------------------------------------------------------------

def read_source(path):
    with open(path, "rb") as f:
        return f.read().replace(b"\r\n", b"\n")


def title(out, name, opts):
    out.char(10)
    n = (opts.line_width - len(name)) // 2 if len(name) < opts.line_width else 0
    horizontal = out.box[HORIZONTAL]
    out.text(bytes([horizontal]) * n + name + bytes([horizontal]) * max(n - 1, 0)
             + b"\n\n\n")


def with_extension(name):
    """The default extension is added, unless the name without one is a
    file and none with the extension stands beside it."""
    if "." in os.path.basename(name):
        return name
    if os.path.isfile(name) and not os.path.exists(name + ".c"):
        return name
    return name + ".c"


def main(argv):
    box_feed = False
    if argv and argv[0] == "--box-feed":
        box_feed = True
        argv = argv[1:]
    opts = parse_args(argv)
    out = Channel(opts)
    scanner = Scanner(os.environ.get("EXCLIST", "").encode("latin-1"))
    modules = [with_extension(f) for f in opts.files]
    if box_feed:
        modules = [with_extension(f)
                   for f in os.environ["XREF_MODEL_MODULES"].split("\n")]
    for m, name in enumerate(modules):
        scanner.module = m
        # The side-bar printout runs without the per-file reset.
        if not opts.print_side_bar or opts.print_boxes:
            scanner.reset_file()
        if box_feed:
            try:
                scanner.shadowed_lines = branches_model.shadowed_ranges(read_source(name))
            except OSError:
                scanner.shadowed_lines = []
            with open(opts.files[m]) as f:
                pieces = json.load(f)
            for line, text in pieces:
                scanner.line = line
                for c in text.encode("latin-1"):
                    scanner.feed(c)
            continue
        try:
            data = read_source(name)
        except OSError:
            continue
        scanner.shadowed_lines = branches_model.shadowed_ranges(data)
        if opts.print_side_bar and not opts.print_boxes:
            sidebar_feed(data, opts, scanner)
            continue
        # Blanks still held from the file before go out with the title's
        # first line end; the count is cleared only after the title.
        title(out, name.encode("latin-1"), opts)
        out.reset_line()
        normal_printout(data, opts, out, scanner)
    if box_feed or opts.print_side_bar:
        # Only the tree and the index are modelled after these printouts.
        out = Channel(opts)
    if out.font:
        out.font_off()
    order = ["tree", "index"] if opts.tree_before_index else ["index", "tree"]
    for what in order:
        if what == "tree" and opts.make_tree:
            Tree(scanner, opts, out, modules).print()
        if what == "index" and opts.make_index:
            print_index(scanner, opts, out, modules)
    sys.stdout.buffer.write(bytes(out.out))


if __name__ == "__main__":
    main(sys.argv[1:])
