// The side-bar printout: every source line unchanged, tabs expanded, each
// block marked by a bar in the blank margin left of the line that opens it.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "print/run_state.h"
#include "print/line_number.h"
#include "print/printouts.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "scan/branches.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::print {

namespace {

using options::settings;
using scan::LexState;

constexpr int kColumns = 200;

// A line longer than this goes out in pieces as it is read, so that an
// endless line takes no more memory than this: the first piece with the
// margin's marks, the others as they stand. Its columns are counted only as
// far as a column can still matter, so that no count outgrows its type.
constexpr std::size_t kLinePiece = 1 << 20;
constexpr int kColumnsCounted = 1 << 30;

// The font switches in the line buffer, outside the byte range so that
// they never count as columns of the line.
constexpr int kFontOn = 0x101;
constexpr int kFontOff = 0x102;

// A font switch before the line's character at `at` (at the line's end
// when `at` is its length).
struct FontSwitch {
    std::size_t at;
    int code;
};

// What the margin shows in one column. Kept as roles rather than
// characters: in the ASCII set both corners are '+'.
enum class Mark : unsigned char { Space, Bar, TopLeft, Junction, BottomLeft, Stub };

struct SideBarState {
    std::string line;                       // the current line's characters
    std::vector<FontSwitch> fonts;          // the line's font switches, in order
    std::string text;                       // a piece of the line as printed
    std::string margin;                     // the marked columns of the line as printed
    // An extra line's bars, and their converted form, made again only when
    // a mark or the next bar's column has changed since: most extra lines
    // follow lines that open and close no block.
    std::string extra;
    std::array<char, 4 * kColumns + 8> converted_extra{};
    std::size_t converted_extra_size = 0;
    unsigned extra_version = 0;
    int extra_bars = -1;                    // the next bar's column they were made for; -1 for none
    unsigned marks_version = 0;             // counts the changes of the marks and their forms
    bool margin_marks = false;              // the margin's piece holds marks, not the line's text
    // While the output converts the program's characters, the marks go to
    // it in their converted forms, kept ready: the margin's piece of marks
    // as it is gathered, and the form of each mark.
    bool converting = false;
    std::array<char, 4 * kColumns + 8> converted_margin{};
    std::size_t converted_size = 0;
    std::array<platform::ConvertedForm, 6> mark_forms{};
    // The character of each mark in the file's profile, for the margin's
    // columns looked up one by one.
    std::array<char, 6> mark_chars{};
    bool line_has_control = false;          // the line holds a control character
    bool line_has_wide = false;             // measured text: the line holds a byte of 0x80 or above
    // Pieces of the current line already printed: their columns, the
    // column of their first text (-1 while they held only blanks), and the
    // characters of their first columns, which the margin still looks at.
    bool line_started = false;
    int printed_columns = 0;
    int printed_first_text = -1;
    std::string printed_head;
    std::array<Mark, kColumns> columns{};   // the ColumnBuffer
    int next_bar = 0;                       // the least column for the next block's bar
    int mark_limit = 0;                     // no mark stands at this column or right of it
    int out_column = 0;
    int column = 0;                         // source column, for tab expansion
    bool measured = false;                  // columns are those of the source's characters
    int line_counter = 1;
    LexState lex = LexState::Code;
    bool escape = false;
    int previous = ' ';
    std::vector<bool> braces;               // open braces: true when it drew a bar
};

SideBarState bar;

Mark mark_at(int column) {
    return column >= 0 && column < kColumns ? bar.columns[static_cast<std::size_t>(column)]
                                            : Mark::Space;
}

void set_mark(int column, Mark m) {
    if (column < 0 || column >= kColumns) return;
    bar.columns[static_cast<std::size_t>(column)] = m;
    bar.marks_version += 1;
    if (m != Mark::Space) bar.mark_limit = std::max(bar.mark_limit, column + 1);
}

int mark_char(Mark m) {
    const auto& chars = settings.profile.box_chars;
    switch (m) {
        case Mark::Space: return ' ';
        case Mark::Bar: return chars[options::kSingleVertical];
        case Mark::TopLeft: return chars[options::kSingleTopLeft];
        case Mark::Junction: return chars[options::kJunction];
        case Mark::BottomLeft: return chars[options::kSingleBottomLeft];
        case Mark::Stub: return chars[options::kSingleHorizontal];
    }
    return ' ';
}

const platform::ConvertedForm& mark_form(Mark m) { return bar.mark_forms[static_cast<std::size_t>(m)]; }

// A mark's form after the converted margin so far: its four bytes at once,
// then a step past its own. The margin holds no more than kColumns marks.
[[gnu::always_inline]] inline void put_mark_form(Mark m) {
    const platform::ConvertedForm& form = mark_form(m);
    std::memcpy(bar.converted_margin.data() + bar.converted_size, &form, sizeof form);
    bar.converted_size += form.length;
}

std::string_view converted_margin() { return {bar.converted_margin.data(), bar.converted_size}; }

// The profile's characters may differ from file to file.
void make_mark_forms_ready() {
    bar.converting = output::program_chars_converted();
    bar.marks_version += 1;
    for (Mark m : {Mark::Space, Mark::Bar, Mark::TopLeft, Mark::Junction, Mark::BottomLeft, Mark::Stub}) {
        bar.mark_chars[static_cast<std::size_t>(m)] = static_cast<char>(mark_char(m));
    }
    if (!bar.converting) return;
    for (Mark m : {Mark::Space, Mark::Bar, Mark::TopLeft, Mark::Junction, Mark::BottomLeft, Mark::Stub}) {
        bar.mark_forms[static_cast<std::size_t>(m)] = platform::converted_form(static_cast<unsigned char>(mark_char(m)));
    }
}

void sidebar_put(int c) {
    if (c == '\n') {
        bar.out_column = 0;
        output::emit_text(settings.profile.line_end_text);
    } else if (c == kFontOn) {
        output::comment_font_on();
    } else if (c == kFontOff) {
        output::comment_font_off();
    } else if (c >= 32 && c <= 255) {
        output::emit_char(c);
        bar.out_column += 1;
    }
}

// Once its column is printed, a corner or junction goes on as a bar and a
// closing corner or stub is gone.
void settle_column(int k) {
    Mark m = mark_at(k);
    if (m == Mark::TopLeft || m == Mark::Junction) set_mark(k, Mark::Bar);
    if (m == Mark::BottomLeft || m == Mark::Stub) set_mark(k, Mark::Space);
}

// The character of the line in a column; a column the line does not reach
// is blank.
// The character of the line in a column, as the line is printed: control
// characters take none, and a character of several columns stands in each
// of them.
[[gnu::noinline]] int measured_char_in_column(int column) {
    const std::string& line = bar.line;
    int at = 0;
    for (std::size_t i = 0; i < line.size();) {
        auto c = static_cast<unsigned char>(line[i]);
        if (c < 32) {
            ++i;
            continue;
        }
        platform::SourceChar ch = c < 0x80 ? platform::SourceChar{1, 1} : platform::measure_char(line.data() + i, line.size() - i);
        if (column < at + ch.columns) return c;
        at += ch.columns;
        i += static_cast<std::size_t>(ch.length);
    }
    return ' ';
}

int char_in_column(int column) {
    if (bar.line_started) {
        if (column < 0 || static_cast<std::size_t>(column) >= bar.printed_head.size()) return ' ';
        return static_cast<unsigned char>(bar.printed_head[static_cast<std::size_t>(column)]);
    }
    if (column < 0) return ' ';
    if (bar.line_has_wide) return measured_char_in_column(column);
    if (static_cast<std::size_t>(column) >= bar.line.size()) return ' ';
    return static_cast<unsigned char>(bar.line[static_cast<std::size_t>(column)]);
}

int first_text_column() {
    if (bar.printed_first_text >= 0) return bar.printed_first_text;
    std::size_t k = bar.line.find_first_not_of(' ');
    if (k == std::string::npos) return bar.column;
    return std::min(kColumnsCounted, bar.printed_columns + static_cast<int>(k));
}

void add_font_switch(int code) { bar.fonts.push_back({bar.line.size(), code}); }

// The font switches that stand before the character at `at`.
void put_fonts_before(std::size_t at, std::size_t& font) {
    while (font < bar.fonts.size() && bar.fonts[font].at <= at) sidebar_put(bar.fonts[font++].code);
}

bool is_control(char c) { return static_cast<unsigned char>(c) < 32; }

void open_bar() {
    int c0 = first_text_column();
    int column = std::max(c0 - 2, bar.next_bar);
    // A bar that would stand beyond the margin's columns is not drawn; the
    // block's lines are printed all the same.
    if (column >= kColumns) {
        bar.braces.push_back(false);
        return;
    }
    bar.braces.push_back(true);
    set_mark(column, mark_at(column) == Mark::BottomLeft ? Mark::Junction : Mark::TopLeft);
    if (char_in_column(column) == ' ' && column + 1 < kColumns && mark_at(column + 1) == Mark::Space) {
        set_mark(column + 1, Mark::Stub);
    }
    bar.next_bar = column + 1;
}

void close_bar() {
    // The partner of a brace that drew no bar changes nothing, wherever
    // the bars stand.
    if (!bar.braces.empty() && !bar.braces.back()) {
        bar.braces.pop_back();
        return;
    }
    // With no bar to the left of the next one, a closing brace is text. The
    // next bar column alone decides this: a stub of an earlier close on the
    // line can leave it right of the open bars, and the brace then closes
    // by it all the same.
    if (bar.next_bar <= 0) return;
    if (!bar.braces.empty()) bar.braces.pop_back();
    int& next = bar.next_bar;
    if (mark_at(next - 1) == Mark::TopLeft) {
        // Opened on this same line: the block leaves no bar.
        next -= 1;
        set_mark(next, Mark::Space);
        set_mark(next + 1, Mark::Space);
    } else {
        if (char_in_column(next - 1) == ' ') set_mark(next, Mark::Stub);
        next -= 1;
        set_mark(next, Mark::BottomLeft);
    }
    while (next > 0) {
        next -= 1;
        if (mark_at(next) != Mark::Space) break;
    }
    if (mark_at(next) != Mark::Space && mark_at(next) != Mark::BottomLeft) next += 1;
}

// The bars of an extra line go out as one piece.
void print_extra_line() {
    if (settings.number_lines) print_line_number(0, NumberStyle::SideBar);
    std::string& marks = bar.extra;
    if (bar.extra_bars != bar.next_bar || bar.extra_version != bar.marks_version) {
        marks.clear();
        for (int k = 0; k < bar.next_bar; ++k) marks.push_back(bar.mark_chars[static_cast<std::size_t>(mark_at(k))]);
        if (bar.converting) {
            char* const start = bar.converted_extra.data();
            char* out = start;
            for (int k = 0; k < std::min(bar.next_bar, kColumns); ++k) {
                const platform::ConvertedForm& form = mark_form(mark_at(k));
                std::memcpy(out, &form, sizeof form);
                out += form.length;
            }
            bar.converted_extra_size = static_cast<std::size_t>(out - start);
        }
        bar.extra_bars = bar.next_bar;
        bar.extra_version = bar.marks_version;
    }
    if (!marks.empty()) {
        if (bar.converting) {
            output::emit_program_text(marks, std::string_view(bar.converted_extra.data(), bar.converted_extra_size));
        } else {
            output::emit_program_text(marks);
        }
    }
    output::emit_char('\n');
}

// Characters of the line as they stand; control characters are not
// printed and take no column.
template <bool Measured>
void print_piece(std::string_view piece) {
    if (bar.line_has_control && std::find_if(piece.begin(), piece.end(), is_control) != piece.end()) {
        std::string& text = bar.text;
        text.assign(piece);
        text.erase(std::remove_if(text.begin(), text.end(), is_control), text.end());
        piece = text;
    }
    if constexpr (Measured) {
        // A line without a byte of 0x80 or above has a column a byte.
        const int columns = bar.line_has_wide ? platform::measure_columns(piece) : static_cast<int>(piece.size());
        if (columns == static_cast<int>(piece.size())) {
            output::emit_single_column_text(piece);
        } else {
            output::emit_line_text(piece);
        }
        bar.out_column += columns;
    } else {
        output::emit_line_text(piece);
        bar.out_column += static_cast<int>(piece.size());
    }
}

// The rest of a line right of every mark, a piece between font switches at
// a time.
template <bool Measured>
void print_rest_of_line_as(std::size_t read, std::size_t font) {
    const std::string_view line = bar.line;
    // The margin may have been padded past the line's end.
    read = std::min(read, line.size());
    while (true) {
        std::size_t end = font < bar.fonts.size() ? bar.fonts[font].at : line.size();
        print_piece<Measured>(line.substr(read, end - read));
        read = end;
        if (font == bar.fonts.size()) return;
        put_fonts_before(read, font);
    }
}

void print_rest_of_line(std::size_t read, std::size_t font) {
    if (bar.measured) [[unlikely]] {
        print_rest_of_line_as<true>(read, font);
    } else {
        print_rest_of_line_as<false>(read, font);
    }
}

// Bars end and corners settle: the columns right of the last mark that
// still stands hold nothing, and the line is printed as it stands from there.
void shrink_mark_limit() {
    while (bar.mark_limit > 0 && mark_at(bar.mark_limit - 1) == Mark::Space) bar.mark_limit -= 1;
}

// Prints the line so far with the bars merged into its blank columns. In
// measured text a character stands in as many columns as it takes.
template <bool Measured>
void print_line_start_as() {
    output::show_progress();
    if (settings.number_lines) print_line_number(bar.line_counter, NumberStyle::SideBar);
    shrink_mark_limit();
    std::size_t read = 0;
    std::size_t font = 0;
    const std::size_t size = bar.line.size();
    // The columns with marks are gathered and go out as one piece, up to
    // the next font switch.
    std::string& margin = bar.margin;
    margin.clear();
    bar.converted_size = 0;
    // The margin's columns, which in measured text its bytes are not.
    int margin_columns = 0;
    auto columns_of_margin = [&margin, &margin_columns] {
        if constexpr (Measured) return margin_columns;
        return static_cast<int>(margin.size());
    };
    // A piece of the margin is either marks (with the blanks between them)
    // or the line's own characters.
    auto print_margin = [&margin, &margin_columns, &columns_of_margin] {
        if (margin.empty()) return;
        if (bar.margin_marks) {
            if (Measured && bar.converting) {
                output::emit_program_text(margin, converted_margin());
                bar.converted_size = 0;
            } else {
                output::emit_program_text(margin);
            }
        } else if (Measured && margin_columns == static_cast<int>(margin.size())) {
            output::emit_single_column_text(margin);
        } else {
            output::emit_line_text(margin);
        }
        bar.out_column += columns_of_margin();
        margin.clear();
        margin_columns = 0;
    };
    while (true) {
        if (font < bar.fonts.size() && bar.fonts[font].at <= read) {
            print_margin();
            put_fonts_before(read, font);
        }
        int column = bar.out_column + columns_of_margin();
        if (read >= size && column >= bar.next_bar) break;
        if (column >= bar.mark_limit) {
            print_margin();
            print_rest_of_line_as<Measured>(read, font);
            // The margin of the next bar reaches right of every mark left.
            if (bar.out_column < bar.next_bar) {
                output::emit_blanks(bar.next_bar - bar.out_column);
                bar.out_column = bar.next_bar;
            }
            break;
        }
        int c = read < size ? static_cast<unsigned char>(bar.line[read]) : ' ';
        ++read;
        // Control characters are not printed and take no column.
        if (c < 32) continue;
        bool mark = c == ' ';
        if (mark != bar.margin_marks) {
            print_margin();
            bar.margin_marks = mark;
        }
        if constexpr (Measured) {
            if (c >= 0x80) {
                // A character of several bytes covers the marks of all its columns.
                platform::SourceChar ch = platform::measure_char(bar.line.data() + read - 1, size - (read - 1));
                margin.append(bar.line, read - 1, static_cast<std::size_t>(ch.length));
                read += static_cast<std::size_t>(ch.length - 1);
                for (int k = 0; k < ch.columns; ++k) settle_column(column + k);
                margin_columns += ch.columns;
                continue;
            }
            margin_columns += 1;
        }
        if (mark) {
            const Mark m = mark_at(column);
            margin.push_back(bar.mark_chars[static_cast<std::size_t>(m)]);
            if constexpr (Measured) {
                if (bar.converting) put_mark_form(m);
            }
        } else {
            margin.push_back(static_cast<char>(c));
        }
        settle_column(column);
    }
    print_margin();
    // Corners and stubs that the line did not reach are settled as well,
    // so that none of them shows up on a later line.
    for (int k = bar.out_column; k < bar.mark_limit; ++k) settle_column(k);
}

void print_line_start() {
    if (bar.measured) [[unlikely]] {
        print_line_start_as<true>();
    } else {
        print_line_start_as<false>();
    }
}

void forget_printed_text() {
    bar.line.clear();
    bar.fonts.clear();
    bar.line_has_control = false;
    bar.line_has_wide = false;
}

// A line that has grown long: what it holds so far goes out now, without
// its line end; whatever margin it left of its text is printed with it.
void print_line_piece() {
    if (!bar.line_started) {
        bar.printed_head = bar.line.substr(0, kColumns + 1);
        std::size_t k = bar.line.find_first_not_of(' ');
        if (k != std::string::npos) bar.printed_first_text = static_cast<int>(k);
        print_line_start();
        bar.line_started = true;
    } else {
        std::size_t k = bar.line.find_first_not_of(' ');
        if (k != std::string::npos && bar.printed_first_text < 0) {
            bar.printed_first_text = std::min(kColumnsCounted, bar.printed_columns + static_cast<int>(k));
        }
        print_rest_of_line(0, 0);
    }
    bar.printed_columns = std::min(kColumnsCounted, bar.printed_columns + static_cast<int>(bar.line.size()));
    bar.out_column = std::min(bar.out_column, kColumnsCounted);
    // The source column counts on only for the tab stops.
    if (bar.column > kColumnsCounted) {
        int step = options::input_tab_size();
        bar.column -= (bar.column - kColumnsCounted / 2) / step * step;
    }
    forget_printed_text();
}

void print_line() {
    if (bar.lex == LexState::LineComment) {
        bar.lex = LexState::Code;
        add_font_switch(kFontOff);
    }
    if (bar.line_started) {
        print_rest_of_line(0, 0);
        bar.line_started = false;
        bar.printed_columns = 0;
        bar.printed_first_text = -1;
        bar.printed_head.clear();
    } else {
        print_line_start();
    }
    sidebar_put('\n');
    if (settings.extra_lines) print_extra_line();
    forget_printed_text();
}

void check_line_length() {
    if (bar.line.size() >= kLinePiece) print_line_piece();
}

void store(int c) {
    if (c == '\n') {
        bar.column = 0;
        bar.line_counter += 1;
        xref::set_scan_line(bar.line_counter);
    } else {
        bar.line.push_back(static_cast<char>(c));
        bar.column += 1;
        if (c < 32) bar.line_has_control = true;
        check_line_length();
    }
    output::check_escape();
}

void finish(int c) {
    if (bar.lex == LexState::Code) xref::scan_identifier_char(c);
    bar.previous = c;
}

void expand_tab() {
    int blanks = options::input_tab_size() - bar.column % options::input_tab_size();
    bar.line.append(static_cast<std::size_t>(blanks), ' ');
    bar.column += blanks;
    check_line_length();
}

void handle_unescaped(int c) {
    switch (c) {
        case '"':
        case '\'':
            scan::apply_quote_rule(bar.lex, c);
            break;
        case '/':
            if (bar.previous == '*' && bar.lex == LexState::BlockComment) {
                bar.line.push_back('/');
                add_font_switch(kFontOff);
                bar.column += 1;
                bar.lex = LexState::Code;
                finish(c);
                return;
            } else {
                int next = scan::peek_char();
                if ((next == '/' || next == '*') && bar.lex == LexState::Code) {
                    bar.lex = next == '/' ? LexState::LineComment : LexState::BlockComment;
                    add_font_switch(kFontOn);
                }
            }
            break;
        case '\t':
            expand_tab();
            finish(c);
            return;
        case '\\': bar.escape = true; break;
        case '\n': print_line(); break;
        // The braces of a branch that would break the nesting are text.
        case '{':
            if (bar.lex == LexState::Code && !scan::line_is_shadowed(bar.line_counter)) open_bar();
            break;
        case '}':
            if (bar.lex == LexState::Code && !scan::line_is_shadowed(bar.line_counter)) close_bar();
            break;
        default: break;
    }
    store(c);
    finish(c);
}

// A character of 0x80 or above in measured text is stored whole, with the
// columns it takes; no rule looks at its bytes.
[[gnu::noinline]] void store_whole_char(int first) {
    bar.escape = false;
    scan::WholeChar ch = scan::read_rest_of_char(first);
    bar.line.append(ch.text());
    bar.line_has_wide = true;
    bar.column += ch.columns;
    output::check_escape();
    for (char byte : ch.text()) {
        if (bar.lex == LexState::Code) xref::scan_identifier_char(static_cast<unsigned char>(byte));
    }
    bar.previous = static_cast<unsigned char>(ch.bytes[ch.length - 1]);
    check_line_length();
}

void handle(int c) {
    if (bar.escape) {
        bar.escape = false;
        // An escaped newline still ends the printed line.
        if (c == '\n') print_line();
        store(c);
        finish(c);
        return;
    }
    handle_unescaped(c);
}

void start_file() {
    output::tell_part_begun(output::PartKind::SideBarListing);
    forget_printed_text();
    bar.line_started = false;
    bar.printed_columns = 0;
    bar.printed_first_text = -1;
    bar.printed_head.clear();
    bar.columns.fill(Mark::Space);
    bar.marks_version += 1;
    bar.out_column = 0;
    bar.next_bar = 0;
    bar.mark_limit = 0;
    bar.braces.clear();
    sidebar_put('\n');
    bar.line_counter = 1;
    bar.column = 0;
    bar.lex = LexState::Code;
    bar.escape = false;
    bar.previous = ' ';
    xref::set_scan_line(1);
}

// The bytes that some rule looks at; the others are stored a run at a time.
// Control characters are taken one by one too, so that a line is known to
// hold one without a search.
const scan::RunStops kSideBarStops = [] {
    scan::RunStops stops = scan::run_stops(std::string_view("\"'/\t\\\n{}"));
    for (int c = 0; c < 32; ++c) stops[static_cast<std::size_t>(c)] = true;
    return stops;
}();
// In measured text the bytes of 0x80 and above are taken a character at a
// time as well.
const scan::RunStops kMeasuredSideBarStops = [] {
    scan::RunStops stops = kSideBarStops;
    for (std::size_t c = 0x80; c < 256; ++c) stops[c] = true;
    return stops;
}();

// Characters that no rule looks at, stored as store and finish would store
// them one by one.
void store_run(std::string_view text) {
    bar.line.append(text);
    bar.column += static_cast<int>(text.size());
    output::check_escape_for(static_cast<int>(text.size()));
    if (bar.lex == LexState::Code && xref::symbol_scan_started()) {
        xref::scan_identifier_text(text);
    }
    bar.previous = static_cast<unsigned char>(text.back());
    check_line_length();
}

// After a backslash the next character is taken alone.
std::size_t run_limit() { return bar.escape ? 0 : std::string_view::npos; }

}  // namespace

void reset_sidebar_run() { bar = SideBarState{}; }

void sidebar_printout() {
    scan::plan_branches();
    start_file();
    bar.measured = output::source_in_characters();
    make_mark_forms_ready();
    bar.converted_size = 0;
    if (bar.measured) {
        scan::read_all([]() -> const scan::RunStops& { return kMeasuredSideBarStops; }, run_limit, store_run,
                       [](int c) {
                           if (c >= 0x80) {
                               store_whole_char(c);
                           } else {
                               handle(c);
                           }
                       });
    } else {
        scan::read_all([]() -> const scan::RunStops& { return kSideBarStops; }, run_limit, store_run, handle);
    }
    if (!bar.line.empty() || !bar.fonts.empty() || bar.line_started) print_line();
    if (output::comment_font()) output::comment_font_off();
}

}  // namespace tarvelon::print
