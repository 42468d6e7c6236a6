// src/scan/lexer.h: the lexical rules that every printout follows, with the
// places where the printouts differ.
#pragma once

#include "scan/reader.h"

namespace tarvelon::scan {

// Where a printout departs from the common rules.
struct LexDialect {
    // A newline also returns a string or character constant to program text.
    bool newline_ends_quotes = false;
    // A comment begins at its second character ('*' or '/' after a '/'),
    // not by looking ahead from the first '/'.
    bool comment_at_second_char = false;
    // An escaped newline still ends a line comment.
    bool escaped_newline_ends_line_comment = false;
    // The '/' that ends a block comment is handed to the identifier scanner.
    bool feeds_comment_end_slash = false;
};

inline constexpr LexDialect kNormalRules{};
inline constexpr LexDialect kSideBarRules{false, false, true, true};
inline constexpr LexDialect kBoxPlacingRules{true, true, false, false};
inline constexpr LexDialect kBoxPrintingRules{true, false, false, false};

// The lexical state of one printout. The printout keeps `previous` itself:
// which character counts as the previous one differs between them.
struct PrintLexer {
    LexState state = LexState::Code;
    bool escaped = false;
    int previous = ' ';
};

enum class LexEvent {
    Plain,            // nothing for the fonts
    Escaped,          // taken unchanged after a backslash: no rule applied
    CommentStart,     // the font goes on before this character is printed
    CommentEnd,       // the '/' that ends a block comment: the font goes off after it
    LineCommentEnd,   // a newline that ends a line comment: the font goes off before it
};

// The rules for the characters that can change the state: a backslash,
// quotes, the newline, '/' and '*', or any character after a backslash.
LexEvent apply_state_rules(PrintLexer& lexer, int c, const LexDialect& dialect, int (*next_char)());

// Applies the rules to c. `next_char` gives the character after c; it is
// asked only for a '/' in program text, so a printout that must not read
// ahead needlessly is not made to.
inline LexEvent apply_lex_rules(PrintLexer& lexer, int c, const LexDialect& dialect, int (*next_char)()) {
    if (!lexer.escaped) {
        switch (c) {
            case '\\':
            case '"':
            case '\'':
            case '\n':
            case '/':
            case '*':
                break;
            default:
                return LexEvent::Plain;
        }
    }
    return apply_state_rules(lexer, c, dialect, next_char);
}

// Whether c, after the rules, goes to the identifier scanner.
inline bool is_program_text(const PrintLexer& lexer, LexEvent event, const LexDialect& dialect) {
    if (event == LexEvent::CommentEnd) return dialect.feeds_comment_end_slash;
    return lexer.state == LexState::Code;
}

}  // namespace tarvelon::scan
