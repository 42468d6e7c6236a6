#include "options/settings.h"
#include "print/line_number.h"
#include "print/printouts.h"
#include "run/channel.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::print {

namespace {

using options::settings;
using scan::LexState;

struct NormalState {
    bool printing = false;
    int column = 0;
    int line = 1;
    LexState lex = LexState::Code;
    bool escaped = false;
    int previous = ' ';
};

NormalState normal;

void next_line() {
    normal.line += 1;
    xref::set_scan_line(normal.line);
}

// After every line end, a wrapped one included: the extra line and the
// number of the line that goes on.
void finish_line_end() {
    if (settings.extra_lines) {
        if (settings.number_lines) print_line_number(0, NumberStyle::Normal);
        run::emit_text(settings.profile.line_end_text);
    }
    normal.column = 0;
    if (settings.number_lines) print_line_number(normal.line, NumberStyle::Normal);
}

void print_char(int c) {
    run::emit_char(c);
    normal.column += 1;
    if (c == '\n') {
        next_line();
        finish_line_end();
    } else if (normal.column >= settings.line_width) {
        run::emit_char('\n');
        finish_line_end();
    }
}

void output_char(int c) {
    if (normal.printing) {
        print_char(c);
        return;
    }
    run::check_escape();
    if (c == '\n') next_line();
}

void expand_tab() {
    if (!normal.printing) return;
    for (int n = scan::tab_width(normal.column); n > 0; --n) {
        run::emit_char(' ');
        normal.column += 1;
    }
}

void font_on() {
    if (normal.printing) run::comment_font_on();
}

void font_off() {
    if (normal.printing) run::comment_font_off();
}

void start_comment_if_any() {
    int next = scan::peek_char();
    if (normal.lex != LexState::Code) return;
    if (next == '/' || next == '*') {
        normal.lex = next == '/' ? LexState::LineComment : LexState::BlockComment;
        font_on();
    }
}

// The slash that ends a block comment: printed in the comment font, then the
// normal font again. It is no program text for the scanner.
void end_block_comment() {
    if (normal.printing) {
        run::emit_char('/');
        normal.column += 1;
        run::comment_font_off();
        if (normal.column >= settings.line_width) {
            run::emit_char('\n');
            finish_line_end();
        }
    }
    normal.lex = LexState::Code;
}

// What is left to do with a character once the lexical rules have seen it.
enum class Step { Output, ScanOnly, Finished };

Step apply_rules(int c) {
    switch (c) {
        case '\t':
            expand_tab();
            return Step::ScanOnly;
        case '\n':
            if (normal.lex == LexState::LineComment) {
                normal.lex = LexState::Code;
                font_off();
            }
            run::show_progress();
            break;
        case '"':
        case '\'':
            scan::apply_quote_rule(normal.lex, c);
            break;
        case '/':
            if (normal.previous == '*' && normal.lex == LexState::BlockComment) {
                end_block_comment();
                return Step::Finished;
            }
            start_comment_if_any();
            break;
        case '\\':
            normal.escaped = true;
            break;
        default:
            break;
    }
    return Step::Output;
}

void handle_char(int c) {
    Step step = Step::Output;
    if (normal.escaped) {
        // The escaped character is taken as it is: no rule applies to it.
        normal.escaped = false;
    } else {
        step = apply_rules(c);
    }
    if (step == Step::Finished) return;
    if (step == Step::Output) output_char(c);
    if (normal.lex == LexState::Code) xref::scan_identifier_char(c);
    normal.previous = c;
}

}  // namespace

void normal_printout() {
    normal = NormalState{};
    normal.printing = settings.print_normal != 0;
    xref::set_scan_line(1);
    if (normal.printing && settings.number_lines) print_line_number(1, NumberStyle::Normal);
    for (int c = scan::read_char(); c != scan::kEndOfInput; c = scan::read_char()) handle_char(c);
    if (normal.printing && run::comment_font()) run::comment_font_off();
}

}  // namespace tarvelon::print
