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

// Lays out a declaration token by token: the token at hand is written with its spacing, then the
// next is read, and all state lies in the shared rf. write_declaration writes the leading words
// and hands over to write_declarators, which picks a writer by the token's first character until a
// ";", a prototype or a function body ends the declaration. The flags in rf.layout carry over from
// one declaration to the next and decide the blank lines between groups. Brace lists and groups
// recurse, and their writers leave the closing token written but still current, so the caller must
// read past it.
bool is_operator_kind(int kind) { return kind == TOK_BINARY || kind == TOK_TIGHT; }

// A run of typedefs stands apart by three blank lines, a run of other
// declarations by one.
void start_declaration_group(bool is_typedef) {
    LayoutState& lay = rf.layout;
    // A kind's pending flag is on when its next declaration opens a group. Opening one turns that
    // flag off and the other on: with both on, "typedef, typedef, int" opens groups at the first
    // and third, and the second returns early.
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
    // This still describes the declaration before. For two prototypes in a row, the first finds it
    // false and keeps one blank line; the second finds it true and takes back the blank line that
    // start_declaration_group had just asked for.
    if (lay.last_was_prototype) {
        rf.out.blank_before = 0;
        ask_blank_lines_after(0);
    } else {
        rf.out.blank_before = 1;
    }
    lay.group_just_started = false;
    // Both kinds are pending again, so whatever follows the prototype opens a group of its own,
    // and another prototype reaches the test above.
    lay.typedef_pending = true;
    lay.function_needs_separation = true;
    lay.ordinary_pending = true;
}

// A token that cannot begin anything here (a "}" of unbalanced input) is
// written on a line of its own, so that the loop that met it goes on.
void write_stray_token(int indent) {
    put_token(indent, true);
    read_token(indent);
}

// The old-style parameter declarations, the body's declarations and its
// statements, from the token after the ")" of the head.
void write_function_body(int indent) {
    LayoutState& lay = rf.layout;
    const int step = indent_step();
    // The flag is turned on again by each new group and by a prototype that ends one. Here both
    // kinds are made pending, so the declaration after the body opens a group as well.
    if (lay.function_needs_separation && indent == 0) {
        rf.out.blank_before = 3;
        lay.function_needs_separation = false;
        lay.typedef_pending = true;
        lay.group_just_started = true;
        lay.ordinary_pending = true;
    }
    lay.in_parameter_declarations = true;
    read_token(indent);
    lay.after_condition = false;
    while (!token_is("{")) {
        if (rf.tok.kind == TOK_END) {
            lay.in_parameter_declarations = false;
            return;
        }
        // write_declaration returns at a "}" without reading it, so without this branch the loop
        // would never move on.
        if (token_is("}")) {
            write_stray_token(indent);
        } else {
            write_declaration(indent, kNewLine, 0);
        }
    }
    put_token(indent, true);
    lay.in_parameter_declarations = false;
    write_block_head(indent + step, 1);
    rf.out.prev_line_plain = false;
    while (!token_is("}")) {
        if (rf.tok.kind == TOK_END) return;
        write_statement(indent + step, kNewLine, kNoLabelColumn);
    }
    put_token(indent, true);
    ask_blank_lines_after(3);
    lay.block_indent = 0;
    read_token(indent);
}

// What follows the parameter list of a declarator inside a block or a
// structure (an inline body, a macro's arguments) is written as one group,
// starting at the next tab stop.
void write_group_after_parameters(int indent) {
    read_token(indent);
    const int step = indent_step();
    const int column = output_column();
    // In the left half of the line the stops are two steps apart, further right one step, unless
    // the step is under 4. With a width of 80 and a step of 4, column 21 gets 3 blanks and reaches
    // 24, while column 50 gets 2 and reaches 52.
    int stop_width = (column < options::settings.line_width / 2 || step < 4) ? 2 * step : step;
    // A column already on a stop moves on to the next one, so there is at least one blank. A step
    // of 0 gives a stop width of 0, which must not reach the remainder.
    int blanks = stop_width > 0 ? stop_width - column % stop_width : 1;
    write_brace_group(indent + step, blanks);
    read_token(indent);
    rf.layout.after_condition = false;
}

// The current token is "(". Returns true when the declaration has ended.
bool write_parameter_list(int indent, int file_level) {
    LayoutState& lay = rf.layout;
    const int step = indent_step();
    if (rf.tok.prev_kind == TOK_KEYWORD) {
        // "int (*handler)(int)": the bracketed declarator.
        put_token(1, false);
        write_declarator_walk(indent + step, TOK_TIGHT);
        put_token(0, false);
        read_token(indent);
        // The declaration goes on: the loop in write_declarators comes back here for the "(int)"
        // that follows, this time with no keyword before the bracket.
        return false;
    }
    bool spaced = rf.style.call_paren_space == 1 && rf.tok.keyword_class != KW_OPERATOR &&
                  !previous_is_pointer_mark();
    put_token(spaced ? 1 : 0, false);
    write_declarator_walk(indent, TOK_TIGHT);
    lay.after_condition = true;
    put_token(0, false);
    peek_two_tokens();
    const PeekedToken* next = &rf.tok.peeked[0];
    // A keyword after the list, as in "int size() const;", is written here, and the tokens are
    // peeked again so that the tests below see what follows it.
    if (next->kind == TOK_KEYWORD && rf.tok.peeked[1].kind == TOK_PUNCT) {
        read_token(indent);
        put_token(1, false);
        peek_two_tokens();
        next = &rf.tok.peeked[0];
    }
    if (text_is(next->text, "=")) {
        // A function pointer with its initial value: no definition follows.
        read_token(indent);
        lay.after_condition = false;
        return false;
    }
    // A comma ends the declaration just as a ";" does: in "int f(int), g(int);" the rest from "g"
    // on is laid out as a declaration of its own.
    if (text_is(next->text, ";") || text_is(next->text, ",")) {
        read_token(indent);
        put_token(0, false);
        if (file_level) end_prototype_in_group();
        read_token(indent);
        // Set only after end_prototype_in_group has looked at the value left by the declaration
        // before.
        lay.last_was_prototype = true;
        lay.after_condition = false;
        return true;
    }
    if (next->kind == TOK_OPEN || next->kind == TOK_CLOSE) {
        read_token(indent);
        put_token(0, false);
        lay.after_condition = false;
        read_token(indent);
        return false;
    }
    if (indent <= 0) {
        write_function_body(indent);
    } else {
        write_group_after_parameters(indent);
    }
    return true;
}

// A brace list gets a blank before the "=" and is handed to write_initializer, whose closing "}"
// is then read past here. Any other value is written as an expression with the "=" directly
// against the name, and the element mode is on for that expression only.
void write_equals(int indent) {
    peek_two_tokens();
    if (text_is(rf.tok.peeked[0].text, "{")) {
        put_token(1, false);
        read_token(indent);
        rf.out.blank_before = 1;
        write_initializer(indent, 1);
        request_blank_line();
        read_token(indent);
        return;
    }
    put_token(0, false);
    read_token(indent);
    rf.layout.initializer_element_mode = true;
    write_expression(TOK_TIGHT, indent);
    rf.layout.initializer_element_mode = false;
}

void write_enum_list(int indent) {
    put_token(1, false);
    rf.out.continuation_column = indent + indent_step();
    rf.layout.in_initializer_list = true;
    write_declarator_walk(indent, TOK_TIGHT);
    rf.layout.in_initializer_list = false;
    // The class is still KW_ENUM from the word before the list; left so, a later "{" in the same
    // declaration would be taken for another enum list.
    rf.tok.keyword_class = KW_NONE;
    put_token(1, false);
    read_token(indent);
}

void write_structure_body(int indent, int file_level) {
    // Only a missing blank line is added: the three that a typedef group has asked for stay.
    if (file_level && rf.out.blank_before == 0) rf.out.blank_before = 1;
    if (rf.style.brace_style != 0) {
        put_token(1, false);
    } else {
        put_token(indent, true);
    }
    write_block_head(indent + indent_step(), 0);
    put_token(indent, true);
    rf.layout.block_indent = indent;
    if (file_level) ask_blank_lines_after(1);
    read_token(indent);
}

// Writes a token that no other branch of write_declarators claims. The symbol after "operator" is
// written here too, since the loop would take the "=" of "operator=" for an initial value. Binary
// and tight symbols join the word, others get a blank.
void write_declarator_token(int indent) {
    if (rf.tok.kind != TOK_WORD && rf.tok.kind != TOK_KEYWORD) {
        put_token(1, false);
        read_token(indent);
        return;
    }
    put_token(previous_is_pointer_mark() ? 0 : 1, false);
    bool was_operator = token_is_keyword(KW_OPERATOR);
    read_token(indent);
    if (was_operator) {
        put_token(is_operator_kind(rf.tok.kind) ? 0 : 1, false);
        read_token(indent);
    }
}

// The declarators after the specifier words, up to the ";" that ends the
// declaration (or the end of a function body).
void write_declarators(int indent, int inline_blanks, int file_level) {
    for (;;) {
        const int c = token_first();
        // Neither token is read here: the "}" may close the block around the declaration, so the
        // caller has to deal with it.
        if (rf.tok.kind == TOK_END || c == '}') return;
        if (c == '(' && rf.tok.kind == TOK_OPEN) {
            if (write_parameter_list(indent, file_level)) return;
        } else if (c == ',') {
            put_token(0, false);
            read_token(indent);
        } else if (c == ';') {
            put_token(0, false);
            rf.layout.last_was_prototype = false;
            read_token(indent);
            return;
        } else if (c == '=') {
            write_equals(indent);
        } else if (c == '[') {
            put_token(0, false);
            read_token(indent);
            write_expression(TOK_TIGHT, indent);
            put_token(0, false);
            read_token(indent);
        } else if (c == '{' && rf.tok.keyword_class == KW_ENUM) {
            write_enum_list(indent);
        } else if (c == '{') {
            write_structure_body(indent, file_level);
        } else if (c == '~') {
            // With no word before it, the "~" begins the declaration and inline_blanks still holds
            // the caller's placing; after a word such as "virtual" it is 1.
            place_head(indent, inline_blanks);
            read_token(indent);
            put_token(0, false);
            read_token(indent);
        } else {
            write_declarator_token(indent);
        }
    }
}

}  // namespace

void write_declaration(int indent, int inline_blanks, int file_level) {
    rf.tok.statement_indent = indent;
    const int step = indent_step();
    if (token_is_keyword(KW_PUBLIC) && rf.tok.prev_kind == TOK_PUNCT) {
        // The label stands half a step out from the members, but not left of column 0: with an
        // indent and a step of 4 it goes to column 2.
        put_token(std::max(0, indent - step / 2), true);
        read_token(indent);
        if (token_is(":")) {
            put_token(0, false);
            read_token(indent);
            inline_blanks = kNewLine;
        } else {
            inline_blanks = 1;
        }
    }
    bool first = true;
    // The declared name is usually a word as well, so for "int count = 0;" both words are written
    // here and write_declarators starts at the "=". Only the first word uses the caller's placing.
    while (rf.tok.kind == TOK_WORD || rf.tok.kind == TOK_KEYWORD) {
        place_head(indent, inline_blanks);
        if (token_is_keyword(KW_OPERATOR)) {
            read_token(indent);
            put_token(is_operator_kind(rf.tok.kind) ? 0 : 1, false);
            read_token(indent);
            inline_blanks = 1;
            break;
        }
        if (first && file_level) start_declaration_group(token_is_keyword(KW_TYPEDEF));
        first = false;
        read_token(indent);
        inline_blanks = 1;
    }
    write_declarators(indent, inline_blanks, file_level);
}

// The caller must have written the current token, as it is read past first. The token the
// expression stops at is left for the caller to write.
void write_declarator_walk(int indent, int kind) {
    rf.layout.declaration_context = true;
    read_token(indent);
    write_expression(kind, indent);
    rf.layout.declaration_context = false;
}

// Writes one item, or a "{" with its items by recursion. An item may run into a "{", which is why
// the brace is tested again after the walk. End of input leaves the loop at every depth.
void write_brace_group(int indent, int blanks) {
    put_token(blanks, false);
    if (!token_is("{")) {
        write_declarator_walk(indent, TOK_BINARY);
        put_token(token_is(";") ? 0 : 1, false);
    }
    if (token_is("{")) {
        for (;;) {
            read_token(indent);
            if (token_is("}") || rf.tok.kind == TOK_END) break;
            write_brace_group(indent, 1);
        }
        put_token(1, false);
    }
}

namespace {

// The elements of one brace list; an inner list met on the way is written
// one step in and the walk goes on after it.
void write_initializer_elements(int indent) {
    const int step = indent_step();
    peek_two_tokens();
    int kind = TOK_BINARY;
    if (rf.tok.kind == TOK_STRING) {
        // The two tokens after the string count too, so that a comma or brace is not cut off from
        // it. With a width of 80 at column 12, 68 columns of text move to a new line and 67 stay.
        int length = columns_of(rf.tok.text.view()) + columns_of(rf.tok.peeked[0].text.view()) +
                     columns_of(rf.tok.peeked[1].text.view());
        if (length + output_column() >= options::settings.line_width) {
            put_token(indent + step, true);
            rf.out.wrap_mode = 1;
            read_token(indent);
        }
    }
    rf.out.continuation_column = indent + step;
    rf.layout.in_initializer_list = true;
    for (;;) {
        write_expression(kind, indent);
        if (!token_is("{")) break;
        write_initializer(indent + step, 0);
        read_token(indent);
        // The inner call has turned the flag off on its way out, and the rest of this list still
        // needs it.
        rf.layout.in_initializer_list = true;
        kind = TOK_PUNCT;
    }
    rf.layout.in_initializer_list = false;
    put_token(1, false);
}

}  // namespace

// Inner lists at the head of the list go one step deeper, each on its own line. If nothing but
// such lists was found, the "}" gets a line of its own; otherwise, as for the 3 in "{{1, 2}, 3}",
// write_initializer_elements writes the rest and the closing brace.
void write_initializer(int indent, int first_level) {
    rf.tok.statement_indent = indent;
    if (first_level) {
        put_token(1, false);
    } else {
        put_token(indent, true);
    }
    read_token(indent);
    if (token_is("{")) {
        while (token_is("{")) {
            write_initializer(indent + indent_step(), 0);
            read_token(indent);
            if (token_is(",")) {
                put_token(0, false);
                read_token(indent);
            }
        }
        if (token_is("}") || rf.tok.kind == TOK_END) {
            put_token(indent, true);
            return;
        }
    }
    write_initializer_elements(indent);
}

}  // namespace tarvelon::reformat
