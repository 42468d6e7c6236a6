#!/usr/bin/env python3
"""Real C code through the HTML view, checked in headless Chromium.

    bench/html_props.py [--program PATH] [--corpus DIR] [--sample N] [OPTION...]

For each file of a sample of the corpus: the text box printout (/S /PRINT
and the options given) and the HTML view of the same run (--html added).
Chromium loads the document in a frame of a test page and reports the boxes,
the function boxes, the deepest nesting, the listing's text, the links and
what was loaded; each must agree with the text printout and the source:

- as many boxes as top-left corners in the text printout, as many function
  boxes as double top-left corners, nested as deep as the corners nest;
- the listing's text is the source (white space aside), bytes that are not
  UTF-8 read as code page 437;
- every link resolves, nothing is loaded, the document's one script runs.

Files whose own bytes hold the code page 437 corners cannot be counted from
the text and are passed over. Exit code 1 when any file disagrees.
"""
import argparse, os, random, re, shutil, subprocess, sys, tempfile

CP437_HIGH = bytes(range(0x80, 0x100)).decode("cp437")

PROBE = r"""
window.addEventListener("load", function () {
  var d = document.getElementById("doc").contentDocument, w = document.getElementById("doc").contentWindow;
  var r = [], deepest = 0, broken = 0;
  d.querySelectorAll(".box").forEach(function (b) {
    var n = 0; for (var e = b; e; e = e.parentElement.closest(".box")) n++;
    if (n > deepest) deepest = n;
  });
  var text = "";
  d.querySelectorAll(".listing").forEach(function (l) {
    var c = l.cloneNode(true);
    c.querySelectorAll(".line-number").forEach(function (x) { x.remove(); });
    text += c.textContent;
  });
  d.querySelectorAll("a[href]").forEach(function (a) {
    var h = a.getAttribute("href");
    if (h.charAt(0) !== "#" || !d.getElementById(h.slice(1))) broken++;
  });
  r.push("boxes=" + d.querySelectorAll(".box").length, "functions=" + d.querySelectorAll(".box.function").length,
         "depth=" + deepest, "text=" + (text.replace(/\s+/g, "") === expected), "broken=" + broken,
         "links=" + d.querySelectorAll("a[href]").length,
         "resources=" + w.performance.getEntriesByType("resource").length,
         "script=" + d.documentElement.classList.contains("scripted"));
  document.getElementById("result").textContent = "\n" + r.join("\n") + "\n";
});
"""


def as_document_text(data):
    """Bytes as the document shows them: UTF-8 where well formed, else CP437."""
    out, i = [], 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            out.append(chr(b)); i += 1; continue
        for n in (4, 3, 2):
            try:
                out.append(data[i:i + n].decode("utf-8")); i += n; break
            except UnicodeDecodeError:
                pass
        else:
            out.append(CP437_HIGH[b - 0x80]); i += 1
    return "".join(out)


def corners(text):
    """Boxes, double boxes and the deepest nesting of a text box printout."""
    opened = boxes = doubles = deepest = 0
    for ch in text:
        if ch in (0xDA, 0xC9):
            boxes += 1; opened += 1; deepest = max(deepest, opened)
            doubles += ch == 0xC9
        elif ch in (0xC0, 0xC8):
            opened -= 1
    return boxes, doubles, deepest


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default="build/tarvelon")
    ap.add_argument("--corpus", default=os.environ.get("TARVELON_CORPUS", "/var/tmp/tarvelon-corpus"))
    ap.add_argument("--sample", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("options", nargs="*")
    a = ap.parse_args()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        sys.exit("html_props: Chromium is not installed")
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(a.corpus) for f in fs if f.endswith(".c"))
    random.Random(a.seed).shuffle(files)
    work = tempfile.mkdtemp(prefix="tarvelon-html-props-")
    env = dict(os.environ, LC_ALL="C")
    program = os.path.abspath(a.program)
    failed = checked = 0
    for path in files:
        if checked == a.sample:
            break
        data = open(path, "rb").read()
        if any(b in data for b in (b"\xda", b"\xc9", b"\xc0", b"\xc8")):
            continue
        checked += 1
        run = lambda extra: subprocess.run([program, *extra, "/S", "/PRINT", *a.options, path], cwd=work, env=env,
                                           stdin=subprocess.DEVNULL, capture_output=True).stdout
        want = corners(run([]))
        doc = os.path.join(work, "doc.html")
        open(doc, "wb").write(run(["--html"]))
        expected = re.sub(r"\s+", "", as_document_text(data))
        js = "var expected = " + repr(expected).replace("<", "\\x3c") + ";"
        page = os.path.join(work, "page.html")
        open(page, "w", encoding="utf-8").write(
            '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
            f'<iframe id="doc" src="file://{doc}"></iframe><pre id="result"></pre>'
            f"<script>{js}{PROBE}</script></body></html>")
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + tempfile.mkdtemp(dir=work), "--allow-file-access-from-files",
                "--virtual-time-budget=5000", "--dump-dom", "file://" + page]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        dom = subprocess.run(args, capture_output=True, text=True).stdout
        got = dict(line.split("=", 1) for line in dom.split('<pre id="result">')[-1].split("</pre>")[0].split("\n")
                   if "=" in line)
        problems = []
        if (int(got.get("boxes", -1)), int(got.get("functions", -1)), int(got.get("depth", -1))) != want:
            problems.append(f"boxes/functions/depth {got.get('boxes')}/{got.get('functions')}/{got.get('depth')}"
                            f" in the document, {want[0]}/{want[1]}/{want[2]} in the text")
        for key, value in (("text", "true"), ("broken", "0"), ("resources", "0"), ("script", "true")):
            if got.get(key) != value:
                problems.append(f"{key}={got.get(key)}")
        status = "ok" if not problems else "FAILED: " + "; ".join(problems)
        print(f"{os.path.relpath(path, a.corpus)}: {want[0]} boxes, {got.get('links')} links: {status}")
        failed += bool(problems)
    shutil.rmtree(work, ignore_errors=True)
    print(f"html_props: {checked} files, {failed} failed")
    sys.exit(1 if failed else 0)


main()
