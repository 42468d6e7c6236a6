/*
 * Runs short texts through the lexing rules one character at a time and compares three strings
 * that line up with the text: the event, the state afterwards, and whether the character counts as
 * program text. The same kind of input is given to several dialects to show where they differ. The
 * rules ask for the following character through a function without arguments, so the text and the
 * place in it are kept in file-level variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "scan/lexer.h"

namespace tarvelon::scan {
namespace {

// The text being lexed, so that the rules can look at the next character.
std::string text_being_lexed;
// Index of the character after the one being lexed; the loop must set it before the rules run.
std::size_t next_place = 0;

// The cast keeps bytes from 0x80 up from turning negative where char is signed.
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

// The three result strings need one character for each character of text, with a blank wherever
// the text has a blank.
struct LexCase {
    const char* what;
    const LexDialect* dialect;
    std::string text;
    std::string events;     // one letter per character
    std::string states;     // the state after each character
    std::string scanned;    // P: handed to the identifier scanner
};

// P follows the state after the character, so a closing quote is program text and an opening one
// is not. The slash that ends a comment is left out, except in the side-bar dialect.
const LexCase cases[] = {
    {"normal: a comment starts at its first slash", &kNormalRules, "a/*b*/c", ".<...>.", "cbbbbcc",
     "P-----P"},
    {"box placing: at its second character", &kBoxPlacingRules, "a/*b*/c", "..<..>.", "ccbbbcc",
     "PP----P"},
    {"side-bar: the ending slash is program text", &kSideBarRules, "/**/x", "<..>.", "bbbcc", "---PP"},
    {"an escaped quote stays in the string", &kNormalRules, "\"a\\\"b\"/", "...e...", "ssssscc",
     "-----PP"},
    {"normal: a string goes on over a newline", &kNormalRules, "\"a\nb", "....", "ssss", "----"},
    {"box printing: a newline ends a string", &kBoxPrintingRules, "\"a\nb", "....", "sscc", "--PP"},
    {"normal: an escaped newline continues a line comment", &kNormalRules, "//a\\\nb\nc",
     "<...e.).", "llllllcc", "------PP"},
    {"side-bar: an escaped newline ends it", &kSideBarRules, "//a\\\nb\nc", "<...)...", "llllcccc",
     "----PPPP"},
    {"box placing: a line comment", &kBoxPlacingRules, "//x\n", ".<.)", "cllc", "P--P"},
    {"quotes inside a comment", &kNormalRules, "/*\"*/'x'", "<...>...", "bbbbcqqc", "-------P"},
    {"slashes inside a character constant", &kNormalRules, "'/' /", "... .", "qqc c", "--P P"},
};

TEST(PrintLexer, Dialects) {
    for (const LexCase& c : cases) {
        text_being_lexed = c.text;
        PrintLexer lexer;
        std::string events, states, scanned;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            next_place = i + 1;
            int ch = static_cast<unsigned char>(c.text[i]);
            LexEvent e = apply_lex_rules(lexer, ch, *c.dialect, next_in_text);
            // The rules have already run on the blank; only its letter is replaced, to keep the
            // strings easy to line up.
            events += ch == ' ' ? ' ' : event_letter(e);
            states += ch == ' ' ? ' ' : state_letter(lexer.state);
            scanned += ch == ' ' ? ' ' : is_program_text(lexer, e, *c.dialect) ? 'P' : '-';
            // Set last, so that during the rules previous still means the character before this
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
