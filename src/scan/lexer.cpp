/*
 * Moves a printout's lexer from state to state, one character at a time, and tells the caller by
 * the returned event when the comment font must change. A pending escape is settled before
 * anything else; otherwise the character itself picks the rule. The rules read lexer.previous but
 * do not set it: the caller must keep it up to date, or the ends of block comments are missed.
 */
#include "scan/lexer.h"

namespace tarvelon::scan {

namespace {

LexEvent after_escape(PrintLexer& lexer, int c, const LexDialect& dialect) {
    // Cleared first, so a backslash covers one character only: the second of two backslashes
    // begins no new escape.
    lexer.escaped = false;
    if (c == '\n' && dialect.escaped_newline_ends_line_comment &&
        lexer.state == LexState::LineComment) {
        lexer.state = LexState::Code;
        return LexEvent::LineCommentEnd;
    }
    return LexEvent::Escaped;
}

LexEvent at_newline(PrintLexer& lexer, const LexDialect& dialect) {
    if (lexer.state == LexState::LineComment) {
        lexer.state = LexState::Code;
        return LexEvent::LineCommentEnd;
    }
    // A block comment runs on over the newline in every dialect, and so does a quote unless
    // newline_ends_quotes is set.
    bool in_quotes = lexer.state == LexState::String || lexer.state == LexState::CharConst;
    if (dialect.newline_ends_quotes && in_quotes) lexer.state = LexState::Code;
    return LexEvent::Plain;
}

LexEvent at_slash(PrintLexer& lexer, const LexDialect& dialect, int (*next_char)()) {
    if (lexer.previous == '*' && lexer.state == LexState::BlockComment) {
        lexer.state = LexState::Code;
        return LexEvent::CommentEnd;
    }
    if (lexer.state != LexState::Code) return LexEvent::Plain;
    if (dialect.comment_at_second_char) {
        if (lexer.previous != '/') return LexEvent::Plain;
        lexer.state = LexState::LineComment;
        return LexEvent::CommentStart;
    }
    // The state changes at the first '/', so that the comment font is on
    // before the '/' is printed.
    int next = next_char();
    // The end of input matches neither, so a last '/' stays plain.
    if (next != '/' && next != '*') return LexEvent::Plain;
    lexer.state = next == '/' ? LexState::LineComment : LexState::BlockComment;
    return LexEvent::CommentStart;
}

LexEvent at_asterisk(PrintLexer& lexer, const LexDialect& dialect) {
    // With look-ahead the '/' before has already opened the comment, so the '*' has nothing left
    // to do.
    if (!dialect.comment_at_second_char) return LexEvent::Plain;
    if (lexer.state != LexState::Code || lexer.previous != '/') return LexEvent::Plain;
    lexer.state = LexState::BlockComment;
    return LexEvent::CommentStart;
}

}  // namespace

LexEvent apply_state_rules(PrintLexer& lexer, int c, const LexDialect& dialect, int (*next_char)()) {
    if (lexer.escaped) return after_escape(lexer, c, dialect);
    switch (c) {
        case '\\':
            lexer.escaped = true;
            return LexEvent::Plain;
        case '"':
        case '\'':
            apply_quote_rule(lexer.state, c);
            return LexEvent::Plain;
        case '\n':
            return at_newline(lexer, dialect);
        case '/':
            return at_slash(lexer, dialect, next_char);
        case '*':
            return at_asterisk(lexer, dialect);
        default:
            return LexEvent::Plain;
    }
}

}  // namespace tarvelon::scan
