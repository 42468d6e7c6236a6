// src/scan/lexer.h: the lexical rules of the print lexer: quotes, comments,
// backslashes and line ends, as the normal printout and the scan-only pass
// apply them. The box and side-bar printouts apply their own forms of these
// rules inside their tight loops (a comment found at its second character,
// a newline that ends a string, an escaped newline that ends a line comment).
#pragma once

#include "scan/reader.h"

namespace tarvelon::scan {

// The lexical state of one printout. The printout keeps `previous` itself:
// which character counts as the previous one is the printout's own rule.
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
// quotes, the newline and '/', or any character after a backslash.
LexEvent apply_state_rules(PrintLexer& lexer, int c, int (*next_char)());

// Applies the rules to c. `next_char` gives the character after c; it is
// asked only for a '/' in program text, so that nothing is read ahead
// needlessly.
inline LexEvent apply_lex_rules(PrintLexer& lexer, int c, int (*next_char)()) {
    if (!lexer.escaped) {
        switch (c) {
            case '\\':
            case '"':
            case '\'':
            case '\n':
            case '/':
                break;
            default:
                return LexEvent::Plain;
        }
    }
    return apply_state_rules(lexer, c, next_char);
}

// Whether c, after the rules, goes to the identifier scanner: program text,
// but not the '/' that ends a block comment.
inline bool is_program_text(const PrintLexer& lexer, LexEvent event) {
    return event != LexEvent::CommentEnd && lexer.state == LexState::Code;
}

}  // namespace tarvelon::scan
