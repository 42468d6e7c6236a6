#!/usr/bin/env python3
"""A copy of corpus files with characters of several bytes put into their text.

    bench/utf8_corpus.py DEST [--corpus DIR] [--sample N] [--seed S]

The real corpus is nearly all ASCII, so under a UTF-8 locale it shows only
the program's own characters converted. This copies N of its C files (spread
evenly) into DEST, keeping their folders, and puts characters into about one
line in four: letters of two bytes, East Asian characters of two columns,
combining marks, characters of four bytes, and bytes that make no
character (a lone lead byte, a stray continuation byte, a code page 437
pair that happens to be valid UTF-8). They go into comments, strings, the
blanks of the indentation, just before a tab, and at places where a line
reaches the line width, where the printouts must never break a character.
The same seed makes the same files, so two builds can be compared on them:

    bench/utf8_corpus.py /tmp/utf8-corpus --sample 200
    bench/compare_builds.sh OLD NEW --corpus /tmp/utf8-corpus --locale C.UTF-8
"""

import argparse
import os
import random

from charset import corpus_files

PIECES = [
    "é", "ö", "ß", "Ωμ",                     # two bytes, one column each
    "中文", "日本語", "한",                   # three bytes, two columns each
    "e\u0301", "a\u0308\u0323",              # combining marks: no column
    "€", "“quoted”", "…",                    # three bytes, one column
    "😀", "𝔘",                               # four bytes (two columns, one)
    "\u200b",                                # a zero width space
]
BROKEN = [b"\xff", b"\xc3", b"\x80", b"\xe2\x82", b"\xcd\xbb", b"\xc4\xbf", b"\xf0\x9f\x98"]


def piece(rng):
    if rng.random() < 0.15:
        return rng.choice(BROKEN)
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 3))).encode()


def mutate_line(line, rng):
    body = line.rstrip(b"\n")
    end = line[len(body):]
    where = rng.random()
    if where < 0.25 and b"/*" in body:
        at = body.index(b"/*") + 2
    elif where < 0.45 and b'"' in body:
        at = body.index(b'"') + 1
    elif where < 0.55 and b"\t" in body:
        at = body.index(b"\t")
    elif where < 0.65:
        at = len(body) - len(body.lstrip(b" \t"))
    elif where < 0.80 and len(body) > 70:
        at = rng.randint(70, min(len(body), 84))
    else:
        at = rng.randint(0, len(body))
    return body[:at] + piece(rng) + body[at:] + end


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dest")
    parser.add_argument("--corpus", default=os.environ.get("TARVELON_CORPUS", "/var/tmp/tarvelon-corpus"))
    parser.add_argument("--sample", type=int, default=200)
    parser.add_argument("--seed", type=int, default=17)
    args = parser.parse_args()
    for name in corpus_files(args.corpus, args.sample):
        rng = random.Random(f"{args.seed}:{name}")
        with open(os.path.join(args.corpus, name), "rb") as f:
            lines = f.readlines()
        out = [mutate_line(l, rng) if rng.random() < 0.25 else l for l in lines]
        path = os.path.join(args.dest, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.writelines(out)


if __name__ == "__main__":
    main()
