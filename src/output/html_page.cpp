/*
 * Holds the style sheet and the script that go into the HTML document, and computes the digest by
 * which a content security policy names a script. The style and the script work together through
 * class names: the script marks the document as `scripted` and toggles `folded` on a box, and the
 * style hides all of a folded box but its head. For the digest, the text is padded to whole
 * 64-byte blocks, each block is mixed in order into eight running words, and the 32 bytes of the
 * result are written as base64. Nothing is kept between calls. A browser compares the digest with
 * the script element's exact content, so the line breaks that begin and end kScript count too.
 */
#include "output/html_page.h"

#include <array>
#include <cstdint>

namespace tarvelon::output::html {

// Light and dark palettes share their roles; everything is drawn with the
// document's own fonts and borders, so nothing is loaded from anywhere.
// Boxes keep the columns of the text printout: a box's left border and
// padding take one column, so its text starts in the column after its
// edge, and a nested box stands as far right as its brace.
const std::string_view kStyle = R"CSS(
:root{color-scheme:light dark;--bg:#fbfbf9;--fg:#1f2328;--muted:#6e7781;--edge:#8c959f;--fedge:#2f62b0;
--tint:rgba(47,98,176,.045);--comment:#6a737d;--kw:#a0269b;--str:#1f7a35;--pp:#a9520b;--num:#8a5a00;
--link:#0b5cad;--bar:#7d8896;--lh:18px}
@media (prefers-color-scheme:dark){:root{--bg:#15171b;--fg:#d5d8de;--muted:#8b929c;--edge:#5f6875;
--fedge:#6d9ee8;--tint:rgba(120,160,230,.06);--comment:#8e98a5;--kw:#d59bf2;--str:#97d38a;--pp:#f0a868;
--num:#e3c38f;--link:#8ab4f8;--bar:#768191}}
*{box-sizing:border-box}
html{background:var(--bg);color:var(--fg)}
body{margin:0;font:14px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans",sans-serif}
.toolbar{position:sticky;top:0;z-index:2;display:flex;flex-wrap:wrap;gap:.3em 1.4em;align-items:center;
padding:.45em 1em;background:var(--bg);border-bottom:1px solid var(--edge)}
.toolbar .title{font-weight:600}
.toolbar nav a{margin-right:.9em}
.toolbar select{font:inherit;color:inherit;background:var(--bg);border:1px solid var(--edge);border-radius:3px}
main{padding:.2em 1em 3em}
h2{font-size:1.05em;font-weight:600;margin:1.3em 0 .5em;padding-bottom:.15em;border-bottom:1px solid var(--tint)}
.listing,.lines{font-family:"DejaVu Sans Mono",Menlo,Consolas,monospace;font-size:13px;line-height:var(--lh);
position:relative;width:max-content;min-width:100%}
.line{white-space:pre;min-height:var(--lh)}
.listing.numbered{padding-left:7ch}
.line-number{position:absolute;left:0;width:5ch;text-align:right;color:var(--muted);
user-select:none;-webkit-user-select:none}
.box{width:max-content;min-width:5ch;margin:calc(var(--lh)/2) 0;border:1px solid var(--edge);
border-radius:4px;padding:0 1ch 0 calc(1ch - 1px);background:var(--tint)}
.box.function{border:3px double var(--fedge);padding-left:calc(1ch - 3px)}
.quick .box{border-right-color:transparent}
.box>.head{margin-top:calc(var(--lh)/-2 - 1px)}
.scripted .box>.head{cursor:pointer}
.box>.foot{margin-bottom:calc(var(--lh)/-2 - 1px)}
.box.function>.head{margin-top:calc(var(--lh)/-2 - 3px)}
.box.function>.foot{margin-bottom:calc(var(--lh)/-2 - 3px)}
.brace{background:var(--bg);font-weight:700;border-radius:3px;box-shadow:0 0 0 2px var(--bg)}
.box.function>.head>.brace,.box.function>.foot>.brace{color:var(--fedge)}
.box>.head:hover>.brace{color:var(--link)}
.box.folded>:not(.head){display:none}
.box.folded>.head{margin-bottom:calc(var(--lh)/-2)}
.box.folded>.head>.brace::after{content:" \2026 }";color:var(--muted)}
.box>.head:focus-visible{outline:2px solid var(--link);outline-offset:-2px}
.callers{background:var(--bg);color:var(--muted);font-size:12px;margin-left:1.5ch;padding:0 .6ch;
border-radius:3px;cursor:auto}
.callers::before{content:"\2190  called by "}
a.caller::after{content:attr(data-name)}
a.caller+a.caller::before{content:", ";color:var(--muted)}
.comment{color:var(--comment);font-style:italic}
.keyword{color:var(--kw);font-weight:600}
.string{color:var(--str)}
.number{color:var(--num)}
.preprocessor{color:var(--pp)}
.edge{color:var(--muted)}
.g{display:inline-block;width:1ch;height:var(--lh);vertical-align:top}
.g-v{background:linear-gradient(var(--bar),var(--bar)) 50% 0/2px 100% no-repeat}
.g-h{background:linear-gradient(var(--bar),var(--bar)) 0 50%/100% 2px no-repeat}
.g-tl{background:linear-gradient(var(--bar),var(--bar)) 100% 50%/calc(50% + 1px) 2px no-repeat,
linear-gradient(var(--bar),var(--bar)) 50% 100%/2px 50% no-repeat}
.g-bl{background:linear-gradient(var(--bar),var(--bar)) 100% 50%/calc(50% + 1px) 2px no-repeat,
linear-gradient(var(--bar),var(--bar)) 50% 0/2px 50% no-repeat}
.g-x{background:linear-gradient(var(--bar),var(--bar)) 50% 50%/2px 60% no-repeat,
linear-gradient(var(--bar),var(--bar)) 50% 50%/100% 2px no-repeat}
.g-j{background:linear-gradient(var(--bar),var(--bar)) 50% 0/2px 100% no-repeat,
linear-gradient(var(--bar),var(--bar)) 100% 50%/50% 2px no-repeat}
a{color:var(--link);text-decoration:none}
a:hover{text-decoration:underline}
[id]{scroll-margin-top:3.5em}
.line:target,.box:target{outline:2px solid var(--link);outline-offset:1px}
)CSS";

// Folding: a click on a box's first line folds it or unfolds it, and so do
// Enter and the space bar on it (the document is marked as scripted, and
// only then do those lines look like they can be clicked); the depth
// control folds every box deeper than the depth chosen; a link to a line
// inside folded boxes unfolds them.
const std::string_view kScript = R"JS(
(function () {
  "use strict";
  document.documentElement.classList.add("scripted");
  document.addEventListener("click", function (event) {
    if (event.target.closest("a")) return;
    var head = event.target.closest(".box > .head");
    if (head) head.parentElement.classList.toggle("folded");
  });
  document.addEventListener("keydown", function (event) {
    var head = event.target.closest && event.target.closest(".box > .head");
    if (!head || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    head.parentElement.classList.toggle("folded");
  });
  document.querySelectorAll(".box > .head").forEach(function (head) { head.tabIndex = 0; });
  var depth = document.getElementById("fold-depth");
  if (depth) depth.addEventListener("change", function () {
    var limit = depth.value === "" ? Infinity : Number(depth.value);
    document.querySelectorAll(".box").forEach(function (box) {
      box.classList.toggle("folded", Number(box.getAttribute("data-depth")) > limit);
    });
  });
  function reveal() {
    var id = location.hash.slice(1);
    var target = id ? document.getElementById(id) : null;
    if (!target) return;
    for (var e = target.parentElement; e; e = e.parentElement) {
      if (e.classList.contains("box")) e.classList.remove("folded");
    }
    target.scrollIntoView();
  }
  window.addEventListener("hashchange", reveal);
  reveal();
})();
)JS";

namespace {

// One word for each of the 64 rounds in digest_block, used in this order. They are fixed by
// SHA-256: one altered or misplaced word gives a digest that no browser would match.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Turns x right by n bits, those that fall off the low end coming back at the top: rotate(1, 2) is
// 0x40000000. n must be from 1 to 31, since 0 would shift by the full 32 bits, which is undefined;
// the calls here use 2 to 25.
std::uint32_t rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one block into the running digest h. The caller must give 64 readable bytes, and must pass
// the blocks in the order of the text, because each one starts from the h that the last one left.
// Sums are meant to wrap at 32 bits, which unsigned arithmetic guarantees.
void digest_block(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Words are read high byte first whatever the machine's own byte order: 61 62 63 80
        // becomes 0x61626380. Each byte is widened before its shift, as it would otherwise become
        // a signed int, which a byte of 0x80 or more shifted by 24 does not fit.
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    }
    // The other 48 words grow out of the first 16. Each reaches back at most 16 places, so the
    // loop has to run upwards: w[16] is made from w[0], w[1], w[9] and w[14].
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on a copy, because the h from before the block is still needed for the sum
    // at the end.
    std::array<std::uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
        // Bit by bit, v[4] selects: where it has a 1 the bit comes from v[5], where it has a 0
        // from v[6].
        std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        std::uint32_t t1 = v[7] + s1 + choice + kRound[i] + w[i];
        std::uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
        // Each bit is the value that at least two of the three words have: for 1, 1, 0 the terms
        // are 1, 0, 0 and give 1.
        std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        std::uint32_t t2 = s0 + majority;
        // Every word moves down one place, with new values entering at 0 and 4. The whole list is
        // built from the old v before it is assigned, so no word is overwritten while it is still
        // to be read.
        v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) h[i] += v[i];
}

// Turns each three bytes into four digits of six bits, padding the last group with '='. A single
// byte 0x4D gives "TQ=="; no bytes give an empty string.
std::string base64(const unsigned char* data, std::size_t n) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        // Bytes missing from the last group count as zero bits; the tests on i keep the reads
        // within n.
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (i + 1 < n) v |= std::uint32_t{data[i + 1]} << 8;
        if (i + 2 < n) v |= data[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kDigits[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string script_source_digest(std::string_view text) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The padding goes onto a copy, but the length in bits is that of the text alone.
    std::string padded(text);
    std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    // The 0x80 byte is added even when the text already fills a block, then zeros leave exactly
    // eight bytes for the length. A text of 3 bytes takes 52 zeros and makes one block; one of 56
    // bytes no longer leaves room and makes two.
    padded += static_cast<char>(0x80);
    while (padded.size() % 64 != 56) padded += '\0';
    // The length goes in high byte first: for 3 bytes, 24 bits, that is seven zeros and 0x18.
    for (int i = 7; i >= 0; --i) padded += static_cast<char>((bits >> (8 * i)) & 0xFF);
    // Read as unsigned, since char may be signed. The pointer is taken only now, as appending to
    // the string could move its bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(padded.data());
    for (std::size_t i = 0; i < padded.size(); i += 64) digest_block(h, p + i);
    unsigned char digest[32];
    for (int i = 0; i < 8; ++i) {
        // Each word is written high byte first, with shifts of 24, 16, 8 and 0; the cast keeps the
        // low eight bits.
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<unsigned char>(h[i] >> (24 - 8 * k));
    }
    // 32 bytes make 44 base64 characters, the last one '='. The single quotes that a policy puts
    // around the name are not included.
    return "sha256-" + base64(digest, 32);
}

}  // namespace tarvelon::output::html
