#include <gtest/gtest.h>

#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

class CommentNoise : public ReformatFixture {
protected:
    // The noise count of the comment that opens the input, as the lexer has
    // it when it runs ahead over the comment to the word after it.
    int noise_of(const std::string& input) {
        start(input);
        begin_lookahead(750);
        read_token(0);
        int noise = rf.tok.noise_count;
        end_lookahead();
        return noise;
    }
};

// Every character that is neither a blank, a newline nor a letter counts
// one, and one more when it repeats the character stored before it (a blank
// is stored as a hard space, so it breaks a repeat).
TEST_F(CommentNoise, CountsMarksAndRepeats) {
    struct Case {
        const char* what;
        const char* input;
        int noise;
    };
    const Case cases[] = {
        {"letters and blanks are no noise", "/* ab */ x", 4},
        {"repeated marks count twice", "/*--==*/ x", 10},
        {"blanks between words", "/* a  b */ x", 4},
        {"a blank breaks a repeat", "/*1 1*/ x", 6},
        {"digits repeat", "/*11*/ x", 7},
        {"the underscore is a letter", "/* x_y */ x", 4},
        {"the blanks of a tab", "/*\t-*/ x", 5},
        {"stars before the closing mark", "/***/ x", 7},
        {"a line comment", "// -- x\n y", 6},
        {"a long line of marks", "/*==========*/ x", 1 + 1 + 1 + 9 * 2 + 1 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noise_of(c.input), c.noise) << c.what;
    }
}

// The comment ends at its closing mark wherever that stands: the word after
// it is the next token, whatever the comment holds.
TEST_F(CommentNoise, TheTokenAfterTheComment) {
    const char* inputs[] = {"/* a */x", "/* * / */x", "/*/ x */x", "/* a**/x", "/**/x"};
    for (const char* input : inputs) {
        start(input);
        EXPECT_EQ(read_token(0), TOK_WORD) << input;
        EXPECT_EQ(token(), "x") << input;
    }
}

}  // namespace
}  // namespace tarvelon::test
