// src/reformat/statements.cpp: the layout of expressions, statements, the
// head of a brace block and the columns of case labels.
//
// There is no syntax tree: every writer is entered with the current token not
// yet written and leaves with the token after its construct current and
// unwritten, so that each token of the input is written exactly once.
#include <algorithm>

#include "reformat/layout.h"
#include "reformat/state.h"

namespace tarvelon::reformat {

namespace {

bool is_control_keyword() {
    return rf.tok.kind == TOK_KEYWORD && rf.tok.keyword_class >= KW_WHILE &&
           rf.tok.keyword_class <= KW_SWITCH;
}

bool blank_lines_inserted() { return rf.style.no_blank_line_insertion == 0; }

// A control statement whose head starts a line of its own is set off from
// the plain line above it.
void blank_line_before_control(int inline_blanks) {
    if (inline_blanks == kNewLine && blank_lines_inserted() && rf.out.prev_line_plain) {
        rf.out.blank_before = 1;
    }
}

void blank_line_after_control() {
    if (blank_lines_inserted() && !token_is("}") && !previous_is('}')) request_blank_line();
}

int body_indent(int indent) { return token_is("{") ? indent : indent + indent_step(); }

// The token after a condition's ")" is read with the flag set, so that a
// "*", "&" or "-" there is taken as unary.
void read_after_condition(int indent) {
    rf.layout.after_condition = true;
    read_token(indent);
    rf.layout.after_condition = false;
}

// "(" and the condition of if and switch, up to and with the closing ")".
void write_condition(int indent) {
    read_token(indent);
    rf.out.continuation_column = indent + indent_step();
    put_token(1, false);
    int kind = rf.tok.prev_kind;
    read_token(indent);
    write_expression(kind, indent);
    if (rf.tok.kind == TOK_CLOSE) {
        put_token(0, false);
        read_after_condition(indent);
    }
}

void write_else(int indent) {
    if (rf.style.brace_style == 2 && previous_is('}') && rf.layout.line_state == kLineCode) {
        put_token(1, false);
    } else {
        put_token(indent, true);
    }
    read_after_condition(indent);
    bool keyword = is_control_keyword();
    bool brace = token_is("{");
    bool stays;
    if (rf.style.else_body_own_line == 0 || keyword) {
        stays = !brace || rf.style.brace_style != 0;
    } else {
        stays = brace && rf.style.brace_style == 2;
    }
    write_statement(brace || keyword ? indent : indent + indent_step(), stays ? 1 : kNewLine,
                    kNoLabelColumn);
}

void write_if(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    blank_line_before_control(inline_blanks);
    write_condition(indent);
    write_statement(body_indent(indent), kNewLine, kNoLabelColumn);
    if (token_is_keyword(KW_ELSE)) write_else(indent);
    blank_line_after_control();
}

void write_do(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    blank_line_before_control(inline_blanks);
    read_after_condition(indent);
    rf.out.continuation_column = indent + indent_step();
    rf.out.prev_line_plain = false;
    bool brace_body = token_is("{");
    write_statement(body_indent(indent), kNewLine, kNoLabelColumn);
    if (rf.tok.kind == TOK_PUNCT) return;
    if (brace_body) {
        put_token(1, false);
    } else {
        put_token(indent, true);
    }
    read_token(indent);
    write_expression(TOK_BINARY, indent);
    if (!token_is(";")) return;
    put_token(0, false);
    if (blank_lines_inserted()) ask_blank_lines_after(1);
    read_token(indent);
}

// for and while: the parts of the head are walked one by one, each after
// the ";" that ends the one before.
void write_loop(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    blank_line_before_control(inline_blanks);
    read_token(indent);
    rf.out.continuation_column = indent + indent_step();
    put_token(1, false);
    int kind = rf.tok.prev_kind;
    do {
        read_token(indent);
        write_expression(kind, indent);
        if (token_is(";")) {
            put_token(0, false);
            kind = TOK_BINARY;
        } else if (rf.tok.kind == TOK_PUNCT) {
            break;
        } else if (rf.tok.kind != TOK_CLOSE && rf.tok.kind != TOK_END) {
            // The ":" of a range loop: the walk goes on after it.
            put_token(1, false);
            kind = TOK_BINARY;
        }
    } while (rf.tok.kind != TOK_CLOSE && rf.tok.kind != TOK_END);
    put_token(0, false);
    read_after_condition(indent);
    write_statement(body_indent(indent), kNewLine, kNoLabelColumn);
    blank_line_after_control();
}

void write_switch(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    blank_line_before_control(inline_blanks);
    write_condition(indent);
    rf.out.prev_line_plain = false;
    write_statement(body_indent(indent), kNewLine, kSwitchBody);
    blank_line_after_control();
}

void write_case_group(int indent, int label_column) {
    if (blank_lines_inserted() && (!previous_is('{') || rf.style.brace_style != 0)) {
        request_blank_line();
    }
    rf.layout.in_case_labels = true;
    // A label straight in a switch without braces (kSwitchBody), like one
    // with no label column, goes at the statement's indentation.
    if (label_column <= kNoLabelColumn) label_column = indent;
    while (token_is_keyword(KW_CASE)) {
        put_token(label_column, true);
        read_token(indent);
        write_expression(TOK_BINARY, indent);
        if (token_is(":")) {
            put_token(0, false);
            read_token(indent);
        }
    }
    rf.out.prev_line_plain = false;
    int statement_blanks;
    if (rf.style.case_label_mode == 3) {
        statement_blanks = kNewLine;
    } else if (output_column() < indent) {
        statement_blanks = indent - output_column();
    } else {
        statement_blanks = 1;
    }
    write_statement(indent, statement_blanks, kNoLabelColumn);
    rf.layout.in_case_labels = false;
}

void write_keyword_statement(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    if (inline_blanks == kNewLine) rf.out.continuation_column = indent;
    read_token(indent);
    write_expression(TOK_KEYWORD, indent);
    if (token_is(";")) {
        put_token(0, false);
        read_token(indent);
    }
}

void write_block(int indent, int inline_blanks, int label_column) {
    if (previous_is('{')) {
        put_token(indent, true);
    } else if (rf.style.brace_style != 0 &&
               (rf.layout.line_state == kLineCode || rf.layout.line_state == kLineStart)) {
        put_token(1, false);
    } else {
        place_head(indent, inline_blanks);
    }
    write_block_head(indent + indent_step(), 1);
    if (label_column == kSwitchBody) {
        int code_column = 0;
        int case_label_column = 0;
        measure_case_labels(indent, code_column, case_label_column);
        rf.layout.block_indent = code_column;
        while (!token_is("}") && rf.tok.kind != TOK_END) {
            write_statement(code_column, kNewLine, case_label_column);
        }
    } else {
        while (!token_is("}") && rf.tok.kind != TOK_END) {
            write_statement(indent + indent_step(), kNewLine, kNoLabelColumn);
        }
    }
    put_token(indent, true);
    rf.layout.block_indent = indent;
    read_token(indent);
}

// Expression statements, calls, labels: whatever no keyword announces.
void write_plain_statement(int indent, int inline_blanks) {
    place_head(indent, inline_blanks);
    int kind = rf.tok.prev_kind;
    read_token(indent);
    write_expression(kind, indent);
    while (token_is(")")) {
        // A stray ")" is written and the walk goes on.
        put_token(0, false);
        read_token(indent);
        write_expression(TOK_PUNCT, indent);
    }
    if (token_is("{")) {
        // The block after a macro call.
        write_statement(indent, kNewLine, kNoLabelColumn);
        return;
    }
    if (!token_is(";") && !token_is(":")) return;
    bool label = token_is(":");
    put_token(0, false);
    read_token(indent);
    if (!label) return;
    if (rf.out.prev_line_plain) rf.out.blank_before = 1;
    if (inline_blanks == 1 && !rf.layout.in_case_labels) indent += indent_step();
    write_statement(indent, kNewLine, kNoLabelColumn);
}

}  // namespace

void write_expression(int prev_kind, int indent) {
    int previous = prev_kind;
    int brackets = 0;
    int open_conditionals = 0;
    const int inner = indent + indent_step();
    for (;;) {
        const int kind = rf.tok.kind;
        int noted = kind;
        int blanks = 1;
        switch (kind) {
        case TOK_WORD:
        case TOK_KEYWORD:
            if (previous == TOK_TIGHT || previous == TOK_PUNCT || previous == TOK_OPEN) blanks = 0;
            if (rf.layout.declaration_context && previous_is_pointer_mark()) blanks = 0;
            break;
        case TOK_NUMBER:
        case TOK_CHAR:
        case TOK_STRING:
            if (previous == TOK_OPEN || previous == TOK_TIGHT || previous == TOK_PUNCT) blanks = 0;
            break;
        case TOK_BINARY:
            if (token_is("=")) {
                blanks = rf.layout.in_initializer_list ? 0 : 1;
            } else {
                blanks = previous == TOK_OPEN ? 0 : 1;
            }
            if (token_is("?")) {
                ++open_conditionals;
            } else if (token_is(":")) {
                if (open_conditionals == 0) return;
                --open_conditionals;
            }
            break;
        case TOK_TIGHT:
            blanks = (previous == TOK_BINARY || previous == TOK_KEYWORD) ? 1 : 0;
            if ((token_is("++") || token_is("--")) && (previous == TOK_WORD || previous == TOK_CLOSE)) {
                noted = TOK_WORD;
            } else if (token_is(",")) {
                noted = TOK_BINARY;
            }
            break;
        case TOK_OPEN:
            if (previous == TOK_TIGHT || previous == TOK_OPEN || previous == TOK_CLOSE ||
                token_is("[") || (previous == TOK_WORD && rf.style.call_paren_space == 0)) {
                blanks = 0;
            }
            ++brackets;
            break;
        case TOK_CLOSE:
            if (brackets == 0) return;
            --brackets;
            blanks = 0;
            break;
        default:
            return;
        }
        put_token(blanks, false);
        previous = noted;
        read_token(inner);
    }
}

void write_statement(int indent, int inline_blanks, int label_column) {
    rf.tok.statement_indent = indent;
    if (rf.tok.kind == TOK_KEYWORD) {
        switch (rf.tok.keyword_class) {
        case KW_IF:
            write_if(indent, inline_blanks);
            return;
        case KW_DO:
            write_do(indent, inline_blanks);
            return;
        case KW_FOR:
        case KW_WHILE:
            write_loop(indent, inline_blanks);
            return;
        case KW_SWITCH:
            write_switch(indent, inline_blanks);
            return;
        case KW_CASE:
            write_case_group(indent, label_column);
            return;
        case KW_NEW:
            write_plain_statement(indent, inline_blanks);
            return;
        default:
            write_keyword_statement(indent, inline_blanks);
            return;
        }
    }
    if (token_is("{")) {
        write_block(indent, inline_blanks, label_column);
    } else if (token_is(";")) {
        put_token(indent, true);
        read_token(indent);
    } else if (token_is("}") || rf.tok.kind == TOK_END) {
        return;
    } else {
        write_plain_statement(indent, inline_blanks);
    }
}

namespace {

// A declaration begins with a declaring keyword, or with a word followed by
// a word, a declaring keyword or a pointer mark ("size_t n", "FILE *f").
bool declaration_starts() {
    if (rf.tok.kind == TOK_KEYWORD && rf.tok.keyword_class >= KW_TYPEDEF) return true;
    if (rf.tok.kind != TOK_WORD) return false;
    const PeekedToken& next = rf.tok.peeked[0];
    if (next.kind == TOK_WORD) return true;
    if (next.kind == TOK_KEYWORD && next.keyword_class >= KW_NEW) return true;
    int c = first_char(next.text);
    return c == '*' || c == '&';
}

}  // namespace

void write_block_head(int indent, int statement_block) {
    rf.tok.statement_indent = indent;
    rf.layout.block_indent = indent;
    const int step = indent_step();
    const int letter = rf.style.decl_layout;
    int column;
    int first_blanks;
    if (letter == 'U') {
        column = indent - step;
        first_blanks = kNewLine;
    } else if ((letter & 4) != 0 && indent > 0) {
        column = indent - step / 2;
        // A step below 2 leaves no room on the brace line.
        first_blanks = std::max(0, step / 2 - 1);
    } else {
        column = indent;
        first_blanks = std::max(0, step - 1);
    }
    read_token(column);
    peek_two_tokens();
    bool wrote = false;
    for (;;) {
        if (!declaration_starts() && (token_is("}") || statement_block != 0)) break;
        if (rf.tok.kind == TOK_END) return;
        if (rf.layout.line_state != kLineCode) first_blanks = kNewLine;
        if (!wrote) {
            bool own_line = letter > 'E' || output_column() > column + 1;
            write_declaration(column, own_line ? kNewLine : first_blanks, 0);
        } else {
            write_declaration(column, kNewLine, 0);
        }
        wrote = true;
        peek_two_tokens();
    }
    if (wrote && statement_block != 0) request_blank_line();
}

namespace {

// The survey of a switch's labels looks this far ahead, in characters of
// tokens: the blanks, line ends and comments between them do not count, so
// that the columns it finds are the same when the laid-out text is read again.
constexpr int kLabelSurveyLength = 590;
constexpr int kLabelSurveyLoad = 1 << 20;

}  // namespace

void measure_case_labels(int indent, int& code_column, int& label_column) {
    begin_lookahead(kLabelSurveyLoad);
    int widest = 2;
    int depth = 1;
    int surveyed = 0;
    auto next = [&] {
        int kind = read_token(indent);
        surveyed += static_cast<int>(rf.tok.text.size());
        return kind;
    };
    while (depth > 0 && surveyed < kLabelSurveyLength) {
        if (token_is("{")) {
            ++depth;
        } else if (token_is("}")) {
            --depth;
        } else if (token_is_keyword(KW_CASE)) {
            int width = 0;
            while (next() != TOK_END && !token_is(":")) {
                width += static_cast<int>(rf.tok.text.size());
            }
            widest = std::max(widest, width);
        }
        if (next() == TOK_END) break;
    }
    widest = std::min(widest, 8);
    end_lookahead();
    const int step = indent_step();
    switch (rf.style.case_label_mode) {
    case 0:
        label_column = indent + step;
        code_column = label_column + widest + 7;
        break;
    case 1:
        label_column = indent;
        code_column = indent + widest + 7;
        break;
    case 3:
        label_column = indent + step;
        code_column = label_column + step;
        break;
    default: {
        int column = indent + widest + step + 7;
        // An indentation step of 0 has no multiples to round to.
        if (step > 0) column -= column % step;
        code_column = column;
        label_column = column - widest - 7;
        break;
    }
    }
}

}  // namespace tarvelon::reformat
