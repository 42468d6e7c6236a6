// The placing half of the box printout: reads the source, expands tabs and
// lays the braces out, so that every brace that opens a box starts a line
// and every brace that closes one stands at the start of a line of its own.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "options/settings.h"
#include "print/box_ring.h"
#include "print/run_state.h"
#include "print/printouts.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "scan/branches.h"
#include "scan/classes.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::print {

namespace box {

LookaheadRing ring;

static_assert(kRingSlack <= scan::kRunSlack, "a run's moves into the ring read its text's slack");

}  // namespace box

namespace {

using box::kTextCloseBrace;
using box::kTextOpenBrace;
using box::ring;
using options::settings;
using scan::LexState;

// Text that starts this close left of the innermost box's brace is pushed
// clear of the box's left edge.
constexpr int kMostPushBlanks = 6;

// The look-ahead counts the indentation of the next line only this far.
constexpr int kLookaheadWidth = 200;

struct Lookahead {
    // The characters looked at, kept only when they were read and must be
    // put back; a look at the bytes where they stand only counts them.
    std::vector<int> text;
    bool keep = false;
    int size = 1;                  // the columns looked at, and a blank before them
    bool measured = false;         // the columns of the source's characters
    platform::ColumnCount columns; // a character not yet complete
    int last = ' ';
    bool nonblank = false;
    bool newline = false;
    int width = 0;                 // indentation of the next line
    void start(bool keep_text) {
        text.clear();
        keep = keep_text;
        size = 1;
        last = ' ';
        nonblank = false;
        newline = false;
        width = 0;
        columns = platform::ColumnCount{};
    }
    void add(int c) {
        if (keep) text.push_back(c);
        // A byte below 0x80 after whole characters takes a column, as ever.
        const bool counted = measured && c >= 0 && c < 256 && (c >= 0x80 || platform::columns_pending(columns));
        size += counted ? platform::count_columns(columns, static_cast<unsigned char>(c)) : 1;
        last = c;
    }
    // A run of bytes below 0x80 follows: a character cut short before it
    // takes its columns.
    void settle() {
        if (measured) size += platform::finish_columns(columns);
    }
    void mark_close_brace() {
        last = kTextCloseBrace;
        if (keep) text.back() = kTextCloseBrace;
    }
};

struct PlacingState {
    int column = -1;               // column of the last placed character
    int depth = 0;
    bool at_line_start = true;     // only blanks and maybe one opening brace so far
    bool line_started = false;     // a non-blank has been placed since the source newline
    int statement_column = 0;
    bool pending_brace = false;    // a moved '{' waits to be dropped into the next line
    long long pending_position = -1;
    int pending_column = 0;
    bool swallow_newline = false;
    bool escape = false;
    bool preprocessor = false;
    bool measured = false;         // columns are those of the source's characters
    LexState lex = LexState::Code;
    int previous = ' ';
    int line_counter = 1;
    // Column of the opening brace of the open block at each depth; entry 0
    // stands left of every column.
    std::vector<int> depth_column{-1};
    // One look-ahead buffer serves every brace: a table of initializers has
    // thousands of them.
    Lookahead lookahead;
    // The closing brace of a block that fits on its line, where it stands
    // among the bytes read from the file and not yet handed out: it is
    // placed as text when it comes.
    const char* text_close_brace = nullptr;
};

PlacingState place;

[[gnu::noinline]] void add_depth_columns(int depth) {
    place.depth_column.resize(static_cast<std::size_t>(depth) + 1, -1);
}

int& depth_column(int depth) {
    if (static_cast<int>(place.depth_column.size()) <= depth) add_depth_columns(depth);
    return place.depth_column[static_cast<std::size_t>(depth)];
}

void start_record() {
    box::LineRecord& rec = ring.writing();
    rec.start = ring.write;
    rec.right_most = 0;
    rec.brace = false;
    rec.line_number = place.line_counter;
    rec.depth_at_end = place.depth;
}

[[gnu::noinline]] void complete_line() {
    box::LineRecord& rec = ring.writing();
    rec.right_most += 2 * place.depth;
    rec.depth_at_end = place.depth;
    ring.write_line = ring.write_line + 1 == box::kLineRingSize ? 0 : ring.write_line + 1;
    // The drawing half still prints the record about to be reused.
    if (ring.write_line == ring.read_line) {
        ring.lines_full = true;
        box::take_due();
        while (ring.write_line == ring.read_line && ring.held() > 0) box::print_next();
        ring.lines_full = false;
    }
    start_record();
    place.column = -1;
    // A dropped brace is aligned only with the text of its own line.
    place.pending_position = -1;
}

[[gnu::noinline]] void count_brace(int c) {
    box::LineRecord& rec = ring.writing();
    if (c == '{') {
        rec.brace = true;
        place.depth += 1;
        depth_column(place.depth) = std::max(place.column, depth_column(place.depth - 1) + 1);
    } else if (c == '}') {
        if (place.depth > 0) place.depth -= 1;
        rec.brace = true;
    }
    rec.depth_at_end = place.depth;
}

void put_ring(int c) {
    ring.put_at(ring.write, c);
    ring.write += 1;
    if (c == '\n') {
        complete_line();
    } else if (place.lex == LexState::Code) {
        // The drawing half may reach a line still being filled.
        ring.writing().depth_at_end = place.depth;
        if (c == '{' || c == '}') count_brace(c);
    }
    box::print_while_full();
}

// Moves a dropped brace right, to two columns left of the text that
// follows it on its line (one more if it would touch the enclosing brace).
void align_pending_brace() {
    long long from = place.pending_position;
    place.pending_position = -1;
    if (place.column <= place.pending_column + 2 || place.depth < 1) return;
    int t = place.column - 2;
    if (t <= depth_column(place.depth - 1) + 1) t += 1;
    long long to = from + (t - place.pending_column);
    // The brace stays where it is when the move would leave the unprinted
    // text of its line.
    box::take_due();
    if (from < ring.read || to >= ring.write - 1) return;
    depth_column(place.depth) = t;
    ring.put_at(from, ' ');
    ring.put_at(to, '{');
}

bool counts_as_text(int c) {
    if (place.lex == LexState::BlockComment) return false;
    if (place.lex == LexState::Code && c == '/' && scan::peek_char() == '*') return false;
    if (place.lex == LexState::Code && c == '*' && place.previous == '/') return false;
    return true;
}

// place_char for a blank, a line end, the first text of a line and a
// character that a waiting brace may take the place of.
[[gnu::noinline]] int place_with_layout(int c) {
    bool dropped = false;
    if (place.pending_brace && c != '\n' && (place.column == place.statement_column || c != ' ')) {
        if (c != ' ') scan::push_back_char(c);
        c = '{';
        dropped = true;
        place.pending_brace = false;
    }
    // Text that starts just left of the innermost box's brace is pushed
    // clear of the box's left edge.
    if (place.at_line_start && c != ' ' && c != '\n' && place.lex == LexState::Code) {
        int edge = depth_column(place.depth);
        while (place.column <= edge && place.column > edge - kMostPushBlanks) {
            put_ring(' ');
            place.column += 1;
        }
    }
    // The dropped brace is remembered where it really stands, after the
    // blanks that pushed it clear: a move from anywhere else would leave a
    // second brace behind.
    if (dropped) {
        place.pending_position = ring.write;
        place.pending_column = place.column;
    }
    put_ring(c);
    if (c == ' ' || c == '\n') return c;
    box::LineRecord& rec = ring.writing();
    if (counts_as_text(c) && place.column > rec.right_most) rec.right_most = place.column;
    place.swallow_newline = false;
    if (place.at_line_start && c != '{') {
        place.at_line_start = false;
        rec.line_number = place.line_counter;
        place.line_started = true;
        place.statement_column = place.column;
        if (place.pending_position >= 0) align_pending_brace();
    }
    return c;
}

// Places one character with column tracking; gives back the character
// actually placed (a waiting brace may take its place).
int place_char(int c) {
    place.column += 1;
    if (place.column >= settings.line_width) place.column = 0;
    if (place.pending_brace || place.at_line_start || c == ' ' || c == '\n') return place_with_layout(c);
    // Text inside a line with no brace waiting: most characters.
    put_ring(c);
    box::LineRecord& rec = ring.writing();
    if (place.column > rec.right_most && counts_as_text(c)) rec.right_most = place.column;
    place.swallow_newline = false;
    return c;
}

// What a look that peeks at the bytes already read gets when they end, or
// hold a CR, before the look is done.
constexpr int kLookStopped = -2;

// The bytes that some rule of the look cares about, in program text and
// inside each kind of quote; a CR stops a peek.
const scan::RunStops kLookCodeStops = scan::run_stops(std::string_view("\n\\\"'{}*/"));
const scan::RunStops kLookStringStops = scan::run_stops(std::string_view("\n\\\""));
const scan::RunStops kLookCharStops = scan::run_stops(std::string_view("\n\\'"));
const scan::RunStops kLookLineStops = scan::run_stops(std::string_view("\n"));

// The same stops with every byte of 0x80 and above, for measured text: a
// run then has a column a byte.
scan::RunStops with_high_bytes(scan::RunStops stops) {
    for (std::size_t c = 0x80; c < 256; ++c) stops[c] = true;
    return stops;
}
const scan::RunStops kMeasuredLookCodeStops = with_high_bytes(kLookCodeStops);
const scan::RunStops kMeasuredLookStringStops = with_high_bytes(kLookStringStops);
const scan::RunStops kMeasuredLookCharStops = with_high_bytes(kLookCharStops);
const scan::RunStops kMeasuredLookLineStops = with_high_bytes(kLookLineStops);

const scan::RunStops& look_stops(int quote) {
    if (place.measured) {
        return quote == 0 ? kMeasuredLookCodeStops : quote == '"' ? kMeasuredLookStringStops : kMeasuredLookCharStops;
    }
    return quote == 0 ? kLookCodeStops : quote == '"' ? kLookStringStops : kLookCharStops;
}

// A look at the bytes already read, where they stand: the bytes that no
// rule of the look cares about are counted a run at a time.
struct PeekSource {
    std::string_view bytes;
    std::size_t seen = 0;
    int next() {
        if (seen >= bytes.size() || bytes[seen] == '\r') return kLookStopped;
        return static_cast<unsigned char>(bytes[seen++]);
    }
    // Gives the bytes looked at.
    std::string_view skip(Lookahead& la, const scan::RunStops& stops, int most) {
        std::size_t room = std::min(bytes.size() - seen, static_cast<std::size_t>(most));
        std::size_t n = scan::count_until_stop(bytes.data() + seen, room, stops);
        if (n == 0) return {};
        std::string_view run = bytes.substr(seen, n);
        la.settle();
        la.size += static_cast<int>(n);
        la.last = static_cast<unsigned char>(run.back());
        seen += n;
        return run;
    }
};

// A look that reads the characters, to put them back afterwards.
struct ReadSource {
    int next() { return scan::read_char(); }
    std::string_view skip(Lookahead&, const scan::RunStops&, int) { return {}; }
};

bool holds_nonblank(std::string_view text) {
    for (char c : text) {
        if (!scan::is_space(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// Both parts of the look read from `src`; false when it stopped.
template <typename Source>
bool read_block_start(Lookahead& la, int limit, Source& src) {
    int quote = 0;
    bool escaped = false;
    while (la.size < limit) {
        if (!escaped) {
            std::string_view run = src.skip(la, look_stops(quote), limit - la.size);
            if (!la.nonblank && holds_nonblank(run)) la.nonblank = true;
            if (la.size >= limit) break;
        }
        int c = src.next();
        if (c == kLookStopped) return false;
        if (c == scan::kEndOfInput) return true;
        int before = la.last;
        la.add(c);
        if (!scan::is_space(c)) la.nonblank = true;
        if (c == '\n') {
            la.newline = true;
            return true;
        }
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '{' || ((c == '*' || c == '/') && before == '/')) {
            // A comment after the brace ends the look: a '}' inside it
            // closes nothing, whether the comment is a block or a line one.
            return true;
        } else if (c == '}') {
            la.mark_close_brace();
            return true;
        }
    }
    return true;
}

template <typename Source>
bool read_next_indentation(Lookahead& la, int limit, Source& src) {
    while (!la.newline && la.size < limit) {
        src.skip(la, place.measured ? kMeasuredLookLineStops : kLookLineStops, limit - la.size);
        if (la.size >= limit) break;
        int c = src.next();
        if (c == kLookStopped) return false;
        if (c == scan::kEndOfInput) return true;
        la.add(c);
        la.newline = c == '\n';
    }
    if (!la.newline) return true;
    while (la.size + la.width < kLookaheadWidth) {
        int c = src.next();
        if (c == kLookStopped) return false;
        if (c == scan::kEndOfInput) return true;
        la.add(c);
        if (c == ' ') {
            la.width += 1;
        } else if (c == '\t') {
            la.width += options::input_tab_size() - la.width % options::input_tab_size();
        } else {
            return true;
        }
    }
    return true;
}

// The look after a '{': the rest of the block's start, and, when the block
// does not fit, the indentation of the next line. False when `src` stopped.
template <typename Source>
bool look_after_brace(Lookahead& la, int limit, bool keep_text, Source& src) {
    la.start(keep_text);
    la.measured = place.measured;
    if (!read_block_start(la, limit, src)) return false;
    bool fits = la.last == kTextCloseBrace;
    if (!fits && la.nonblank && !place.at_line_start) return read_next_indentation(la, limit, src);
    return true;
}

// Indents the text that followed the brace like the line below it.
void indent_rest(int width) {
    int c = scan::read_char();
    while (c == ' ' || c == '\t') c = scan::read_char();
    if (c != scan::kEndOfInput) scan::push_back_char(c);
    for (int i = 0; i < width; ++i) scan::push_back_char(' ');
}

// For a '{' just read: true when its block fits on its line, whose closing
// brace is then turned into text.
//
// Most looks need only bytes already read from the file: they are looked
// at where they stand and left there, the closing brace among them marked
// to become text. Otherwise the characters are read and put back.
bool brace_lookahead() {
    place.text_close_brace = nullptr;
    int limit = settings.line_width - place.column;
    Lookahead& la = place.lookahead;
    PeekSource peek{scan::unread_input()};
    bool peeked = !peek.bytes.empty() && look_after_brace(la, limit, false, peek);
    if (!peeked) {
        ReadSource read;
        look_after_brace(la, limit, true, read);
    }
    bool fits = la.last == kTextCloseBrace;
    if (peeked && fits) place.text_close_brace = peek.bytes.data() + peek.seen - 1;
    if (!peeked) scan::push_back_chars(la.text.data(), la.text.size());
    if (la.width > 0) indent_rest(la.width);
    return fits;
}

// Braces of a preprocessor line, and of a branch that would break the
// nesting, are text.
bool braces_are_text() { return place.preprocessor || scan::line_is_shadowed(place.line_counter); }

int open_brace() {
    if (braces_are_text() || brace_lookahead()) return place_char(kTextOpenBrace);
    if (ring.writing().brace || !place.at_line_start) {
        // The line ends before the brace, which drops into the next line.
        place_char('\n');
        place.swallow_newline = true;
        place.pending_brace = true;
        place.at_line_start = true;
        return '\n';
    }
    return place_char('{');
}

int close_brace() {
    if (braces_are_text()) return place_char(kTextCloseBrace);
    if (place.pending_brace) {
        // An empty block stays on the head's line as text.
        put_ring(kTextOpenBrace);
        put_ring(kTextCloseBrace);
        place.pending_brace = false;
        return kTextCloseBrace;
    }
    if (place.depth == 0) return place_char(kTextCloseBrace);
    box::LineRecord& rec = ring.writing();
    if (place.at_line_start && !rec.brace) {
        // The brace takes the first column of its line of blanks.
        put_ring(' ');
        box::take_due();
        long long start = rec.start >= ring.read ? rec.start : ring.write - 1;
        ring.put_at(start, '}');
        rec.brace = true;
        if (place.depth > 0) place.depth -= 1;
    } else {
        put_ring('\n');
        put_ring('}');
        place.column = 1;
    }
    return '}';
}

// The bytes that some placing rule looks at inside a line; the others are
// placed a run at a time.
const scan::RunStops kPlacingStops = scan::run_stops(std::string_view("\t\n\"'#*/\\{}"));

// A '*' matters only right after a '/', where it may open a comment.
const scan::RunStops kPlacingStopsAfterText = [] {
    scan::RunStops stops = kPlacingStops;
    stops['*'] = false;
    return stops;
}();

// In measured text the bytes of 0x80 and above are placed a character at a
// time as well.
const scan::RunStops kMeasuredPlacingStops = with_high_bytes(kPlacingStops);
const scan::RunStops kMeasuredPlacingStopsAfterText = with_high_bytes(kPlacingStopsAfterText);

const scan::RunStops& placing_stops() { return place.previous == '/' ? kPlacingStops : kPlacingStopsAfterText; }

const scan::RunStops& measured_placing_stops() {
    return place.previous == '/' ? kMeasuredPlacingStops : kMeasuredPlacingStopsAfterText;
}

// How many characters may be placed before the drawing half catches up:
// it must not reach the line being filled while the run is placed, since
// it may change that line's record, and the ring must have room.
long long room_for_run() {
    if (place.escape || place.pending_brace) return 0;
    long long before_line = ring.writing().start + box::kRingSize - 1 - ring.write;
    long long room = static_cast<long long>(box::kRingSlots - box::kRingSlack) - ring.in_use();
    return std::min(before_line, room);
}

// The room for a run of any characters: the first text of a line may be
// pushed clear of a box's edge by blanks that the run does not hold.
std::size_t run_limit() {
    long long limit = room_for_run();
    if (place.at_line_start) limit -= kMostPushBlanks;
    return limit > 0 ? static_cast<std::size_t>(limit) : 0;
}

// The characters into the ring at once, in at most two pieces where the
// slots wrap round. The text is followed by readable bytes (the reader's
// runs are, and so are the tab's blanks), and the slots after the write
// position are free.
void put_ring_text(std::string_view text) {
    std::size_t slot = box::LookaheadRing::slot(ring.write);
    if (slot + text.size() <= box::kRingSlots) {
        box::copy_run_with_slack(ring.bytes.data() + slot, text.data(), text.size());
        ring.write += static_cast<long long>(text.size());
        return;
    }
    std::size_t first = std::min(text.size(), box::kRingSlots - slot);
    output::copy_short(ring.bytes.data() + slot, text.data(), first);
    output::copy_short(ring.bytes.data(), text.data() + first, text.size() - first);
    ring.write += static_cast<long long>(text.size());
}

// Characters that no placing rule looks at, with no brace waiting, inside
// a line: placed as place_char would place them one by one.
void place_text_run(std::string_view text) {
    box::LineRecord& rec = ring.writing();
    int right = rec.right_most;
    bool text_placed = false;
    const int n = static_cast<int>(text.size());
    if (place.column + n < settings.line_width) {
        // No wrap inside the run: its last non-blank stands right-most. At
        // the start of a line a run holds only blanks.
        std::size_t last = text.back() != ' ' ? text.size() - 1
                           : text.front() == ' ' && place.at_line_start ? std::string_view::npos
                                                                        : text.find_last_not_of(' ');
        if (last != std::string_view::npos) {
            text_placed = true;
            right = std::max(right, place.column + 1 + static_cast<int>(last));
        }
        place.column += n;
        put_ring_text(text);
    } else {
        for (char ch : text) {
            place.column += 1;
            if (place.column >= settings.line_width) place.column = 0;
            if (ch != ' ') {
                text_placed = true;
                if (place.column > right) right = place.column;
            }
            ring.bytes[box::LookaheadRing::slot(ring.write)] = static_cast<unsigned char>(ch);
            ring.write += 1;
        }
    }
    if (text_placed) {
        if (place.lex != LexState::BlockComment) rec.right_most = right;
        place.swallow_newline = false;
    }
    if (place.lex == LexState::Code) rec.depth_at_end = place.depth;
    place.previous = static_cast<unsigned char>(text.back());
    box::print_while_full();
}

// The blanks that a text starts with, counted a word at a time: the
// indentation of a line is often long.
std::size_t leading_blanks(std::string_view text) {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    std::size_t n = 0;
    while (n + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + n, 8);
        std::uint64_t other = word ^ kEightBlanks;
        if (other != 0) {
            // The first byte that is not a blank is the lowest one that differs.
            if constexpr (std::endian::native == std::endian::little) return n + std::countr_zero(other) / 8;
            break;
        }
        n += 8;
    }
    while (n < text.size() && text[n] == ' ') ++n;
    return n;
}

// A run at the start of a line: its blanks, then its first text, which
// place_char lays out as the line's start, then the rest.
void place_run(std::string_view text) {
    if (place.at_line_start) {
        std::size_t blanks = leading_blanks(text);
        if (blanks > 0) place_text_run(text.substr(0, blanks));
        if (blanks == text.size()) return;
        place.previous = place_char(static_cast<unsigned char>(text[blanks]));
        text.remove_prefix(blanks + 1);
        if (text.empty()) return;
    }
    place_text_run(text);
}

// The tabs that stand right behind a tab placed as a run of blanks, up to
// the column `column`, join the run while they reach neither the line width
// nor the end of the room: each reaches the next tab stop. They are taken
// from the input; gives the count of their blanks.
int blanks_of_tabs_behind(int column, long long room) {
    const int size = options::input_tab_size();
    int blanks = 0;
    for (;;) {
        std::string_view next = scan::unread_input();
        if (next.empty() || next[0] != '\t') return blanks;
        const int to_stop = size - column % size;
        if (column + to_stop >= settings.line_width || blanks + to_stop > room) return blanks;
        scan::take_unread(1);
        blanks += to_stop;
        column += to_stop;
    }
}

// The blanks of a tab at once, when no brace waits to take the place of
// one; false when the tab must be placed a blank at a time.
bool place_tab_as_run() {
    if (place.pending_brace) return false;
    // The blanks reach the next tab stop, counted from the column after the
    // tab's own, or the line width, where the count of columns starts again.
    const int column = place.column + 1;
    const int size = options::input_tab_size();
    const int to_stop = size - column % size;
    const int to_width = std::max(1, settings.line_width - column);
    int blanks = std::min(to_stop, to_width);
    const long long room = std::min(room_for_run(), static_cast<long long>(box::kRingSize));
    if (blanks > room) return false;
    blanks += blanks_of_tabs_behind(column + blanks, room - blanks);
    static const std::string kBlanks(box::kRingSize + box::kRingSlack, ' ');
    place.column += 1;
    place_text_run(std::string_view(kBlanks.data(), static_cast<std::size_t>(blanks)));
    place.column -= 1;
    return true;
}

int place_tab() {
    if (place_tab_as_run()) return ' ';
    int placed = ' ';
    place.column += 1;
    do {
        placed = place_char(' ');
    } while (place.column % options::input_tab_size() != 0);
    place.column -= 1;
    return placed;
}

int place_newline() {
    if (!place.line_started) ring.writing().line_number = place.line_counter;
    place.line_counter += 1;
    place.line_started = false;
    output::show_progress();
    if (place.swallow_newline && place.lex == LexState::Code) {
        place.swallow_newline = false;
        return '\n';
    }
    place.at_line_start = true;
    if (place.lex != LexState::BlockComment) place.lex = LexState::Code;
    place.preprocessor = false;
    // No brace waiting takes a line end's place, and the line's end sets the
    // column afresh.
    put_ring('\n');
    return '\n';
}

int place_escaped(int c) {
    int placed = place_char(c);
    // A brace that took the character's place leaves it to be read again,
    // still escaped.
    if (placed != c) return placed;
    place.escape = false;
    if (c == '\n') {
        place.line_counter += 1;
        ring.writing().line_number = place.line_counter;
    }
    return placed;
}

// The lexical rules follow the character actually placed: when a waiting
// brace took its place, the character is handled when it is read again.
// Whether a '}' just read is the one a look marked: the bytes left to be
// handed out start right after it. Until it is read nothing is put back.
bool is_text_close_brace() {
    if (place.text_close_brace == nullptr || scan::unread_input().data() != place.text_close_brace + 1) return false;
    place.text_close_brace = nullptr;
    return true;
}

// A character of 0x80 or above in measured text, with the rest of its bytes:
// it is placed whole at the columns it takes, and one that would reach past
// the line width starts the next span of columns. No placing rule looks at
// its bytes. Gives its last byte, or the brace that took its place.
[[gnu::noinline]] int place_whole_char(int first) {
    scan::WholeChar ch = scan::read_rest_of_char(first);
    if (place.pending_brace) {
        // The waiting brace takes its place: the character is read again.
        for (int i = ch.length - 1; i >= 1; --i) scan::push_back_char(static_cast<unsigned char>(ch.bytes[i]));
        return place_char(first);
    }
    place.escape = false;
    // The drawing half prints the character whole: its bytes are none of
    // the plain ones it takes a run at a time.
    auto put_ruled = [](int c) {
        put_ring(c);
        ring.note_ruled(ring.write - 1);
    };
    if (ch.columns == 0) {
        // A mark that combines with the character before it takes no column.
        for (char byte : ch.text()) put_ruled(static_cast<unsigned char>(byte));
        place.swallow_newline = false;
        return static_cast<unsigned char>(ch.bytes[ch.length - 1]);
    }
    if (ch.columns > 1 && place.column + ch.columns >= settings.line_width) place.column = -1;
    place_char(first);
    ring.note_ruled(ring.write - 1);
    for (int i = 1; i < ch.length; ++i) put_ruled(static_cast<unsigned char>(ch.bytes[i]));
    place.column += ch.columns - 1;
    box::LineRecord& rec = ring.writing();
    if (place.column > rec.right_most && counts_as_text(first)) rec.right_most = place.column;
    return static_cast<unsigned char>(ch.bytes[ch.length - 1]);
}

int place_source_char(int c) {
    if (c == '}' && is_text_close_brace()) c = kTextCloseBrace;
    if (place.escape) return place_escaped(c);
    // Most characters that come one at a time are line ends.
    if (c == '\n') return place_newline();
    int placed = c;
    switch (c) {
        case '\t': return place_tab();
        case '"':
        case '\'':
            placed = place_char(c);
            if (placed == c) scan::apply_quote_rule(place.lex, c);
            return placed;
        case '#':
            placed = place_char(c);
            if (placed == c && place.lex == LexState::Code) place.preprocessor = true;
            return placed;
        case '*':
            placed = place_char(c);
            if (placed == c && place.previous == '/' && place.lex == LexState::Code) {
                place.lex = LexState::BlockComment;
            }
            return placed;
        case '/':
            placed = place_char(c);
            if (placed != c) return placed;
            if (place.previous == '*' && place.lex == LexState::BlockComment) {
                place.lex = LexState::Code;
            } else if (place.previous == '/' && place.lex == LexState::Code) {
                place.lex = LexState::LineComment;
            }
            return placed;
        case '\\':
            placed = place_char(c);
            if (placed == c) place.escape = true;
            return placed;
        case '{':
            if (place.lex == LexState::Code) return open_brace();
            return place_char(c);
        case '}':
            if (place.lex == LexState::Code) return close_brace();
            return place_char(c);
        default: return place_char(c);
    }
}

}  // namespace

void reset_printouts() {
    ring = box::LookaheadRing{};
    place = PlacingState{};
    box::reset_box_run();
    reset_normal_run();
    reset_sidebar_run();
}

void reset_printout() {
    ring.write = 0;
    ring.read = 0;
    ring.write_line = 0;
    ring.read_line = 0;
    ring.lines_full = false;
    ring.taken = 0;
    ring.first_ruled = 0;
    ring.end_ruled = 0;
    ring.plain_end = 0;
    ring.due_read = 0;
    place = PlacingState{};
    start_record();
    box::reset_drawing();
    output::reset_line_counters();
    output::set_comment_font_flag(false);
    xref::reset_symbol_scan(true);
}

void box_printout() {
    place.measured = output::source_in_characters();
    ring.measured = place.measured;
    output::tell_part_begun(output::PartKind::BoxListing);
    scan::plan_branches();
    put_ring('\n');
    if (place.measured) {
        scan::read_all(measured_placing_stops, run_limit, place_run, [](int c) {
            place.previous = c >= 0x80 && c < 0x100 ? place_whole_char(c) : place_source_char(c);
        });
    } else {
        scan::read_all(placing_stops, run_limit, place_run, [](int c) { place.previous = place_source_char(c); });
    }
    box::print_rest();
    output::emit_text("\n\n");
    if (output::comment_font()) output::comment_font_off();
}

}  // namespace tarvelon::print
