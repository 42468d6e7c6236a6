// The reformatter in measured text (a UTF-8 locale): its line breaking,
// comment alignment and tab stops count the columns of the characters the
// source's bytes make.
#include <gtest/gtest.h>

#include "harness.h"
#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

const std::string kWide = "\xE6\xBC\xA2";   // two columns, three bytes
const std::string kEAcute = "\xC3\xA9";     // one column, two bytes

class MeasuredReformat : public ReformatFixture {
protected:
    void begin(const std::string& input, int width = 80) {
        out.clear();
        start(input, "da`", width);
        rf.measured = true;
    }
    // One line put whole and ended, with the given continuation column.
    std::string flushed(const std::string& line, int continuation = 0) {
        begin("");
        rf.out.continuation_column = continuation;
        put(line);
        put_char('\n');
        return out;
    }
    // The tokens laid out as the input lines hold them (as the comment
    // tests lay them out).
    std::string lines(const std::string& input) {
        begin(input);
        bool first = true;
        for (int kind = read_token(0); kind != TOK_END; kind = read_token(0)) {
            bool new_line = first || rf.tok.newline_count > 0 || rf.layout.line_state != kLineCode;
            put_token(new_line || kind == TOK_PUNCT ? 0 : 1, new_line);
            first = false;
        }
        if (rf.layout.line_state == kLineCode) put_char('\n');
        return out;
    }
};

std::string a(int n) { return std::string(static_cast<std::size_t>(n), 'a'); }
std::string c(int n) { return std::string(static_cast<std::size_t>(n), 'c'); }

// Width 80: a line is broken from 92 columns on, at the right-most blank
// from column 79 back to 26, and the rest stands flush right.
TEST_F(MeasuredReformat, LinesBreakByColumns) {
    struct Case {
        const char* what;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"85 columns in 95 bytes stay whole", "x = " + repeat(kWide, 10) + " " + a(60),
         "x = " + repeat(kWide, 10) + " " + a(60) + "\n"},
        {"92 columns: the blank at column 59", a(10) + " " + repeat(kWide, 24) + " " + c(32),
         a(10) + " " + repeat(kWide, 24) + "\n" + blanks(47) + c(32) + "\n"},
        {"the rest flush right by its columns", a(70) + " " + repeat(kEAcute, 22),
         a(70) + "\n" + blanks(57) + repeat(kEAcute, 22) + "\n"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(flushed(k.line), k.expected) << k.what;
    }
}

TEST_F(MeasuredReformat, TrailingCommentsStandFlushRight) {
    // 18 columns in 19 bytes, and 23 columns in 25.
    const std::string cafe = "/* caf" + kEAcute + " au lait */";
    const std::string ideographs = "/* " + kWide + kWide + " in a comment */";
    EXPECT_EQ(lines("x = 1; " + cafe + "\ny"), "\nx = 1;" + blanks(55) + cafe + "\ny\n");
    EXPECT_EQ(lines("x = 1; " + ideographs + "\ny"), "\nx = 1;" + blanks(50) + ideographs + "\ny\n");
}

// A tab in a comment reaches the stop after the columns before it: "/* " and
// a wide character stand in five columns, so three blanks follow.
TEST_F(MeasuredReformat, TabStopsInComments) {
    EXPECT_EQ(lines("/* " + kWide + "\txyz abc */\ny"), "\n/* " + kWide + "   xyz abc */\ny\n");
}

// The closing marks of consecutive comment lines stand one under the other
// by the columns the lines take: the first takes 40 in 58 bytes, and the
// others are brought to 40 columns, blanks taken or hard spaces given.
TEST_F(MeasuredReformat, ConsecutiveCommentLinesMatchByColumns) {
    const std::string l1 = "/*" + repeat(kEAcute, 18) + a(18) + "*/";
    const std::string l2 = "/*" + repeat(kEAcute, 10) + std::string(24, 'b') + blanks(6) + "*/";
    const std::string l3 = "/*" + c(32) + "*/";
    EXPECT_EQ(lines(l1 + "\n" + l2 + "\n" + l3 + "\n"),
              "\n" + l1 + "\n/*" + repeat(kEAcute, 10) + std::string(24, 'b') + blanks(2) + "*/\n/*" + c(32) +
                  blanks(4) + "*/\n");
}

}  // namespace
}  // namespace tarvelon::test
