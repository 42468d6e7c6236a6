#include <string_view>

#include "options/settings.h"
#include "print/run_state.h"
#include "print/line_number.h"
#include "print/printouts.h"
#include "output/channel.h"
#include "scan/branches.h"
#include "scan/lexer.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::print {

namespace {

using options::settings;

struct NormalState {
    bool printing = false;
    bool scanning = false;      // the identifier scan wants the program text
    bool measured = false;      // columns are those of the source's characters
    // The line has reached the line width; in measured text it is cut before
    // the next character but a mark that combines with the last one.
    bool cut_due = false;
    int column = 0;
    int line = 1;
    scan::PrintLexer lexer;
};

NormalState normal;

void next_line() {
    normal.line += 1;
    xref::set_scan_line(normal.line);
}

// After every line end, a wrapped one included: the extra line and the
// number of the line that goes on.
[[gnu::always_inline]] inline void finish_line_end() {
    if (settings.extra_lines) {
        if (settings.number_lines) print_line_number(0, NumberStyle::Normal);
        output::emit_text(settings.profile.line_end_text);
    }
    normal.column = 0;
    if (settings.number_lines) print_line_number(normal.line, NumberStyle::Normal);
}

// A line cut at the line width. An extra line after the break would stand
// inside the line a document joins again: it is told only without them.
[[gnu::noinline]] void cut_line() {
    normal.cut_due = false;
    if (!settings.extra_lines) output::tell_line_continued();
    output::emit_char('\n');
    finish_line_end();
}

// A line that reaches the line width goes on on the next output line; in
// measured text the cut waits for the next character.
void cut_full_line() {
    if (normal.column < settings.line_width) return;
    if (normal.measured) [[unlikely]] {
        normal.cut_due = true;
        return;
    }
    if (!settings.extra_lines) output::tell_line_continued();
    output::emit_char('\n');
    finish_line_end();
}

void print_char(int c) {
    output::emit_char(c);
    normal.column += 1;
    if (c == '\n') {
        next_line();
        finish_line_end();
    } else {
        cut_full_line();
    }
}

void output_char(int c) {
    if (normal.printing) {
        print_char(c);
        return;
    }
    output::check_escape();
    if (c == '\n') next_line();
}

void expand_tab() {
    if (!normal.printing) return;
    int n = scan::tab_width(normal.column);
    output::emit_blanks(n);
    normal.column += n;
}

// The slash that ends a block comment: printed in the comment font, then the
// normal font again. It counts in the column like any printed character.
void print_comment_end() {
    output::emit_char('/');
    normal.column += 1;
    output::comment_font_off();
    cut_full_line();
}

void switch_font(scan::LexEvent event) {
    if (!normal.printing) return;
    if (event == scan::LexEvent::CommentStart) output::comment_font_on();
    if (event == scan::LexEvent::LineCommentEnd) output::comment_font_off();
}

// A character of several bytes, or of other than one column, in measured
// text: it is printed whole, and goes on the next line when it would reach
// past the line width. No rule looks at its bytes but the backslash's.
[[gnu::noinline]] void handle_whole_char(int first) {
    scan::WholeChar ch = scan::read_rest_of_char(first);
    if (normal.cut_due && ch.columns > 0) cut_line();
    scan::LexEvent event = scan::apply_lex_rules(normal.lexer, first, scan::peek_char);
    if (normal.printing) {
        if (normal.column > 0 && normal.column + ch.columns > settings.line_width) cut_line();
        output::emit_line_text(ch.text());
        normal.column += ch.columns;
        cut_full_line();
    } else {
        output::check_escape();
    }
    for (char byte : ch.text()) {
        if (normal.scanning && scan::is_program_text(normal.lexer, event)) {
            xref::scan_identifier_char(static_cast<unsigned char>(byte));
        }
    }
    normal.lexer.previous = static_cast<unsigned char>(ch.bytes[ch.length - 1]);
}

void handle_char(int c) {
    scan::LexEvent event = scan::LexEvent::Plain;
    if (c == '\t' && !normal.lexer.escaped) {
        expand_tab();
    } else {
        event = scan::apply_lex_rules(normal.lexer, c, scan::peek_char);
        if (event == scan::LexEvent::CommentEnd) {
            // Neither program text nor the previous character.
            if (normal.printing) print_comment_end();
            return;
        }
        switch_font(event);
        if (c == '\n' && event != scan::LexEvent::Escaped) output::show_progress();
        output_char(c);
    }
    if (normal.scanning && scan::is_program_text(normal.lexer, event)) {
        xref::scan_identifier_char(c);
    }
    normal.lexer.previous = c;
}

// The bytes that some rule looks at; the others go a run at a time.
const scan::RunStops kNormalStops = scan::run_stops(std::string_view("\t\\\"'\n/*"));
// In measured text the bytes of 0x80 and above are taken a character at a
// time as well.
const scan::RunStops kMeasuredNormalStops = [] {
    scan::RunStops stops = kNormalStops;
    for (std::size_t c = 0x80; c < 256; ++c) stops[c] = true;
    return stops;
}();

// Characters that no rule looks at, as handle_char would take them one by
// one. The run ends where the line is cut, so the cut is made after it.
void take_run(std::string_view text) {
    if (normal.printing) {
        output::emit_line_text(text);
        normal.column += static_cast<int>(text.size());
        cut_full_line();
    } else {
        output::check_escape_for(static_cast<int>(text.size()));
    }
    if (normal.scanning && normal.lexer.state == scan::LexState::Code) {
        xref::scan_identifier_text(text);
    }
    normal.lexer.previous = static_cast<unsigned char>(text.back());
}

// In measured text a line cut that is due comes before the next character
// that takes a column.
void handle_measured_char(int c) {
    if (c >= 0x80) {
        handle_whole_char(c);
        return;
    }
    if (normal.cut_due) cut_line();
    handle_char(c);
}

// A run has no byte of 0x80 or above: a column a byte.
void take_measured_run(std::string_view text) {
    if (normal.cut_due) cut_line();
    if (normal.printing) {
        output::emit_single_column_text(text);
        normal.column += static_cast<int>(text.size());
        cut_full_line();
    } else {
        output::check_escape_for(static_cast<int>(text.size()));
    }
    if (normal.scanning && normal.lexer.state == scan::LexState::Code) {
        xref::scan_identifier_text(text);
    }
    normal.lexer.previous = static_cast<unsigned char>(text.back());
}

std::size_t run_limit() {
    if (normal.lexer.escaped) return 0;
    if (!normal.printing) return std::string_view::npos;
    int room = settings.line_width - normal.column;
    return room > 0 ? static_cast<std::size_t>(room) : 0;
}

}  // namespace

void reset_normal_run() { normal = NormalState{}; }

void normal_printout() {
    normal = NormalState{};
    normal.printing = settings.print_normal != 0;
    normal.scanning = xref::symbol_scan_started();
    normal.measured = output::source_in_characters();
    // The cross-reference follows the branches that keep the nesting.
    if (normal.scanning) scan::plan_branches();
    xref::set_scan_line(1);
    if (normal.printing) output::tell_part_begun(output::PartKind::NormalListing);
    if (normal.printing && settings.number_lines) print_line_number(1, NumberStyle::Normal);
    if (normal.measured) {
        scan::read_all([]() -> const scan::RunStops& { return kMeasuredNormalStops; }, run_limit, take_measured_run,
                       handle_measured_char);
        if (normal.cut_due) cut_line();
    } else {
        scan::read_all([]() -> const scan::RunStops& { return kNormalStops; }, run_limit, take_run, handle_char);
    }
    // A comment left open at the end of the file is closed for the next output.
    if (normal.printing && output::comment_font()) output::comment_font_off();
}

}  // namespace tarvelon::print
