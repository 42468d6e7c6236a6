/*
 * Feeds short texts to the lexer rules a character at a time and spells the results as strings,
 * one letter per character, for the event, the state after it and whether it is program text. The
 * rules look ahead through next_in_text, which reads two variables of this namespace, so the loop
 * sets both before it calls them.
 */
#include <gtest/gtest.h>

#include <string>

#include "scan/lexer.h"

namespace tarvelon::scan {
namespace {

// The text being lexed, so that the rules can look at the next character.
std::string text_being_lexed;
std::size_t next_place = 0;

// The cast keeps bytes above 0x7F from turning negative. Past the last character the answer is
// kEndOfInput.
int next_in_text() {
    return next_place < text_being_lexed.size() ? static_cast<unsigned char>(text_being_lexed[next_place])
                                                : kEndOfInput;
}

char event_letter(LexEvent e) {
    switch (e) {
        case LexEvent::Plain: return '.';
        case LexEvent::Escaped: return 'e';
        case LexEvent::CommentStart: return '<';
        case LexEvent::CommentEnd: return '>';
        case LexEvent::LineCommentEnd: return ')';
    }
    // No expected string holds a '?', so a value without a letter fails the comparison.
    return '?';
}

char state_letter(LexState s) {
    switch (s) {
        case LexState::Code: return 'c';
        case LexState::String: return 's';
        case LexState::CharConst: return 'q';
        case LexState::BlockComment: return 'b';
        case LexState::LineComment: return 'l';
    }
    return '?';
}

struct LexCase {
    const char* what;
    std::string text;
    std::string events;     // one letter per character
    std::string states;     // the state after each character
    std::string scanned;    // P: handed to the identifier scanner
};

// In the first case the slash that closes the comment already leaves state 'c' but is still '-':
// the event counts as well as the state. The newline that ends a line comment, in contrast, is
// 'P'.
const LexCase cases[] = {
    {"a comment starts at its first slash", "a/*b*/c", ".<...>.", "cbbbbcc", "P-----P"},
    {"an escaped quote stays in the string", "\"a\\\"b\"/", "...e...", "ssssscc", "-----PP"},
    {"a string goes on over a newline", "\"a\nb", "....", "ssss", "----"},
    {"an escaped newline continues a line comment", "//a\\\nb\nc", "<...e.).", "llllllcc", "------PP"},
    {"a newline ends a line comment", "//x\ny", "<..).", "lllcc", "---PP"},
    {"quotes inside a comment", "/*\"*/'x'", "<...>...", "bbbbcqqc", "-------P"},
    {"slashes inside a character constant", "'/' /", "... .", "qqc c", "--P P"},
    {"a comment opener inside a string", "\"/*\"x", ".....", "ssscc", "---PP"},
};

TEST(PrintLexer, Rules) {
    for (const LexCase& c : cases) {
        text_being_lexed = c.text;
        // A new lexer for each case, since some texts end inside a string.
        PrintLexer lexer;
        std::string events, states, scanned;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            next_place = i + 1;
            int ch = static_cast<unsigned char>(c.text[i]);
            LexEvent e = apply_lex_rules(lexer, ch, next_in_text);
            // A blank stands for itself in all three strings, so its results are not compared.
            events += ch == ' ' ? ' ' : event_letter(e);
            states += ch == ' ' ? ' ' : state_letter(lexer.state);
            scanned += ch == ' ' ? ' ' : is_program_text(lexer, e) ? 'P' : '-';
            // Set after both calls, so that during them it still holds the character before this
            // one.
            lexer.previous = ch;
        }
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(states, c.states) << c.what;
        EXPECT_EQ(scanned, c.scanned) << c.what;
    }
}

}  // namespace
}  // namespace tarvelon::scan
