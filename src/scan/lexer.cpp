/*
 * Applies the state-changing rules of the print lexer to one character and reports what it means
 * for the comment font. A pending escape is settled before any other rule. lexer.previous is only
 * read here: the caller must keep it up to date.
 */
#include "scan/lexer.h"

namespace tarvelon::scan {

namespace {

LexEvent at_newline(PrintLexer& lexer) {
    if (lexer.state != LexState::LineComment) return LexEvent::Plain;
    lexer.state = LexState::Code;
    return LexEvent::LineCommentEnd;
}

LexEvent at_slash(PrintLexer& lexer, int (*next_char)()) {
    if (lexer.previous == '*' && lexer.state == LexState::BlockComment) {
        lexer.state = LexState::Code;
        return LexEvent::CommentEnd;
    }
    if (lexer.state != LexState::Code) return LexEvent::Plain;
    // The state changes at the first '/', so that the comment font is on
    // before the '/' is printed.
    int next = next_char();
    if (next != '/' && next != '*') return LexEvent::Plain;
    lexer.state = next == '/' ? LexState::LineComment : LexState::BlockComment;
    return LexEvent::CommentStart;
}

}  // namespace

LexEvent apply_state_rules(PrintLexer& lexer, int c, int (*next_char)()) {
    if (lexer.escaped) {
        lexer.escaped = false;
        return LexEvent::Escaped;
    }
    switch (c) {
        case '\\':
            // Set in every state, comments included: after a backslash at the end of a line
            // comment, the newline comes back as Escaped, never reaches at_newline, and the
            // comment goes on.
            lexer.escaped = true;
            return LexEvent::Plain;
        case '"':
        case '\'':
            apply_quote_rule(lexer.state, c);
            return LexEvent::Plain;
        case '\n':
            return at_newline(lexer);
        case '/':
            return at_slash(lexer, next_char);
        default:
            return LexEvent::Plain;
    }
}

}  // namespace tarvelon::scan
