// A literal continued over a line end with a backslash keeps its lines as
// they stand, also when the layout looks ahead while the literal is the
// current token (the first element of a brace list is measured with the
// two tokens after it).
#include <gtest/gtest.h>

#include "reformat_e2e.h"
#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

struct LiteralCase {
    const char* name;
    const char* source;
    const char* expected;
};

const LiteralCase kLiteralCases[] = {
    {"a string as the first element of a list", "char *a[] = { \"x\\\ny\", \"z\" };\n",
     "\n\nchar *a[] = { \"x\\\ny\", \"z\" };\n\n\n\n"},
    {"a string after the first element", "char *a[] = { \"z\", \"x\\\ny\" };\n",
     "\n\nchar *a[] = { \"z\", \"x\\\ny\" };\n\n\n\n"},
    {"a string that does not go on", "char *a[] = { \"x\\\\\", \"y\" };\n",
     "\n\nchar *a[] = { \"x\\\\\", \"y\" };\n\n\n\n"},
};

TEST(LiteralLines, KeptAsTheyStand) {
    for (const LiteralCase& c : kLiteralCases) {
        EXPECT_EQ(reformatted("da`", c.source), c.expected) << c.name;
    }
}

// The lexer notes which literal goes on over a line end, and a look-ahead
// leaves the note of the current token as it found it.
class LiteralNote : public ReformatFixture {};

TEST_F(LiteralNote, SurvivesALookAhead) {
    start("\"a\\\nb\" 'c' \"d\" '\\\n'");
    ASSERT_EQ(rfm::read_token(0), rfm::TOK_STRING);
    EXPECT_TRUE(rfm::rf.tok.over_lines);
    rfm::peek_two_tokens();
    EXPECT_EQ(rfm::rf.tok.peeked[1].kind, rfm::TOK_STRING);
    EXPECT_TRUE(rfm::rf.tok.over_lines);
    rfm::put_token(0, false);
    ASSERT_EQ(rfm::read_token(0), rfm::TOK_CHAR);
    EXPECT_FALSE(rfm::rf.tok.over_lines);
    rfm::put_token(1, false);
    ASSERT_EQ(rfm::read_token(0), rfm::TOK_STRING);
    EXPECT_FALSE(rfm::rf.tok.over_lines);
    rfm::put_token(1, false);
    ASSERT_EQ(rfm::read_token(0), rfm::TOK_CHAR);
    EXPECT_TRUE(rfm::rf.tok.over_lines);
}

}  // namespace
}  // namespace tarvelon::test
