#!/usr/bin/env python3
"""Measures Tarvelon and its peers side by side and prints the table.

Called by bench/run.sh, which builds the program, installs the peers and sets
up the corpus. Every figure is the median of several runs: wall time, CPU time
(user + system), peak resident memory, and MB/s of input. Each command runs
with its standard input from /dev/null and its output into a scratch folder,
never through a shell, so the figures are the tool's own.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def run_once(spawn, argv, cwd, stdout_path, env):
    done = subprocess.run([spawn, stdout_path] + argv, cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    wall, user, system, rss_kb, code = done.stderr.decode().split()
    return {
        "wall": float(wall),
        "cpu": float(user) + float(system),
        "rss_mb": int(rss_kb) / 1024.0,
        "code": int(code),
    }


class Bench:
    def __init__(self, args):
        self.runs = args.runs
        self.slow_runs = args.slow_runs
        self.start_runs = args.start_runs
        self.scratch = args.scratch
        self.spawn = os.path.abspath(args.spawn)
        self.results = []
        self.pending = []
        self.env = dict(os.environ)
        for name in ("EXCLIST", "OPRLIST", "TARVELON_PRINTER", "TARVELON_CHARSET"):
            self.env.pop(name, None)
        self.env["LC_ALL"] = "C"

    def measure(self, figure, tool, argv, input_bytes, cwd=None, prepare=None,
                slow=False, runs=None):
        """Queues argv to run several times; prepare(work_dir) runs untimed before each.

        The commands of one figure run in turns, one run of each after the
        other, so that a machine that speeds up or slows down meanwhile moves
        every command of the figure alike and leaves their ratios alone."""
        if self.pending and self.pending[0]["figure"] != figure:
            self.finish()
        self.pending.append({"figure": figure, "tool": tool, "argv": argv,
                             "input_bytes": input_bytes, "cwd": cwd, "prepare": prepare,
                             "runs": runs or (self.slow_runs if slow else self.runs),
                             "samples": [], "out_bytes": []})

    def finish(self):
        """Runs the queued commands of the figure in turns and records them."""
        jobs, self.pending = self.pending, []
        work = os.path.join(self.scratch, "work")
        for turn in range(max((j["runs"] for j in jobs), default=0)):
            for job in jobs:
                if turn >= job["runs"]:
                    continue
                if job["prepare"] is not None:
                    job["prepare"](work)
                out = os.path.join(self.scratch, "stdout")
                job["samples"].append(run_once(self.spawn, job["argv"],
                                               job["cwd"] or work_or_scratch(work, self.scratch),
                                               out, self.env))
                job["out_bytes"].append(os.path.getsize(out))
                os.remove(out)
        for job in jobs:
            self.record(job)

    def record(self, job):
        samples = job["samples"]
        row = {
            "figure": job["figure"],
            "tool": job["tool"],
            "wall": statistics.median(s["wall"] for s in samples),
            "cpu": statistics.median(s["cpu"] for s in samples),
            "rss_mb": statistics.median(s["rss_mb"] for s in samples),
            "codes": sorted({s["code"] for s in samples}),
            "input_mb": job["input_bytes"] / 1e6,
            "output_mb": statistics.median(job["out_bytes"]) / 1e6,
            "runs": job["runs"],
        }
        row["mb_s"] = row["input_mb"] / row["wall"] if row["wall"] > 0 else 0.0
        self.results.append(row)
        print(f"  {row['figure']:<34} {row['tool']:<26} {seconds_text(row['wall']):>8} s  "
              f"{row['rss_mb']:8.1f} MB  exit {row['codes']}", file=sys.stderr, flush=True)


def seconds_text(s):
    """Seconds with three decimals; a figure under 10 ms (a process start)
    keeps microseconds, or its commands would all read alike."""
    return f"{s:.3f}" if s >= 0.01 else f"{s:.5f}"


def work_or_scratch(work, scratch):
    return work if os.path.isdir(work) else scratch


def copy_tree_preparer(corpus):
    """A fresh copy of the corpus for the tools that rewrite files in place."""
    def prepare(work):
        if os.path.isdir(work):
            shutil.rmtree(work)
        shutil.copytree(corpus, work)
    return prepare


def no_work_dir(work):
    if os.path.isdir(work):
        shutil.rmtree(work)


def total_bytes(root, names):
    return sum(os.path.getsize(os.path.join(root, n)) for n in names)


def corpus_figures(b, tarvelon, corpus, files, have):
    size = total_bytes(corpus, files)
    fresh = copy_tree_preparer(corpus)

    def at_corpus(work):
        no_work_dir(work)

    fig = "reformat, many files"
    b.measure(fig, "tarvelon /S /FORMAT", [tarvelon, "/S", "/FORMAT"] + files, size,
              cwd=corpus, prepare=at_corpus)
    # The check a CI job runs: every file laid out in memory and compared
    # with its bytes, nothing written (exit 1: the corpus is not laid out).
    b.measure(fig, "tarvelon /FORMAT --check", [tarvelon, "/FORMAT", "--check"] + files, size,
              cwd=corpus, prepare=at_corpus)
    if have("indent"):
        b.measure(fig, "indent (in place)", ["indent"] + files, size, prepare=fresh)
    if have("astyle"):
        b.measure(fig, "astyle (in place)", ["astyle", "-n", "-q"] + files, size,
                  prepare=fresh)

    for fig, options in (("box printout, many files", ["/PRINT"]),
                         ("side-bar printout, many files", ["/SIDE"]),
                         ("numbered normal printout, many files", ["/NORMAL", "/NUMBER"])):
        b.measure(fig, "tarvelon /S " + " ".join(options),
                  [tarvelon, "/S"] + options + files, size, cwd=corpus, prepare=at_corpus)
        if have("enscript"):
            b.measure(fig, "enscript", ["enscript", "-q", "-p", "-"] + files, size,
                      cwd=corpus, prepare=at_corpus)
        b.measure(fig, "cat -n", ["cat", "-n"] + files, size, cwd=corpus, prepare=at_corpus)

    # The box printout as PDF pages, against the same printout as text.
    fig = "box printout as PDF, many files"
    b.measure(fig, "tarvelon /S /PRINT", [tarvelon, "/S", "/PRINT"] + files, size,
              cwd=corpus, prepare=at_corpus)
    b.measure(fig, "tarvelon --pdf /S /PRINT", [tarvelon, "--pdf", "/S", "/PRINT"] + files, size,
              cwd=corpus, prepare=at_corpus, slow=True)

    fig = "tree and index, whole corpus"
    b.measure(fig, "tarvelon /S /TREE /INDEX", [tarvelon, "/S", "/TREE", "/INDEX"] + files,
              size, cwd=corpus, prepare=at_corpus, slow=True)
    if have("cflow"):
        b.measure(fig, "cflow --all --brief", ["cflow", "--all", "--brief"] + files, size,
                  cwd=corpus, prepare=at_corpus, slow=True)

    # The call graph in the tree's place, set against the tree it stands for.
    fig = "call tree and call graph, whole corpus"
    b.measure(fig, "tarvelon /S /TREE", [tarvelon, "/S", "/TREE"] + files, size,
              cwd=corpus, prepare=at_corpus, slow=True)
    b.measure(fig, "tarvelon /S --graph=json", [tarvelon, "/S", "--graph=json"] + files, size,
              cwd=corpus, prepare=at_corpus, slow=True)
    b.measure(fig, "tarvelon /S --graph=dot", [tarvelon, "/S", "--graph=dot"] + files, size,
              cwd=corpus, prepare=at_corpus, slow=True)


def big_file_figures(b, tarvelon, big, have):
    for name, label in (("thousand.c", "1,000 lines"), ("largest.c", "corpus's largest file"),
                        ("hundred.c", "100,000 lines"), ("million.c", "1,000,000 lines")):
        path = os.path.join(big, name)
        size = os.path.getsize(path)
        fig = "one file: " + label
        slow = name == "million.c"
        for options in (["/PRINT"], ["/SIDE"], ["/NORMAL", "/NUMBER"], ["/FORMAT"],
                        ["/TREE", "/INDEX"]):
            b.measure(fig, "tarvelon /S " + " ".join(options),
                      [tarvelon, "/S"] + options + [name], size, cwd=big,
                      prepare=no_work_dir, slow=slow)
        # The tenth of the generated file is there for the growth of
        # Tarvelon's own cost; the peers are measured on the other sizes.
        if name == "hundred.c":
            continue
        if name != "million.c" or not b.skip_slow_peers:
            if have("indent"):
                b.measure(fig, "indent -st", ["indent", "-st", name], size, cwd=big,
                          prepare=no_work_dir, slow=slow)
            if have("astyle"):
                b.measure(fig, "astyle (stdout)", ["sh", "-c", 'exec astyle < "$0"', name],
                          size, cwd=big, prepare=no_work_dir, slow=slow)
            if have("enscript"):
                b.measure(fig, "enscript", ["enscript", "-q", "-p", "-", name], size,
                          cwd=big, prepare=no_work_dir, slow=slow)
        b.measure(fig, "cat -n", ["cat", "-n", name], size, cwd=big, prepare=no_work_dir,
                  slow=slow)


START_FIGURE = "process start: a run on an empty file"


def start_figures(b, tarvelon, have):
    """What a run costs before it reads a byte: loading the program, its
    start-up and its exit, on a file of no bytes. Each run takes about a
    millisecond, so the figure takes many of them."""
    folder = os.path.join(b.scratch, "start")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "empty.c"), "wb").close()
    for options in (["/FORMAT"], ["/PRINT"]):
        b.measure(START_FIGURE, "tarvelon /S " + " ".join(options),
                  [tarvelon, "/S"] + options + ["empty.c"], 0, cwd=folder,
                  prepare=no_work_dir, runs=b.start_runs)
    if have("indent"):
        b.measure(START_FIGURE, "indent -st", ["indent", "-st", "empty.c"], 0, cwd=folder,
                  prepare=no_work_dir, runs=b.start_runs)


# Which Tarvelon command each peer is set against, per figure.
PEERS = {
    "tarvelon /S /FORMAT": ("indent", "astyle"),
    "tarvelon /FORMAT --check": ("indent", "astyle"),
    "tarvelon /S /PRINT": ("enscript", "cat -n"),
    "tarvelon /S /SIDE": ("enscript", "cat -n"),
    "tarvelon /S /NORMAL /NUMBER": ("enscript", "cat -n"),
    "tarvelon /S /TREE /INDEX": ("cflow",),
}
# Figures whose peers are set against every Tarvelon command in them.
FIGURE_PEERS = {
    START_FIGURE: ("indent",),
}


def ratio_text(row, rows):
    """Peer time / Tarvelon time (above 1: Tarvelon is faster), per peer."""
    if not row["tool"].startswith("tarvelon"):
        return ""
    parts = []
    for peer in rows:
        if peer["figure"] != row["figure"] or peer["tool"].startswith("tarvelon"):
            continue
        wanted = FIGURE_PEERS.get(row["figure"]) or PEERS.get(row["tool"], ())
        if not any(peer["tool"].startswith(w) for w in wanted):
            continue
        speed = peer["wall"] / row["wall"] if row["wall"] > 0 else float("inf")
        text = f"{speed:.2f}x {peer['tool'].split(' ')[0]}"
        if peer["tool"].startswith("cflow"):
            memory = peer["rss_mb"] / row["rss_mb"] if row["rss_mb"] > 0 else 0.0
            text += f" (memory {memory:.1f}x less)"
        parts.append(text)
    return ", ".join(parts)


def print_table(rows, out):
    print("| figure | command | wall s | CPU s | peak MB | MB/s | out MB | exit "
          "| Tarvelon's speed ratio |", file=out)
    print("|---|---|---:|---:|---:|---:|---:|---|---|", file=out)
    for row in rows:
        codes = ",".join(str(c) for c in row["codes"])
        print(f"| {row['figure']} | {row['tool']} | {seconds_text(row['wall'])} | "
              f"{seconds_text(row['cpu'])} | "
              f"{row['rss_mb']:.1f} | {row['mb_s']:.1f} | {row['output_mb']:.1f} | {codes} | {ratio_text(row, rows)} |",
              file=out)


def find(rows, figure, tool):
    for row in rows:
        if row["figure"] == figure and row["tool"].startswith(tool):
            return row
    return None


def print_goals(rows, out):
    """The goals, each as the ratio it asks for, measured in this run."""
    checks = []

    def faster(label, figure, tool, peer, at_least):
        t, p = find(rows, figure, tool), find(rows, figure, peer)
        if t and p and t["wall"] > 0:
            ratio = p["wall"] / t["wall"]
            checks.append((ratio >= at_least, f"{label}: {ratio:.2f}x {peer} (goal {at_least:.2f}x)"))

    for fig in ("reformat, many files", "one file: corpus's largest file"):
        faster(f"{fig}, reformatting", fig, "tarvelon /S /FORMAT", "indent", 2.0)
    # --check costs no more than reformatting: reformatting's time over the
    # check's is at least 1.
    faster("reformat, many files, --check against writing the text", "reformat, many files",
           "tarvelon /FORMAT --check", "tarvelon /S /FORMAT", 1.0)
    for fig in ("box printout, many files", "side-bar printout, many files",
                "numbered normal printout, many files"):
        tool = find(rows, fig, "tarvelon")
        if tool:
            faster(fig, fig, tool["tool"], "enscript", 1.0)
            faster(fig, fig, tool["tool"], "cat -n", 1 / 3)
    fig = "box printout as PDF, many files"
    text, pdf = find(rows, fig, "tarvelon /S /PRINT"), find(rows, fig, "tarvelon --pdf")
    if text and pdf and text["wall"] > 0:
        times = pdf["wall"] / text["wall"]
        checks.append((times <= 5.0, f"{fig}: {times:.1f} times the text printout's time (goal 5)"))
    fig = "tree and index, whole corpus"
    faster(fig, fig, "tarvelon", "cflow", 20.0)
    t, c = find(rows, fig, "tarvelon"), find(rows, fig, "cflow")
    if t and c:
        checks.append((t["rss_mb"] < c["rss_mb"],
                       f"{fig}, memory: {t['rss_mb']:.1f} MB against cflow's {c['rss_mb']:.1f} MB"))
    fig = "call tree and call graph, whole corpus"
    for graph in ("tarvelon /S --graph=json", "tarvelon /S --graph=dot"):
        faster(f"{fig}, {graph.split(' ')[-1]} against the tree", fig, graph, "tarvelon /S /TREE", 1.0)
    for tool in ("tarvelon /S /FORMAT", "tarvelon /S /PRINT"):
        faster(f"{START_FIGURE}, {tool}", START_FIGURE, tool, "indent", 1.0)
    small = find(rows, "one file: 1,000 lines", "tarvelon /S /PRINT")
    large = find(rows, "one file: 1,000,000 lines", "tarvelon /S /PRINT")
    if small and large:
        checks.append((large["rss_mb"] <= small["rss_mb"] * 1.1 + 0.5,
                       f"box printout peak memory: {small['rss_mb']:.1f} MB for 1,000 lines, "
                       f"{large['rss_mb']:.1f} MB for 1,000,000"))
    # Linear cost: the same generated text at a tenth of the size and whole
    # runs at about the same MB/s.
    for tool in ("tarvelon /S /PRINT", "tarvelon /S /SIDE", "tarvelon /S /NORMAL",
                 "tarvelon /S /FORMAT", "tarvelon /S /TREE"):
        mid = find(rows, "one file: 100,000 lines", tool)
        big = find(rows, "one file: 1,000,000 lines", tool)
        if mid and big and mid["mb_s"] > 0:
            kept = big["mb_s"] / mid["mb_s"]
            checks.append((kept >= 0.75, f"{tool}, cost linear in size: {big['mb_s']:.1f} MB/s on "
                           f"1,000,000 lines, {mid['mb_s']:.1f} MB/s on its first 100,000"))
    print("\nGoals:", file=out)
    for ok, text in checks:
        print(f"- {'met    ' if ok else 'NOT MET'} {text}", file=out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarvelon", required=True)
    parser.add_argument("--spawn", required=True, help="the measuring launcher (spawn.c)")
    parser.add_argument("--cache", help="the folder bench/corpus.sh made (not needed for "
                        "--only start)")
    parser.add_argument("--corpus", help="a folder of C files to use instead of the cache's")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--slow-runs", type=int, default=3)
    parser.add_argument("--start-runs", type=int, default=200,
                        help="runs of each command on the empty file")
    parser.add_argument("--only", choices=("start", "corpus", "big", "all"), default="all")
    parser.add_argument("--skip-slow-peers", action="store_true",
                        help="no peers on the 1,000,000-line file")
    parser.add_argument("--json")
    args = parser.parse_args()

    if args.cache is None and args.only != "start":
        parser.error("--cache is needed for the corpus and the big files")
    if args.cache is None:
        args.scratch = tempfile.mkdtemp(prefix="tarvelon-bench-")
    else:
        args.scratch = os.path.join(args.cache, "scratch")
        shutil.rmtree(args.scratch, ignore_errors=True)
        os.makedirs(args.scratch)
    b = Bench(args)
    b.skip_slow_peers = args.skip_slow_peers
    tarvelon = os.path.abspath(args.tarvelon)

    def have(tool):
        return shutil.which(tool) is not None

    if args.only in ("start", "all"):
        start_figures(b, tarvelon, have)
    if args.only in ("corpus", "all"):
        corpus = os.path.realpath(args.corpus or os.path.join(args.cache, "corpus"))
        files = []
        for root, _, names in os.walk(corpus):
            for n in names:
                if n.endswith((".c", ".h")):
                    files.append(os.path.relpath(os.path.join(root, n), corpus))
        files.sort()
        print(f"corpus: {len(files)} files, {total_bytes(corpus, files) / 1e6:.1f} MB in {corpus}",
              file=sys.stderr)
        corpus_figures(b, tarvelon, corpus, files, have)
    if args.only in ("big", "all"):
        big_file_figures(b, tarvelon, os.path.join(args.cache, "big"), have)

    b.finish()
    shutil.rmtree(args.scratch, ignore_errors=True)
    print_table(b.results, sys.stdout)
    print_goals(b.results, sys.stdout)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(b.results, f, indent=1)


if __name__ == "__main__":
    main()
