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
// A run goes into the ring in moves of a fixed size that may reach this far
// past its end, into slots not yet written or beyond the last slot.
constexpr std::size_t kRingSlack = 64;

struct LineRecord {
    int right_most = 0;      // right-most text column, plus twice the depth when complete
    int depth_at_end = 0;
    long long start = 0;     // ring position of the line's first character
    bool brace = false;      // the line holds a brace that opens or closes a box
    int line_number = 1;
};

// Whether the drawing half prints a character with no rule of its own: all
// but line ends, quotes, slashes, backslashes and braces (as text or not).
constexpr std::array<bool, 256> kDrawnPlain = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : {'\n', '"', '\'', '/', '\\', '{', '}'}) plain[c] = false;
    return plain;
}();
constexpr bool is_drawn_plain(int c) { return static_cast<unsigned>(c) < 256 && kDrawnPlain[static_cast<std::size_t>(c)]; }

// Ring positions count every character ever put, so the distance between
// the two halves is a plain difference.
//
// The characters are held as bytes, so that runs of text go in and out in
// one copy. A brace printed as text is its brace byte with a mark in its
// slot; the mark is written with every character put one at a time, and
// runs, which never hold a brace, leave it alone.
struct LookaheadRing {
    std::array<unsigned char, kRingSlots + kRingSlack> bytes{};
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
    // The positions from the read position on of the characters that are
    // not plain to the drawing half, in order, so that it takes the text
    // between them without looking at it. A character rewritten as a plain
    // one keeps its position here.
    std::array<long long, kRingSlots> ruled{};
    std::size_t first_ruled = 0;    // counts, masked to index `ruled`
    std::size_t end_ruled = 0;
    // The characters from the read position up to here were found plain;
    // a ruled character rewritten among them ends the stretch there.
    long long plain_end = 0;
    // Where the read position would stand had the drawing half taken its
    // plain characters as soon as each was due: it takes them later, in one
    // piece, when it must print a ruled one or when the placing half looks
    // at the read position.
    long long due_read = 0;
    // Source text is measured in the columns of its characters: the bytes of
    // 0x80 and above are ruled, so that a character of several bytes or
    // columns is printed whole, and a plain piece has a column a byte.
    bool measured = false;

    static std::size_t slot(long long position) { return static_cast<std::size_t>(position) & (kRingSlots - 1); }
    int at(long long position) const {
        std::size_t k = slot(position);
        int c = bytes[k];
        if ((c == '{' || c == '}') && text_brace[k]) return c == '{' ? kTextOpenBrace : kTextCloseBrace;
        return c;
    }
    void put_at(long long position, int c) {
        std::size_t k = slot(position);
        text_brace[k] = c == kTextOpenBrace || c == kTextCloseBrace;
        bytes[k] = static_cast<unsigned char>(c == kTextOpenBrace ? '{' : c == kTextCloseBrace ? '}' : c);
        if (!is_drawn_plain(c)) note_ruled(position);
    }
    void note_ruled(long long position) {
        if (position < plain_end) plain_end = position;
        if (ruled_count() > 0 && ruled_at(end_ruled - 1) >= position) {
            insert_ruled(position);
            return;
        }
        if (ruled_count() == kRingSlots) drop_ruled_behind();
        ruled_at(end_ruled++) = position;
    }
    std::size_t ruled_count() const { return end_ruled - first_ruled; }
    long long& ruled_at(std::size_t count) { return ruled[count & (kRingSlots - 1)]; }
    // The positions behind the read position are done with.
    void drop_ruled_behind() {
        while (ruled_count() > 0 && ruled_at(first_ruled) < read) ++first_ruled;
    }
    // Most ruled characters are put at the write position, after all the
    // others; a rewritten one goes into its place among them. No more
    // positions are held than there are slots.
    void insert_ruled(long long position) {
        drop_ruled_behind();
        std::size_t k = end_ruled;
        while (k != first_ruled && ruled_at(k - 1) > position) --k;
        if (k != first_ruled && ruled_at(k - 1) == position) return;
        for (std::size_t j = end_ruled; j != k; --j) ruled_at(j) = ruled_at(j - 1);
        ruled_at(k) = position;
        ++end_ruled;
    }
    // How many characters from the read position on are plain to the
    // drawing half, as far as the write position.
    long long plain_ahead() {
        if (plain_end > read) return plain_end - read;
        drop_ruled_behind();
        while (ruled_count() > 0 && ruled_at(first_ruled) == read && is_plain_here(at(read))) ++first_ruled;
        plain_end = ruled_count() > 0 ? ruled_at(first_ruled) : write;
        return plain_end - read;
    }
    bool is_plain_here(int c) const { return is_drawn_plain(c) && (c < 0x80 || !measured); }
    LineRecord& writing() { return lines[static_cast<std::size_t>(write_line)]; }
    LineRecord& reading() { return lines[static_cast<std::size_t>(read_line)]; }
    long long held() const { return write - read; }
    // The slots from the first character not yet printed up to the write position.
    long long in_use() const { return write - read + taken; }
};

extern LookaheadRing ring;

// Copies a run into slots that are followed by kRingSlack free ones, from
// text followed by as many readable bytes: most runs are shorter than that,
// and take one move of a fixed size whatever their length.
inline void copy_run_with_slack(unsigned char* to, const char* from, std::size_t n) {
    std::memcpy(to, from, kRingSlack);
    if (n > kRingSlack) std::memcpy(to + kRingSlack, from + kRingSlack, n - kRingSlack);
}

// The drawing half.
void reset_drawing();
// Back to the start of the run, the text before the first file included.
void reset_box_run();
// Prints the next character of the ring; nothing when the ring is empty.
//
// Plain characters and blanks need nothing but the drawing half's own state
// to be printed, and the placing half never looks at that: they are only
// taken from the ring, and printed together when the next character that
// some rule looks at comes, so that a line's text goes out in one piece.
void print_next();
// print_while_full when a character that falls due is not known to be plain.
void print_due();
// Takes the plain characters that are due and not yet taken; before the
// placing half looks at the read position.
void take_due();
// Prints until the ring holds fewer than kRingSize characters, as a
// print_next after each character put would have; called after each put.
// Plain characters that fall due are only noted, and taken later.
inline void print_while_full() {
    long long due = ring.write - (kRingSize - 1);
    if (due <= ring.read) return;
    if (due <= ring.plain_end) {
        ring.due_read = due;
        return;
    }
    print_due();
}
// Prints the rest of the ring at the end of a file.
void print_rest();

}  // namespace tarvelon::print::box
