// Side-bar printout, end to end.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

// Holds the three shapes the two example tests need: a block nested in a function, a "} else {"
// that closes one block and opens another on the same line, and a block opened and closed on one
// line, which gets no bar.
const std::string kExample =
    "int f(int x)\n{\n    if (x) {\n        x = 1;\n    } else {\n        x = 2;\n    }\n"
    "    while (x) { x--; }\n    return x;\n}\n";

// Without /A the bars are line-drawing characters, so the expected text goes through cp437 before
// the comparison. The "if" stands in column 4 and its corner in column 2, leaving column 3 for the
// dash.
TEST(SidebarExample, IbmSet) {
    std::string expected = cp437(lines({
        "",
        "int f(int x)",
        "{",
        "│ ┌─if (x) {",
        "│ │     x = 1;",
        "│ ├─} else {",
        "│ │     x = 2;",
        "│ └─}",
        "│   while (x) { x--; }",
        "│   return x;",
        "}"}));
    EXPECT_EQ(printout({"/SIDE"}, kExample), expected);
}

TEST(SidebarExample, AsciiSetWithNumbersAndExtraLines) {
    std::string expected = lines({
        "",
        "   1:int f(int x)", "    :",
        "   2:{", "    :|",
        "   3:| +-if (x) {", "    :| |",
        "   4:| |     x = 1;", "    :| |",
        "   5:| |-} else {", "    :| |",
        "   6:| |     x = 2;", "    :| |",
        "   7:| +-}", "    :|",
        "   8:|   while (x) { x--; }", "    :|",
        "   9:|   return x;", "    :|",
        "  10:}", "    :"});
    EXPECT_EQ(printout({"/SIDE", "/A", "/NUMBER", "/X"}, kExample), expected);
}

// The expected lines carry no line ends, as lines() adds them; the name is printed when the case
// fails.
struct SidebarCase {
    const char* name;
    std::string source;
    std::vector<std::string> expected;
};

// In the first case "while (d)" in column 4 would have its bar in column 2, but the bar of "if
// (a)" is still open there, so it moves to column 3 and has no room for a dash. In the tab case
// "if" lands in column 8 and its bar in column 6.
const SidebarCase kSidebarCases[] = {
    {"nested bar at column 6; the next block inside goes right of the enclosing bar",
     "f()\n{\n    if (a) {\n        if (b) {\n            x;\n        }\n    while (d) {\n"
     "        y;\n    }\n    }\n}\n",
     {"", "f()", "{",
      "| +-if (a) {",
      "| |   +-if (b) {",
      "| |   |     x;",
      "| |   +-}",
      "| |+while (d) {",
      "| ||    y;",
      "| |+}",
      "| +-}",
      "}"}},
    {"a block opened by a line in column 0 has its bar in column 0",
     "if (x) {\n    y;\n}\n",
     {"", "if (x) {", "|   y;", "}"}},
    {"braces in a preprocessor line count",
     "#define OPEN {\n    x;\n#define CLOSE }\n",
     {"", "#define OPEN {", "|   x;", "#define CLOSE }"}},
    {"braces in strings, constants and comments do not",
     "s = \"{\\\"{\"; c = '{'; /* { */\n    x;\n// }\n",
     {"", "s = \"{\\\"{\"; c = '{'; /* { */", "    x;", "// }"}},
    {"a closing brace with no bar open is text",
     "}\n  x;\n",
     {"", "}", "  x;"}},
    {"tabs are expanded",
     "f()\n{\n\tif (x) {\n\t\ty;\n\t}\n}\n",
     {"", "f()", "{",
      "|     +-if (x) {",
      "|     |         y;",
      "|     +-}",
      "}"}},
    {"the last line without a newline is printed",
     "x;",
     {"", "x;"}},
};

// EXPECT_EQ lets the remaining cases run after one fails.
TEST(Sidebar, Cases) {
    for (const SidebarCase& c : kSidebarCases) {
        EXPECT_EQ(printout({"/SIDE", "/A"}, c.source), lines(c.expected)) << c.name;
    }
}

// 60 and 62 in the options are the decimal codes of '<' and '>'.
TEST(Sidebar, CommentFontCodesAroundComments) {
    // '<' and '>' stand for the font codes; a blank is held until the next
    // character, a code goes out at once.
    EXPECT_EQ(printout({"/SIDE", "/A", "/P/*60", "/P*/62"}, "/* a */ x; // b\n"),
              "\n</* a */> x;< // b>\n");
    // Line numbers are written in the font in force.
    EXPECT_EQ(printout({"/SIDE", "/A", "/NUMBER", "/P/*60", "/P*/62"}, "/* a\nb */\n"),
              "\n   1:</* a\n   2:b */>\n");
}

}  // namespace
}  // namespace tarvelon::test
