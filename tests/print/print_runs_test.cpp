// The printouts take ordinary text a run at a time; these cases sit on the
// edges of a run: a line longer than the box printout's look-ahead, output
// tab stops, control characters, CRs and the push-back store.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

TEST(PrintRuns, BoxBlanksBecomeTabsAtTheOutputStops) {
    // Output columns count from 1; a run of held blanks that reaches a stop
    // becomes a tab, a single blank on a stop stays a blank.
    std::string expected = lines({
        " ",
        "int main(void)",
        "+={========================+",
        "|   int i;\t\t   |",
        "|   for (i = 0; i < 3; i++)|",
        "|     +-{----------+\t   |",
        "|     | total += i;|\t   |",
        "|     +-}----------+\t   |",
        "|   return 0;\t\t   |",
        "+=}========================+",
        "",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/T4,8"}, kBoxExample), expected);
}

TEST(PrintRuns, BoxLineLongerThanTheLookAhead) {
    // 1,300 characters: the drawing half reaches the long line while it is
    // still being placed, and the box after it is sized all the same. The
    // line is cut every 79 characters: 16 pieces and 36 characters more.
    std::string source = std::string(1300, 'a') + "\n{\n    x;\n}\n";
    std::vector<std::string> expected(17, std::string(79, 'a'));
    expected[0] = " ";
    expected.emplace_back(36, 'a');
    for (const char* line : {"+-{---+", "|   x;|", "+-}---+", "", ""}) expected.emplace_back(line);
    EXPECT_EQ(printout({"/PRINT", "/A"}, source), lines(expected));
}

TEST(PrintRuns, BoxBraceLookAheadTextIsReadAgain) {
    // The text after a '{' that fits on its line is read again after the
    // look, and is placed like any other text; its closing brace is text,
    // also when a quoted brace stands before it.
    EXPECT_EQ(printout({"/PRINT", "/A"}, "x = { 1, 2 }; y = 3;\nz;\n"),
              lines({" ", "x = { 1, 2 }; y = 3;", "z;", "", ""}));
    EXPECT_EQ(printout({"/PRINT", "/A"}, "a = { \"}\" }; b = { '{' };\n"),
              lines({" ", "a = { \"}\" }; b = { '{' };", "", ""}));
}

TEST(PrintRuns, SideBarLeavesOutControlCharacters) {
    // A control character takes no column, left of the bars or right of them.
    EXPECT_EQ(printout({"/SIDE", "/A"}, "int f(void)\n{\n    a\x01" "b;\n}\n"),
              lines({"", "int f(void)", "{", "|   ab;", "}"}));
    EXPECT_EQ(printout({"/SIDE", "/A"}, "{\n\x01x\n}\n"), lines({"", "{", "x", "}"}));
}

TEST(PrintRuns, SideBarMarginPaddedPastTheLineEnd) {
    // After "}{}" closes a block opened on its own line, the next bar
    // column stands right of a stub: an empty line is padded up to it with
    // blanks, where no mark is left.
    EXPECT_EQ(printout({"/SIDE", "/A"}, "{{\n\t}{}\n\n"), lines({"", "{{", "|+-     }{}", "|  "}));
}

struct NormalCase {
    const char* what;
    std::vector<std::string> options;
    std::string source;
    std::string expected;
};

const NormalCase kNormalCases[] = {
    {"seven blanks up to a stop are a tab", {"/NORMAL", "/T8,8"}, "a       b\n", "a\tb\n"},
    {"a blank after the stop is held", {"/NORMAL", "/T8,8"}, "a        b\n", "a\t b\n"},
    {"one blank on a stop stays a blank", {"/NORMAL", "/T8,8"}, "abcdefg h\n", "abcdefg h\n"},
    {"a CR before a line end is dropped, a lone one kept", {"/NORMAL"}, "ab\r\ncd\rx\n",
     "ab\ncd\rx\n"},
    {"the cut of a long line falls inside a run", {"/NORMAL", "/Pw6"}, "abcdefgh ij\n",
     "abcde\nfgh i\nj\n"},
};

TEST(PrintRuns, NormalPrintout) {
    for (const NormalCase& c : kNormalCases) {
        EXPECT_EQ(printout(c.options, c.source), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tarvelon::test
