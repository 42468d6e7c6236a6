#!/usr/bin/env python3
"""Prints the two tables of src/platform/characters.cpp: the code points that
take no column and those that take two, as wcwidth counts them, from the
Unicode character database that comes with Python (unicodedata)."""
import sys
import unicodedata


def ranges(takes):
    found, start = [], None
    for cp in range(0x80, 0x110000):
        if takes(cp) and start is None:
            start = cp
        if not takes(cp) and start is not None:
            found.append((start, cp - 1))
            start = None
    if start is not None:
        found.append((start, 0x10FFFF))
    return found


def zero_width(cp):
    if 0xD800 <= cp <= 0xDFFF or cp == 0xAD:
        return False
    if unicodedata.category(chr(cp)) in ('Mn', 'Me', 'Cf'):
        return True
    # The vowels and final consonants of Hangul syllables, and the zero width space.
    return 0x1160 <= cp <= 0x11FF or 0xD7B0 <= cp <= 0xD7FF or cp == 0x200B


def double_width(cp):
    if zero_width(cp):
        return False
    if 0x20000 <= cp <= 0x2FFFD or 0x30000 <= cp <= 0x3FFFD:
        return True
    return unicodedata.east_asian_width(chr(cp)) in ('W', 'F')


def main():
    print(f"// Unicode {unicodedata.unidata_version}", file=sys.stderr)
    for name, takes in (('kZeroWidth', zero_width), ('kDoubleWidth', double_width)):
        print(f"constexpr CodeRange {name}[] = {{")
        line = "   "
        for first, last in ranges(takes):
            item = f" {{0x{first:X}, 0x{last:X}}},"
            if len(line) + len(item) > 96:
                print(line)
                line = "   "
            line += item
        print(line)
        print("};")


if __name__ == '__main__':
    main()
