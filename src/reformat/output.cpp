// The reformatter's output line: tokens and whole lines are put into one
// buffer, which is written out at its newline, broken at blanks when it is
// too long for the line width.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "options/settings.h"
#include "reformat/state.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "scan/classes.h"

namespace tarvelon::reformat {

namespace {

using options::settings;

std::string* captured = nullptr;

// A line laid out but not written: its flush and its forced break run as
// they would, and only tell whether a piece began with the marked text.
struct DryRun {
    bool on = false;
    bool alone = false;
};
DryRun dry;
constexpr char16_t kMark = 0xFFFF;

int width() { return settings.line_width; }

// The CR of a CR LF line end: it belongs to the line end, not to the line.
[[gnu::noinline]] void emit_cr() {
    if (dry.on) return;
    if (captured != nullptr) {
        captured->push_back('\r');
        return;
    }
    output::emit_char('\r');
}

void emit_blanks(int n) {
    if (dry.on) return;
    if (captured != nullptr) {
        if (n > 0) captured->append(static_cast<std::size_t>(n), ' ');
        return;
    }
    output::emit_blanks(n);
}

// With `SingleColumn` the line is known to take a column a cell (measured
// text): its cells need no looking at again.
template <bool SingleColumn = false>
void emit_range(std::u16string_view text, std::size_t from, std::size_t to) {
    if (dry.on) {
        while (from < to && (text[from] == u' ' || text[from] == kHardSpace)) ++from;
        if (from < to && text[from] == kMark) dry.alone = true;
        return;
    }
    if (captured != nullptr) {
        // The bytes of the cells, a hard space as a blank, in one step.
        const std::size_t at = captured->size();
        captured->resize(at + (to - from));
        char* out = captured->data() + at;
        for (std::size_t i = from; i < to; ++i) {
            char16_t c = text[i];
            *out++ = c == kHardSpace ? ' ' : static_cast<char>(c & 0xFF);
        }
        return;
    }
    if constexpr (SingleColumn) {
        output::emit_single_column_cells(text.substr(from, to - from), kHardSpace);
    } else {
        output::emit_cells(text.substr(from, to - from), kHardSpace);
    }
}

// In measured text the length at which a forced break is due grows while
// the line holds fewer columns than cells; the next line starts from twice
// the width again.
void restart_forced_break_length() { rf.out.forced_break_length = static_cast<std::size_t>(2 * width()); }

// Only a plain blank breaks a line: the blanks of strings, character
// constants and comments are hard spaces.
bool is_break_blank(char16_t c) { return c == ' '; }

// ---- Measured text: the columns of a line are those of its characters,
// and a character of several bytes is never cut. Out of line: text of one
// column a cell takes none of this.

// The characters of cells one after the other, with the column each starts in.
struct ColumnWalk {
    std::u16string_view cells;
    std::size_t at;
    int column = 0;
    // Steps over the character at `at`.
    void step() {
        char16_t c = cells[at];
        if (c < 0x80 || c > 0xFF) {
            ++at;
            ++column;
            return;
        }
        char bytes[4];
        std::size_t n = 0;
        while (n < 4 && at + n < cells.size() && cells[at + n] <= 0xFF) {
            bytes[n] = static_cast<char>(cells[at + n]);
            ++n;
        }
        platform::SourceChar ch = platform::measure_char(bytes, n);
        at += static_cast<std::size_t>(ch.length);
        column += ch.columns;
    }
};

// The columns of cells: a column a cell, or in measured text those of
// their characters.
template <bool Measured>
int columns_in(std::u16string_view cells) {
    if constexpr (Measured) {
        return measured_columns(cells);
    } else {
        return static_cast<int>(cells.size());
    }
}

// The columns of the line's cells from `from` to `to`.
template <bool Measured>
int columns_between(std::size_t from, std::size_t to) {
    if constexpr (Measured) {
        return measured_columns(rf.out.buffer.view().substr(from, to - from));
    } else {
        return static_cast<int>(to - from);
    }
}

// The right-most break blank of the rest from pos that starts in a column
// from `to` up to `from` (counted from pos).
[[gnu::noinline]] std::optional<std::size_t> measured_search_back(std::size_t pos, std::size_t end, int from, int to) {
    ColumnWalk walk{rf.out.buffer.view().substr(0, end), pos};
    std::optional<std::size_t> found;
    while (walk.at < end && walk.column <= from) {
        if (walk.column >= to && is_break_blank(walk.cells[walk.at])) found = walk.at;
        walk.step();
    }
    return found;
}

// The first break blank of the rest from pos in a column from `from` on,
// short of the column `before` and of the end.
[[gnu::noinline]] std::optional<std::size_t> measured_search_forward(std::size_t pos, std::size_t end, int from,
                                                                     int before) {
    ColumnWalk walk{rf.out.buffer.view().substr(0, end), pos};
    while (walk.at < end && walk.column < before) {
        if (walk.column >= from && is_break_blank(walk.cells[walk.at])) return walk.at;
        walk.step();
    }
    return std::nullopt;
}

// The right-most break blank of the rest from column `from` back to `to`.
template <bool Measured>
std::optional<std::size_t> search_back(std::size_t pos, std::size_t end, int from, int to) {
    if constexpr (Measured) return measured_search_back(pos, end, from, to);
    const LineBuffer& b = rf.out.buffer;
    for (int col = from; col >= to; --col) {
        std::size_t i = pos + static_cast<std::size_t>(col);
        if (i < end && is_break_blank(b[i])) return i;
    }
    return std::nullopt;
}

template <bool Measured>
std::optional<std::size_t> search_forward(std::size_t pos, std::size_t end, int from) {
    if constexpr (Measured) return measured_search_forward(pos, end, from, INT_MAX);
    const LineBuffer& b = rf.out.buffer;
    for (std::size_t i = pos + static_cast<std::size_t>(from); i < end; ++i) {
        if (is_break_blank(b[i])) return i;
    }
    return std::nullopt;
}

bool only_blanks(std::size_t from, std::size_t to) {
    std::u16string_view b = rf.out.buffer.view().substr(from, to - from);
    return std::all_of(b.begin(), b.end(), is_break_blank);
}

bool only_backslash_after(std::size_t from, std::size_t to) {
    const LineBuffer& b = rf.out.buffer;
    while (from < to && is_break_blank(b[from])) ++from;
    return from + 1 == to && b[from] == u'\\';
}

// Blanks before a continued piece: its column in the wrap modes, else as
// many as put the piece flush right.
int continuation_blanks(int rest_length) {
    if (rf.out.wrap_mode != 0) return rf.out.continuation_column;
    return width() - rest_length - 1;
}

void report_far_break(std::size_t break_point) {
    if (dry.on) return;
    output::report_error(break_point < 240, "A token is too long.");
}

// Where the rest from pos is broken, or nothing when it is written whole.
template <bool Measured>
std::optional<std::size_t> find_break(std::size_t pos, std::size_t end, int d, bool& skip_indent) {
    const int w = width();
    skip_indent = false;
    // A directive piece ends in a blank and a backslash within the width.
    int from = rf.out.preprocessor ? w - 3 : w - 1;
    std::optional<std::size_t> bp = search_back<Measured>(pos, end, from, w / 3);
    if (!bp) {
        if (d < w + 12) return std::nullopt;
        bp = search_forward<Measured>(pos, end, w);
        if (!bp) return std::nullopt;
    }
    // A directive line's own closing backslash is no piece of its own.
    if (rf.out.preprocessor && only_backslash_after(*bp + 1, end)) return std::nullopt;
    report_far_break(*bp);
    if (d < w + 12) return std::nullopt;
    // Only indentation before the break: the continuation blanks take its
    // place, and no line of nothing but blanks is written.
    if (only_blanks(pos, *bp)) {
        skip_indent = true;
        return bp;
    }
    const int before_break = columns_between<Measured>(pos, *bp);
    if (before_break < rf.out.continuation_column) {
        // Program text before the break is never dropped.
        bp = search_forward<Measured>(pos, end, w);
        if (bp) report_far_break(*bp);
    }
    return bp;
}

void write_blank_lines_before() {
    OutputLine& o = rf.out;
    int n = std::max(o.blank_before, o.carried_blank);
    for (int i = 0; i < n; ++i) emit_out('\n');
    o.blank_before = 0;
}

bool is_line_end_blank(char16_t c) { return c == ' ' || c == kHardSpace || c == '\t'; }

// The end of the text from `from` to `to` without the blanks at its end.
std::size_t end_of_text(std::u16string_view b, std::size_t from, std::size_t to) {
    while (to > from && is_line_end_blank(b[to - 1])) --to;
    return to;
}

enum class Flush {
    LineEnd,        // the newline of a logical line
    ForcedPart,     // the first part of a forced break: a directive goes on after it
    TokenNewline,   // a newline inside a token (a literal continued with a backslash)
};

// Only the end of a logical line is followed by its blank lines.
// The pieces of a line as long as the width or longer that end at a break
// blank, each with its line end. Gives where the rest starts (after
// `continued` pieces), or npos when nothing is left of the line. Out of
// line, as most lines are shorter.
template <bool Measured, bool SingleColumn = false>
[[gnu::noinline]] std::size_t write_broken_pieces(std::u16string_view b, std::size_t end, bool& continued) {
    const OutputLine& o = rf.out;
    std::size_t pos = 0;
    // The columns of the rest, counted once and taken down piece by piece.
    int rest = columns_between<Measured>(pos, end);
    while (rest >= width()) {
        bool skip_indent = false;
        std::optional<std::size_t> bp = find_break<Measured>(pos, end, rest, skip_indent);
        if (!bp) break;
        if (skip_indent) {
            rest -= columns_between<Measured>(pos, *bp + 1);
            pos = *bp + 1;
            continued = true;
            continue;
        }
        if (continued) emit_blanks(continuation_blanks(rest));
        emit_range<SingleColumn>(b, pos, end_of_text(b, pos, *bp));
        if (o.preprocessor) {
            emit_out(' ');
            emit_out('\\');
        }
        emit_out('\n');
        rest -= columns_between<Measured>(pos, *bp + 1);
        pos = *bp + 1;
        continued = true;
        if (pos >= end) return std::u16string_view::npos;
    }
    return pos;
}

template <bool Measured, bool SingleColumn = false>
void flush_pieces_as(Flush kind) {
    const bool forced = kind != Flush::LineEnd;
    OutputLine& o = rf.out;
    if (!o.carried_over) write_blank_lines_before();
    if (rf.layout.line_state == kLineStart) rf.layout.line_state = kLineCode;
    const std::u16string_view b = o.buffer.view();
    // The one newline a line buffer can hold is the one a forced break put
    // there, just before the break limit.
    std::size_t end = o.break_limit == std::u16string::npos ? b.size() : std::min(o.break_limit - 1, b.size());
    // No line ends in blanks, but one that goes on inside a literal: the
    // blanks are the literal's.
    if (kind != Flush::TokenNewline) end = end_of_text(b, 0, end);
    std::size_t pos = 0;
    bool continued = false;
    if (columns_in<Measured>(b.substr(0, end)) >= width()) {
        pos = write_broken_pieces<Measured, SingleColumn>(b, end, continued);
    }
    if (pos != std::u16string_view::npos) {
        if (continued && pos < end) emit_blanks(continuation_blanks(columns_in<Measured>(b.substr(pos, end - pos))));
        emit_range<SingleColumn>(b, pos, end);
        if (kind == Flush::ForcedPart && o.preprocessor) {
            emit_out(' ');
            emit_out('\\');
        }
        emit_out('\n');
    }
    if (!forced) {
        o.carried_copied_base = o.copied_after > 0 && o.blank_after == o.copied_after ? o.copied_after_base : -1;
        o.carried_blank = o.blank_after;
        o.blank_after = 0;
        o.copied_after = 0;
    }
    // Every flush ends the text of a line: the length at which a forced
    // break is due starts again for the next.
    if constexpr (Measured) restart_forced_break_length();
}

// A line of one column a cell, as most are, takes the plain way in
// measured text too.
void flush_pieces(Flush kind) {
    if (rf.measured) [[unlikely]] {
        if (!rf.plain_input && !output::cells_are_plain(rf.out.buffer.view())) {
            flush_pieces_as<true>(kind);
            return;
        }
        flush_pieces_as<false, true>(kind);
        restart_forced_break_length();
        return;
    }
    flush_pieces_as<false>(kind);
}

// The line's last token does not end a block or a head, and no else stands
// before what follows.
bool line_ended_plainly() {
    const TokenEnds& last = rf.tok.prev_ends;
    if (last.size == 0) return false;
    char16_t c = last.first;
    if (c == '{' || c == '}' || c == ')') return false;
    return rf.tok.keyword_class != KW_ELSE;
}

// A blank of the line's indentation is no break point: the first part
// would hold nothing but blanks.
std::optional<std::size_t> forced_break_blank() {
    const LineBuffer& b = rf.out.buffer;
    const int w = width();
    int indentation = 0;
    while (static_cast<std::size_t>(indentation) < b.size() && is_break_blank(b[static_cast<std::size_t>(indentation)])) {
        ++indentation;
    }
    if (rf.measured) [[unlikely]] {
        // The blanks of the indentation take a column a cell.
        std::optional<std::size_t> back =
            measured_search_back(0, b.size(), w - 1, std::max(w - w / 2, indentation));
        if (back) return back;
        return measured_search_forward(0, b.size(), std::max(w + 1, indentation), w + 1 + (w - 3));
    }
    for (int col = w - 1; col > w - 1 - w / 2 && col >= indentation; --col) {
        if (col >= 0 && is_break_blank(b[static_cast<std::size_t>(col)])) return col;
    }
    for (int col = w + 1; col < w + 1 + (w - 3); ++col) {
        if (static_cast<std::size_t>(col) >= b.size()) break;
        if (col >= indentation && is_break_blank(b[static_cast<std::size_t>(col)])) return col;
    }
    return std::nullopt;
}

// What the join test asks of a character, per byte: made when a file
// starts, after the character classes have been changed, as one lookup
// costs less than the tests it stands for.
enum : unsigned char {
    kJoinName = 1,
    kJoinDigit = 2,
    kJoinAssignable = 4,
    kJoinDoubles = 8,
    kJoinOperator = 16,     // may join the character after it into an operator
    kJoinMayFollow = 32,    // may join the character before it into one token
};
std::array<unsigned char, 256> join_classes{};

bool is_assignable_operator_char(int c) {
    switch (c) {
        case '<': case '>': case '=': case '!': case '+': case '-':
        case '*': case '/': case '%': case '&': case '|': case '^':
            return true;
        default:
            return false;
    }
}

// The characters that read as one operator when doubled ("--", "::", "##", "..").
bool doubles_into_operator(int c) {
    switch (c) {
        case '-': case '+': case '&': case '|': case '<': case '>':
        case ':': case '#': case '.':
            return true;
        default:
            return false;
    }
}

std::optional<ClassSnapshot> join_classes_made_for;

void make_join_classes() {
    ClassSnapshot classes = class_snapshot();
    if (join_classes_made_for == classes) return;
    join_classes_made_for = classes;
    for (int c = 0; c < 256; ++c) {
        unsigned bits = 0;
        if (is_name_byte(c)) bits |= kJoinName;
        if (scan::is_digit(c)) bits |= kJoinDigit;
        if (is_assignable_operator_char(c)) bits |= kJoinAssignable;
        if (doubles_into_operator(c)) bits |= kJoinDoubles;
        if ((bits & (kJoinAssignable | kJoinDoubles)) != 0 || c == '.' || c == '/' || c == '-') {
            bits |= kJoinOperator;
        }
        // The characters that the rules of would_join ask for after the seam.
        if ((bits & (kJoinName | kJoinDigit | kJoinDoubles)) != 0 || c == '.' || c == '+' || c == '-' ||
            c == '=' || c == '*' || c == '/' || c == '>') {
            bits |= kJoinMayFollow;
        }
        join_classes[static_cast<std::size_t>(c)] = static_cast<unsigned char>(bits);
    }
}

unsigned join_class(char16_t c) { return c < 256 ? join_classes[c] : 0; }

bool starts_number(const TokenEnds& prev) {
    return (join_class(prev.first) & kJoinDigit) != 0 ||
           (prev.first == '.' && prev.size > 1 && (join_class(prev.second) & kJoinDigit) != 0);
}

// Two tokens put together must not read as one other token: "- -x" never
// becomes "--x", "> =" never ">=", "/ *p" never a comment, two names
// never one.
bool would_join(const TokenEnds& prev, const Cells& text) {
    if (prev.size == 0 || text.empty()) return false;
    char16_t b = text.front();
    unsigned cb = join_class(b);
    // Most tokens put with no blank before them begin with a character that
    // joins nothing before it: a bracket, a ';' or a ','.
    if ((cb & kJoinMayFollow) == 0) return false;
    char16_t a = prev.last;
    unsigned ca = join_class(a);
    if ((ca & cb & kJoinName) != 0) return true;
    // A number takes a '.' into itself ("1" ".5" would read as "1.5"), and
    // a '.' takes a digit after it.
    if (b == '.' && starts_number(prev)) return true;
    // "0x1p" "--" would read as the number "0x1p-" and a "-".
    if ((b == '+' || b == '-') && (a == 'e' || a == 'E' || a == 'p' || a == 'P') &&
        starts_number(prev)) {
        return true;
    }
    // Most other tokens end in a character that joins nothing after it
    // but a name.
    if ((ca & kJoinOperator) == 0) return false;
    if (a == '.' && (cb & kJoinDigit) != 0) return true;
    if (b == '=' && (ca & kJoinAssignable) != 0) return true;
    if (a == '/' && (b == '*' || b == '/')) return true;
    if (a != b) return a == '-' && b == '>';
    return (ca & kJoinDoubles) != 0;
}

// Blanks to copy from: a copy of a short run costs a load and a store or
// two, where a fill stores a cell at a time.
constexpr std::size_t kBlankRun = 64;
constexpr std::array<char16_t, kBlankRun> kBlankCells = [] {
    std::array<char16_t, kBlankRun> cells{};
    cells.fill(u' ');
    return cells;
}();

[[gnu::noinline]] void put_blank_run(char16_t* at, std::size_t n) {
    while (n > kBlankRun) {
        copy_cells(at, kBlankCells.data(), kBlankRun);
        at += kBlankRun;
        n -= kBlankRun;
    }
    copy_cells(at, kBlankCells.data(), n);
}

// Most counts of blanks are none or one: a store costs less than a copy,
// and longer runs are copied out of line.
void put_blank_cells(char16_t* at, std::size_t n) {
    if (n == 1) {
        at[0] = u' ';
    } else if (n > 1) {
        put_blank_run(at, n);
    }
}

// A line that found no blank to break at grows whole; when it has grown
// this long, what it holds goes out now, as it stands, and the rest of the
// line follows it: an endless line takes no more memory than this.
constexpr std::size_t kLongLine = 1u << 21;

[[gnu::noinline]] void write_line_so_far() {
    OutputLine& o = rf.out;
    if (!o.carried_over) write_blank_lines_before();
    if (rf.layout.line_state == kLineStart) rf.layout.line_state = kLineCode;
    emit_range(o.buffer.view(), 0, o.buffer.size());
    o.buffer.clear();
    o.carried_over = true;
}

// Whether n more characters can join the line without bringing it to the
// length where a forced break is due.
bool run_fits(std::size_t n) {
    const OutputLine& o = rf.out;
    return o.buffer.size() + n < o.forced_break_length || (o.no_forced_break && o.buffer.size() + n < kLongLine);
}

// The characters that leave the line short of the forced break's length go
// in at once; the one that reaches it goes through put_char, which breaks
// the line, and the rest are taken the same way on the line that is left.
[[gnu::noinline]] void put_run_char_by_char(const char16_t* text, std::size_t n) {
    OutputLine& o = rf.out;
    while (n > 0) {
        std::size_t size = o.buffer.size();
        std::size_t limit = o.no_forced_break ? kLongLine : o.forced_break_length;
        std::size_t quiet = size + 1 < limit ? std::min(n, limit - 1 - size) : 0;
        if (quiet > 0) std::memcpy(o.buffer.extend(quiet), text, quiet * sizeof(char16_t));
        text += quiet;
        n -= quiet;
        if (n == 0) return;
        put_char(*text);
        ++text;
        --n;
    }
}

// Characters without a newline, put as put_char would put them one by one.
inline void put_run(const char16_t* text, std::size_t n) {
    if (run_fits(n)) {
        rf.out.buffer.append(text, n);
        return;
    }
    put_run_char_by_char(text, n);
}

bool holds_newline(std::u16string_view text) { return text.find(u'\n') != std::u16string_view::npos; }

// Only a literal can hold a newline, one escaped with a backslash: the
// lexer notes it as it reads one.
bool token_holds_newline(const TokenState& t) {
    return (t.kind == TOK_STRING || t.kind == TOK_CHAR) && t.over_lines;
}

// A literal continued over a line end with a backslash keeps its lines as
// they stand: no blank line and no blanks may come between them.
[[gnu::noinline]] void put_literal_over_lines(const TokenState& t) {
    OutputLine& o = rf.out;
    for (char16_t c : t.text) {
        if (c != '\n') {
            put_char(c);
            continue;
        }
        flush_pieces(Flush::TokenNewline);
        o.buffer.clear();
        o.carried_over = true;
    }
}

void put_token_text(const TokenState& t) {
    if (token_holds_newline(t)) {
        put_literal_over_lines(t);
        return;
    }
    put_run(t.text.data(), t.text.size());
}

// A failed check of the token order is reported out of line: it never
// happens in a sound run, and its message would weigh on every token.
[[gnu::noinline]] void report_failed_check(std::string_view message) { output::report_error(false, message); }

// Out of line, so that the common case below needs few registers.
[[gnu::noinline]] void put_blanks_then_token(int blanks, const TokenState& t) {
    put_blanks(blanks);
    put_token_text(t);
}

// The blanks and the token in one step when both fit the line, as they
// would go one after the other.
void put_blanks_and_token(int blanks, const TokenState& t) {
    const std::size_t b = blanks > 0 ? static_cast<std::size_t>(blanks) : 0;
    const std::size_t n = t.text.size();
    if (token_holds_newline(t) || !run_fits(b + n)) {
        put_blanks_then_token(blanks, t);
        return;
    }
    char16_t* at = rf.out.buffer.extend(b + n);
    put_blank_cells(at, b);
    copy_cells(at + b, t.text.data(), n);
}

}  // namespace

void start_output_line() {
    rf.out = OutputLine{};
    rf.out.forced_break_length = static_cast<std::size_t>(2 * width());
    make_join_classes();
}

void put_char(int c) {
    OutputLine& o = rf.out;
    if (c == '\n') {
        o.prev_line_plain = line_ended_plainly();
        flush_line();
        o.wrap_mode = 0;
        o.carried_over = false;
        o.no_forced_break = false;
        o.preprocessor = false;
        if (rf.layout.line_state <= kLineStart) rf.layout.last_comment_length = 0;
        o.buffer.clear();
        return;
    }
    if (c < 0) return;
    o.buffer.push_back(static_cast<char16_t>(c));
    if (o.buffer.size() >= o.forced_break_length) {
        if (!o.no_forced_break) {
            forced_break();
        } else if (o.buffer.size() >= kLongLine) {
            write_line_so_far();
        }
    }
}

void put_string(const Text& s) {
    if (!holds_newline(s)) {
        put_run(s.data(), s.size());
        return;
    }
    for (char16_t c : s) put_char(c);
}

void put_line_piece(std::u16string_view s) { put_run(s.data(), s.size()); }

void put_blanks(int count) {
    if (count <= 0) return;
    auto n = static_cast<std::size_t>(count);
    if (run_fits(n)) {
        put_blank_cells(rf.out.buffer.extend(n), n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) put_char(' ');
}

bool text_would_stand_alone(int blanks, int length) {
    const int w = width();
    const int column = output_column();
    // A line shorter than that is written whole.
    if (column == 0 || length <= 0 || column + std::max(0, blanks) + length < w + 12) return false;
    // The line laid out with the text (marked, and without a blank), and
    // flushed without being written; then everything is as it was.
    const OutputLine saved_out = rf.out;
    const LayoutState saved_layout = rf.layout;
    dry = DryRun{true, false};
    put_blanks(blanks);
    Cells text;
    text.push_back(kMark);
    text.append(static_cast<std::size_t>(length - 1), u'x');
    put_line_piece(text.view());
    put_char('\n');
    const bool alone = dry.alone;
    dry = DryRun{};
    rf.out = saved_out;
    rf.layout = saved_layout;
    return alone;
}

void drop_held_indent() {
    if (rf.layout.line_state < kLineComment) return;
    if (only_blanks(0, rf.out.buffer.size())) {
        rf.out.buffer.clear();
    }
}

void put_token(int blanks, bool new_line) {
    TokenState& t = rf.tok;
    if (t.kind == TOK_END) {
        t.written = true;
        return;
    }
    if (t.written) report_failed_check("assertion 2 failed.");
    // The text begins with an empty line: a first token that would stay on
    // the line begins the next one (read again, it is found there).
    if (rf.layout.line_state == kLineStart && rf.out.first_line_empty) [[unlikely]] new_line = true;
    if (t.continues) [[unlikely]] {
        // The rest of a token cut for its length joins it as it stood.
        blanks = 0;
        t.continues = false;
    } else if (new_line) {
        drop_held_indent();
        if (rf.layout.line_state <= kLineStart) put_char('\n');
        rf.out.continuation_column = t.statement_indent;
    } else if (blanks <= 0 && would_join(t.prev_ends, t.text)) {
        blanks = 1;
    }
    put_blanks_and_token(blanks, t);
    t.prev_ends = ends_of(t.text);
    t.prev_kind = t.kind;
    t.prev_keyword_class = t.keyword_class;
    t.written = true;
}

void flush_line() { flush_pieces(Flush::LineEnd); }

void emit_text_out(std::string_view text) {
    if (captured != nullptr) {
        captured->append(text);
        return;
    }
    output::emit_text(text);
}

void emit_out(int c) {
    if (dry.on) return;
    if (c == '\n' && rf.out.crlf) emit_cr();
    if (captured != nullptr) {
        captured->push_back(c == kHardSpace ? ' ' : static_cast<char>(c & 0xFF));
        return;
    }
    if (c == kHardSpace) {
        output::emit_literal_blank();
    } else {
        output::emit_char(c & 0xFF);
    }
}

int measured_columns(std::u16string_view cells) {
    if (rf.plain_input || output::cells_are_plain(cells)) return static_cast<int>(cells.size());
    platform::ColumnCount count;
    int columns = 0;
    for (char16_t c : cells) columns += platform::count_columns(count, static_cast<unsigned char>(c & 0xFF));
    return columns + platform::finish_columns(count);
}

namespace {

// In measured text the line may hold twice the line width in cells before
// it holds as many columns: the forced break is due again no sooner than
// the columns still missing, each a cell at the least, could come.
bool forced_break_due() {
    OutputLine& o = rf.out;
    const std::size_t length = static_cast<std::size_t>(2 * width());
    const auto columns = static_cast<std::size_t>(measured_columns(o.buffer.view()));
    if (columns >= length) return true;
    o.forced_break_length = o.buffer.size() + (length - columns);
    return false;
}

}  // namespace

void forced_break() {
    OutputLine& o = rf.out;
    const int w = width();
    if (rf.measured) [[unlikely]] {
        if (!forced_break_due()) return;
    }
    int noted = o.continuation_column;
    o.wrap_mode = 1;
    std::optional<std::size_t> k = forced_break_blank();
    if (!k) {
        // No blank to break at: the line stays whole and grows, and the
        // flush at its newline breaks it where it can.
        if (!dry.on) output::report_error(false, "A token is too long");
        o.no_forced_break = true;
        return;
    }
    o.buffer[*k] = '\n';
    o.break_limit = *k + 1;
    flush_pieces(Flush::ForcedPart);
    o.break_limit = std::u16string::npos;
    Text rest(o.buffer.view().substr(*k + 1));
    int r = columns_of(rest);
    int n = std::max(0, std::min(noted, w / 2 - 5));
    if (n + r >= w) {
        if (r < w) {
            n = w - r - 1;
        } else if (n > 20) {
            n = rf.style.indent_size;
        }
    }
    o.buffer.clear();
    o.buffer.append(static_cast<std::size_t>(n), u' ');
    o.buffer.append(rest.data(), rest.size());
    o.wrap_mode = 2;
    o.carried_over = true;
}

void capture_output(std::string* sink) { captured = sink; }

}  // namespace tarvelon::reformat
