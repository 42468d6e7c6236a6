// src/print/box_ring.h: what the two halves of the box printout share.
//
// The placing half reads the source, moves braces and fills the ring; the
// drawing half prints from the ring and draws the boxes. The ring runs up to
// 120 lines or 1200 characters ahead, so a box can be sized from the lines it
// will hold before its top edge is printed.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace tarvelon::print::box {

// Braces printed as plain characters: they open and close no box. They lie
// outside the byte range, so that a source byte 2 or 3 stays an ordinary
// character.
constexpr int kTextOpenBrace = 0x102;
constexpr int kTextCloseBrace = 0x103;

constexpr int kRingSize = 1200;
constexpr int kLineRingSize = 120;
// The characters are stored in a power of two of slots, so that a position
// finds its slot with a mask; no more than kRingSize of them are ever held.
constexpr std::size_t kRingSlots = 4096;
static_assert(kRingSlots >= kRingSize && (kRingSlots & (kRingSlots - 1)) == 0);

struct LineRecord {
    int right_most = 0;      // right-most text column, plus twice the depth when complete
    int depth_at_end = 0;
    long long start = 0;     // ring position of the line's first character
    bool brace = false;      // the line holds a brace that opens or closes a box
    int line_number = 1;
};

// Ring positions count every character ever put, so the distance between
// the two halves is a plain difference.
//
// The characters are held as bytes, so that runs of text go in and out in
// one copy. A brace printed as text is its brace byte with a mark in its
// slot; the mark is written with every character put one at a time, and
// runs, which never hold a brace, leave it alone.
struct LookaheadRing {
    std::array<unsigned char, kRingSlots> bytes{};
    std::array<bool, kRingSlots> text_brace{};
    long long write = 0;
    long long read = 0;
    std::array<LineRecord, kLineRingSize> lines{};
    int write_line = 0;
    int read_line = 0;
    // Set while the placing half waits for the drawing half to free a line
    // record: equal line indexes then mean a full line ring, not an empty one.
    bool lines_full = false;
    // Plain characters just before the read position that the drawing half
    // has taken but not yet printed: their slots are still in use.
    long long taken = 0;
    // The characters from the read position up to here are known to be
    // plain to the drawing half, which then takes them without looking at
    // them again. A character rewritten behind the write position ends the
    // known stretch there.
    long long plain_end = 0;

    static std::size_t slot(long long position) { return static_cast<std::size_t>(position) & (kRingSlots - 1); }
    int at(long long position) const {
        std::size_t k = slot(position);
        int c = bytes[k];
        if ((c == '{' || c == '}') && text_brace[k]) return c == '{' ? kTextOpenBrace : kTextCloseBrace;
        return c;
    }
    void put_at(long long position, int c) {
        if (position < plain_end) plain_end = position;
        std::size_t k = slot(position);
        text_brace[k] = c == kTextOpenBrace || c == kTextCloseBrace;
        bytes[k] = static_cast<unsigned char>(c == kTextOpenBrace ? '{' : c == kTextCloseBrace ? '}' : c);
    }
    LineRecord& writing() { return lines[static_cast<std::size_t>(write_line)]; }
    LineRecord& reading() { return lines[static_cast<std::size_t>(read_line)]; }
    long long held() const { return write - read; }
    // The slots from the first character not yet printed up to the write position.
    long long in_use() const { return write - read + taken; }
};

extern LookaheadRing ring;

// Copies the bytes of a run; most runs are a few words long, and go in
// word-sized moves rather than through the copy of long blocks.
inline void copy_bytes(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
        return;
    }
    if (n > 64) {
        std::memcpy(d, s, n);
        return;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(d + i, s + i, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
}

// The drawing half.
void reset_drawing();
// Prints the next character of the ring; nothing when the ring is empty.
//
// Plain characters and blanks need nothing but the drawing half's own state
// to be printed, and the placing half never looks at that: they are only
// taken from the ring, and printed together when the next character that
// some rule looks at comes, so that a line's text goes out in one piece.
void print_next();
// Prints until the ring holds fewer than kRingSize characters, as a
// print_next after each character put would have.
void print_while_full();
// Prints the rest of the ring at the end of a file.
void print_rest();

}  // namespace tarvelon::print::box
