// src/reformat/layout.h: small questions about tokens that the statement
// and declaration writers ask all the time.
#pragma once

#include "reformat/state.h"

namespace tarvelon::reformat {

// Whether a token's text is exactly the given ASCII text. The length is
// told first: most texts asked about are one character long.
template <std::size_t N>
inline bool text_is(const Cells& text, const char (&s)[N]) {
    if (text.size() != N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (text[i] != static_cast<unsigned char>(s[i])) return false;
    }
    return true;
}

inline int first_char(const Cells& text) { return text.empty() ? 0 : text[0]; }

// The current token.
template <std::size_t N>
inline bool token_is(const char (&s)[N]) {
    return text_is(rf.tok.text, s);
}
inline int token_first() { return first_char(rf.tok.text); }
inline bool token_is_keyword(int keyword_class) {
    return rf.tok.kind == TOK_KEYWORD && rf.tok.keyword_class == keyword_class;
}

// The last token written out.
inline bool previous_is(char16_t c) { return is_single(rf.tok.prev_ends, c); }
inline bool previous_is_pointer_mark() {
    int c = rf.tok.prev_ends.first;
    return c == '*' || c == '&';
}

inline int indent_step() { return rf.style.indent_size; }

// The first word of a statement either stays on the current line after some
// blanks or starts a new line at the statement's indentation.
inline void place_head(int indent, int inline_blanks) {
    if (inline_blanks != kNewLine) {
        put_token(inline_blanks, false);
    } else {
        put_token(indent, true);
    }
}

}  // namespace tarvelon::reformat
