// src/reformat/declarations.cpp: declarations at file level, at the head of a
// block and inside structure bodies; function definitions, enum lists, brace
// initializers, and the blank lines that set groups of file-level
// declarations apart.
#include <algorithm>

#include "options/settings.h"
#include "reformat/layout.h"
#include "reformat/state.h"

namespace tarvelon::reformat {

namespace {

bool is_operator_kind(int kind) { return kind == TOK_BINARY || kind == TOK_TIGHT; }

// A run of typedefs stands apart by three blank lines, a run of other
// declarations by one.
void start_declaration_group(bool is_typedef) {
    LayoutState& lay = rf.layout;
    if (is_typedef) {
        if (!lay.typedef_pending) return;
        rf.out.blank_before = 3;
        lay.typedef_pending = false;
        lay.ordinary_pending = true;
    } else {
        if (!lay.ordinary_pending) return;
        rf.out.blank_before = 1;
        lay.ordinary_pending = false;
        lay.typedef_pending = true;
    }
    lay.function_needs_separation = true;
    lay.group_just_started = true;
}

// Prototypes stand together: one blank line before the first, none between.
void end_prototype_in_group() {
    LayoutState& lay = rf.layout;
    if (!lay.group_just_started) return;
    if (lay.last_was_prototype) {
        rf.out.blank_before = 0;
        rf.out.blank_after = 0;
    } else {
        rf.out.blank_before = 1;
    }
    lay.group_just_started = false;
    lay.typedef_pending = true;
    lay.function_needs_separation = true;
    lay.ordinary_pending = true;
}

// A token that cannot begin anything here (a "}" of unbalanced input) is
// written on a line of its own, so that the loop that met it goes on.
void write_stray_token(int a) {
    put_token(a, true);
    read_token(a);
}

// The old-style parameter declarations, the body's declarations and its
// statements, from the token after the ")" of the head.
void write_function_body(int a) {
    LayoutState& lay = rf.layout;
    const int step = indent_step();
    if (lay.function_needs_separation && a == 0) {
        rf.out.blank_before = 3;
        lay.function_needs_separation = false;
        lay.typedef_pending = true;
        lay.group_just_started = true;
        lay.ordinary_pending = true;
    }
    lay.in_parameter_declarations = true;
    read_token(a);
    lay.after_condition = false;
    while (!token_is("{")) {
        if (rf.tok.kind == TOK_END) {
            lay.in_parameter_declarations = false;
            return;
        }
        if (token_is("}")) {
            write_stray_token(a);
        } else {
            write_declaration(a, 0, 0);
        }
    }
    put_token(a, true);
    lay.in_parameter_declarations = false;
    write_block_head(a + step, 1);
    rf.out.prev_line_plain = false;
    while (!token_is("}")) {
        if (rf.tok.kind == TOK_END) return;
        write_statement(a + step, 0, 0);
    }
    put_token(a, true);
    rf.out.blank_after = 3;
    lay.block_indent = 0;
    read_token(a);
}

// What follows the parameter list of a declarator inside a block or a
// structure (an inline body, a macro's arguments) is written as one group,
// starting at the next tab stop.
void write_group_after_parameters(int a) {
    read_token(a);
    const int step = indent_step();
    const int column = output_column();
    int e = (column < options::settings.line_width / 2 || step < 4) ? 2 * step : step;
    int blanks = e > 0 ? e - column % e : 1;
    write_brace_group(a + step, blanks);
    read_token(a);
    rf.layout.after_condition = false;
}

// The current token is "(". Returns true when the declaration has ended.
bool write_parameter_list(int a, int file_level) {
    LayoutState& lay = rf.layout;
    const int step = indent_step();
    if (rf.tok.prev_kind == TOK_KEYWORD) {
        // "int (*handler)(int)": the bracketed declarator.
        put_token(1, false);
        write_declarator_walk(a + step, TOK_TIGHT);
        put_token(0, false);
        read_token(a);
        return false;
    }
    bool spaced = rf.style.call_paren_space == 1 && rf.tok.keyword_class != KW_OPERATOR &&
                  !previous_is_pointer_mark();
    put_token(spaced ? 1 : 0, false);
    write_declarator_walk(a, TOK_TIGHT);
    lay.after_condition = true;
    put_token(0, false);
    peek_two_tokens();
    const PeekedToken* next = &rf.tok.peeked[0];
    if (next->kind == TOK_KEYWORD && rf.tok.peeked[1].kind == TOK_PUNCT) {
        read_token(a);
        put_token(1, false);
        peek_two_tokens();
        next = &rf.tok.peeked[0];
    }
    if (text_is(next->text, "=")) {
        // A function pointer with its initial value: no definition follows.
        read_token(a);
        lay.after_condition = false;
        return false;
    }
    if (text_is(next->text, ";") || text_is(next->text, ",")) {
        read_token(a);
        put_token(0, false);
        if (file_level) end_prototype_in_group();
        read_token(a);
        lay.last_was_prototype = true;
        lay.after_condition = false;
        return true;
    }
    if (next->kind == TOK_OPEN || next->kind == TOK_CLOSE) {
        read_token(a);
        put_token(0, false);
        lay.after_condition = false;
        read_token(a);
        return false;
    }
    if (a <= 0) {
        write_function_body(a);
    } else {
        write_group_after_parameters(a);
    }
    return true;
}

void write_equals(int a) {
    peek_two_tokens();
    if (text_is(rf.tok.peeked[0].text, "{")) {
        put_token(1, false);
        read_token(a);
        rf.out.blank_before = 1;
        write_initializer(a, 1);
        request_blank_line();
        read_token(a);
        return;
    }
    put_token(0, false);
    read_token(a);
    rf.layout.initializer_element_mode = true;
    write_expression(TOK_TIGHT, a);
    rf.layout.initializer_element_mode = false;
}

void write_enum_list(int a) {
    put_token(1, false);
    rf.out.continuation_column = a + indent_step();
    rf.layout.in_initializer_list = true;
    write_declarator_walk(a, TOK_TIGHT);
    rf.layout.in_initializer_list = false;
    rf.tok.keyword_class = KW_NONE;
    put_token(1, false);
    read_token(a);
}

void write_structure_body(int a, int file_level) {
    if (file_level && rf.out.blank_before == 0) rf.out.blank_before = 1;
    if (rf.style.brace_style != 0) {
        put_token(1, false);
    } else {
        put_token(a, true);
    }
    write_block_head(a + indent_step(), 0);
    put_token(a, true);
    rf.layout.block_indent = a;
    if (file_level) rf.out.blank_after = 1;
    read_token(a);
}

void write_declarator_token(int a) {
    if (rf.tok.kind != TOK_WORD && rf.tok.kind != TOK_KEYWORD) {
        put_token(1, false);
        read_token(a);
        return;
    }
    put_token(previous_is_pointer_mark() ? 0 : 1, false);
    bool was_operator = token_is_keyword(KW_OPERATOR);
    read_token(a);
    if (was_operator) {
        put_token(is_operator_kind(rf.tok.kind) ? 0 : 1, false);
        read_token(a);
    }
}

// The declarators after the specifier words, up to the ";" that ends the
// declaration (or the end of a function body).
void write_declarators(int a, int blanks, int file_level) {
    for (;;) {
        const int c = token_first();
        if (rf.tok.kind == TOK_END || c == '}') return;
        if (c == '(' && rf.tok.kind == TOK_OPEN) {
            if (write_parameter_list(a, file_level)) return;
        } else if (c == ',') {
            put_token(0, false);
            read_token(a);
        } else if (c == ';') {
            put_token(0, false);
            rf.layout.last_was_prototype = false;
            read_token(a);
            return;
        } else if (c == '=') {
            write_equals(a);
        } else if (c == '[') {
            put_token(0, false);
            read_token(a);
            write_expression(TOK_TIGHT, a);
            put_token(0, false);
            read_token(a);
        } else if (c == '{' && rf.tok.keyword_class == KW_ENUM) {
            write_enum_list(a);
        } else if (c == '{') {
            write_structure_body(a, file_level);
        } else if (c == '~') {
            place_head(a, blanks);
            read_token(a);
            put_token(0, false);
            read_token(a);
        } else {
            write_declarator_token(a);
        }
    }
}

}  // namespace

void write_declaration(int a, int blanks, int file_level) {
    rf.tok.statement_indent = a;
    const int step = indent_step();
    if (token_is_keyword(KW_PUBLIC) && rf.tok.prev_kind == TOK_PUNCT) {
        put_token(std::max(0, a - step / 2), true);
        read_token(a);
        if (token_is(":")) {
            put_token(0, false);
            read_token(a);
            blanks = 0;
        } else {
            blanks = 1;
        }
    }
    bool first = true;
    while (rf.tok.kind == TOK_WORD || rf.tok.kind == TOK_KEYWORD) {
        place_head(a, blanks);
        if (token_is_keyword(KW_OPERATOR)) {
            read_token(a);
            put_token(is_operator_kind(rf.tok.kind) ? 0 : 1, false);
            read_token(a);
            blanks = 1;
            break;
        }
        if (first && file_level) start_declaration_group(token_is_keyword(KW_TYPEDEF));
        first = false;
        read_token(a);
        blanks = 1;
    }
    write_declarators(a, blanks, file_level);
}

void write_declarator_walk(int a, int kind) {
    rf.layout.declaration_context = true;
    read_token(a);
    write_expression(kind, a);
    rf.layout.declaration_context = false;
}

void write_brace_group(int a, int blanks) {
    put_token(blanks, false);
    if (!token_is("{")) {
        write_declarator_walk(a, TOK_BINARY);
        put_token(token_is(";") ? 0 : 1, false);
    }
    if (token_is("{")) {
        for (;;) {
            read_token(a);
            if (token_is("}") || rf.tok.kind == TOK_END) break;
            write_brace_group(a, 1);
        }
        put_token(1, false);
    }
}

namespace {

// The elements of one brace list; an inner list met on the way is written
// one step in and the walk goes on after it.
void write_initializer_elements(int a) {
    const int step = indent_step();
    peek_two_tokens();
    int kind = TOK_BINARY;
    if (rf.tok.kind == TOK_STRING) {
        int length = static_cast<int>(rf.tok.text.size() + rf.tok.peeked[0].text.size() +
                                      rf.tok.peeked[1].text.size());
        if (length + output_column() >= options::settings.line_width) {
            put_token(a + step, true);
            rf.out.wrap_mode = 1;
            read_token(a);
        }
    }
    rf.out.continuation_column = a + step;
    rf.layout.in_initializer_list = true;
    for (;;) {
        write_expression(kind, a);
        if (!token_is("{")) break;
        write_initializer(a + step, 0);
        read_token(a);
        rf.layout.in_initializer_list = true;
        kind = TOK_PUNCT;
    }
    rf.layout.in_initializer_list = false;
    put_token(1, false);
}

}  // namespace

void write_initializer(int a, int first_level) {
    rf.tok.statement_indent = a;
    if (first_level) {
        put_token(1, false);
    } else {
        put_token(a, true);
    }
    read_token(a);
    if (token_is("{")) {
        while (token_is("{")) {
            write_initializer(a + indent_step(), 0);
            read_token(a);
            if (token_is(",")) {
                put_token(0, false);
                read_token(a);
            }
        }
        if (token_is("}") || rf.tok.kind == TOK_END) {
            put_token(a, true);
            return;
        }
    }
    write_initializer_elements(a);
}

}  // namespace tarvelon::reformat
