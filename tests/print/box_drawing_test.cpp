// Box printout: box sizing, line numbers, extra lines, wrapping, fonts.
#include <gtest/gtest.h>

#include <string>

#include "box_support.h"

namespace tarvelon::test {
namespace {

// The count must not be negative: the cast would turn -1 into a huge length, and std::string would
// throw.
std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Edge rows are numbered too, so 5 stands twice, on the inner top edge and on the text row below
// it. The number and its colon take five columns, and the box starts after them.
TEST(BoxDrawing, LineNumbersFollowEveryLineEndAndEdge) {
    std::string expected = lines({
        " ",
        "   1:int main(void)",
        "   2:+={========================+",
        "   3:|   int i;                 |",
        "   4:|   for (i = 0; i < 3; i++)|",
        "   5:|     +-{----------+       |",
        "   5:|     | total += i;|       |",
        "   6:|     +-}----------+       |",
        "   7:|   return 0;              |",
        "   8:+=}========================+",
        "   9:",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/NUMBER"}, kBoxExample), expected);
}

// An extra row follows each text row but no edge row, and it shows the edges open at that point.
TEST(BoxDrawing, ExtraLinesCarryTheEdges) {
    std::string expected = lines({
        " ",
        " ",
        "int main(void)",
        " ",
        "+={========================+",
        "|   int i;                 |",
        "|                          |",
        "|   for (i = 0; i < 3; i++)|",
        "|                          |",
        "|     +-{----------+       |",
        "|     | total += i;|       |",
        "|     |            |       |",
        "|     +-}----------+       |",
        "|   return 0;              |",
        "|                          |",
        "+=}========================+",
        "",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/X"}, kBoxExample), expected);
}

TEST(BoxDrawing, EmptyLineShowsTheOpenEdges) {
    std::string source = "f()\n{\n    a;\n\n    b;\n}\n";
    EXPECT_EQ(printout({"/PRINT", "/A"}, source),
              lines({" ", "f()", "+={===+", "|   a;|", "|     |", "|   b;|", "+=}===+", "", ""}));
    EXPECT_EQ(printout({"/PRINT", "/A", "/Q"}, source),
              lines({"", "f()", "+={===+", "|   a;", "|", "|   b;", "+=}===+", "", ""}));
}

// /Pw21 leaves 20 columns for a row, one less than the number given. The five columns of a line
// number count as well, so /Pw26 breaks after the same letter.
TEST(BoxDrawing, LongLineWrapsAtTheLineWidth) {
    std::string source = "abcdefghijklmnopqrstuvwxyz\n";
    EXPECT_EQ(printout({"/PRINT", "/A", "/Pw21"}, source),
              lines({" ", "abcdefghijklmnopqrst", "uvwxyz", "", ""}));
    // The continuation repeats the line's number.
    EXPECT_EQ(printout({"/PRINT", "/A", "/NUMBER", "/Pw26"}, source),
              lines({" ", "   1:abcdefghijklmnopqrst", "   1:uvwxyz", "   2:", ""}));
}

// The b line needs 4 + 44 + 1 = 49 columns where /Pw41 leaves 40, so the right edge moves out to
// column 39, the last usable one. The continuation starts in column 0, without a left edge.
TEST(BoxDrawing, NarrowBoxWithAnOverflowingLineReachesTheLineWidth) {
    std::string source = "f()\n{\n    a;\n    " + rep('b', 44) + ";\n}\n";
    std::string expected = lines({
        " ", "f()",
        "+={" + rep('=', 36) + "+",
        "|   a;" + rep(' ', 33) + "|",
        "|   " + rep('b', 36),
        rep('b', 8) + ";" + rep(' ', 30) + "|",
        "+=}" + rep('=', 36) + "+",
        "", ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/Pw41"}, source), expected);
}

// The c line fills columns 0 to 59 and puts the right edge in column 60. The d line, 84 columns
// long, breaks after 79 and does not move that edge.
TEST(BoxDrawing, WideBoxKeepsItsWidthWhenALineOverflows) {
    std::string source = "f()\n{\n    " + rep('c', 56) + "\n    " + rep('d', 80) + "\n}\n";
    std::string expected = lines({
        " ", "f()",
        "+={" + rep('=', 57) + "+",
        "|   " + rep('c', 56) + "|",
        "|   " + rep('d', 75),
        rep('d', 5) + rep(' ', 55) + "|",
        "+=}" + rep('=', 57) + "+",
        "", ""});
    EXPECT_EQ(printout({"/PRINT", "/A"}, source), expected);
}

// The outer edge already takes the last usable column, 39, so the inner box, which overflows too,
// ends in column 38 with no blank between the two edges.
TEST(BoxDrawing, InnerBoxStopsJustLeftOfTheEnclosingEdge) {
    std::string source = "f()\n{\n    if (x) {\n        a;\n        " + rep('e', 40) + ";\n    }\n}\n";
    std::string expected = lines({
        " ", "f()",
        "+={" + rep('=', 36) + "+",
        "|   if (x)" + rep(' ', 29) + "|",
        "|     +-{" + rep('-', 29) + "+|",
        "|     | a;" + rep(' ', 28) + "||",
        "|     | " + rep('e', 32),
        rep('e', 8) + ";" + rep(' ', 29) + "||",
        "|     +-}" + rep('-', 29) + "+|",
        "+=}" + rep('=', 36) + "+",
        "", ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/Pw41"}, source), expected);
}

// The inner brace stands in column 0, left of the body's edge in column 10, and moves to column
// 11. Its box is three columns wide, too narrow to show a brace, while x; stays in column 0
// outside both boxes.
TEST(BoxDrawing, BraceLeftOfTheEnclosingEdgeMovesRightOfIt) {
    std::string source = "f()\n          {\n{\nx;\n}\n          " + rep('y', 18) + ";\n          }\n";
    std::string pad = rep(' ', 10);
    std::string expected = lines({
        " ", "f()",
        pad + "+={" + rep('=', 17) + "+",
        pad + "|+-+" + rep(' ', 16) + "|",
        "x;" + rep(' ', 8) + "|| |" + rep(' ', 16) + "|",
        pad + "|+-+" + rep(' ', 16) + "|",
        pad + "|" + rep('y', 18) + ";|",
        pad + "+=}" + rep('=', 17) + "+",
        "", ""});
    EXPECT_EQ(printout({"/PRINT", "/A"}, source), expected);
}

// The b line comes 131 lines after the opening brace, too late to count when the top edge is
// drawn. The short lines fix the right edge in column 6, and the long row goes without one.
TEST(BoxDrawing, BoxIsSizedFromTheLinesInTheRingOnly) {
    std::string source = "f()\n{\n";
    std::string expected = lines({" ", "f()", "+={===+"});
    for (int i = 0; i < 130; ++i) {
        source += "    a;\n";
        expected += "|   a;|\n";
    }
    source += "    " + rep('b', 30) + ";\n}\n";
    expected += lines({"|   " + rep('b', 30) + ";", "+=}===+", "", ""});
    EXPECT_EQ(printout({"/PRINT", "/A"}, source), expected);
}

TEST(BoxDrawing, CommentFontIsOffAroundLineNumbers) {
    // '<' and '>' stand for the comment font codes. The channel holds a
    // blank until the next character, while codes go out at once.
    EXPECT_EQ(printout({"/PRINT", "/A", "/NUMBER", "/P/*60", "/P*/62"}, "x; /* a\nb */ y;\n"),
              " \n   1:x;< /* a\n>   2:<b */> y;\n   3:\n\n");
}

// An unclosed block comment keeps its font through the closing newlines, so the code that ends it
// is the very last byte. A line comment ends with its line, and the code comes before the newline.
TEST(BoxDrawing, CommentFontIsSwitchedOffAtTheEndOfTheFile) {
    EXPECT_EQ(printout({"/PRINT", "/A", "/P/*60", "/P*/62"}, "/* a\n"), " \n</* a\n\n\n>");
    EXPECT_EQ(printout({"/PRINT", "/A", "/P/*60", "/P*/62"}, "x; // b\ny;\n"),
              " \nx;< // b>\ny;\n\n\n");
}

TEST(BoxDrawing, EscapedNewlineKeepsItsOwnLineNumber) {
    EXPECT_EQ(printout({"/PRINT", "/A", "/NUMBER"}, "#define A \\\n  1\n"),
              " \n   1:#define A \\\n   2:  1\n   3:\n\n");
}

// The boxes are sized separately: the right corner is in column 8 for the initializer and in
// column 6 for the body. The ';' after the closing brace goes to a row of its own.
TEST(BoxDrawing, IbmDoubleAndSingleBoxes) {
    // A top-level initializer gets a single box; the function body a double one.
    std::string source = "int a[] =\n{\n    1, 2\n};\nf()\n{\n    x;\n}\n";
    std::string expected = cp437(lines({
        "", "int a[] =",
        "┌─{─────┐",
        "│   1, 2",
        "└─}─────┘",
        " ;",
        "f()",
        "╔═{═══╗",
        "║   x;",
        "╚═}═══╝",
        "", ""}));
    EXPECT_EQ(printout({"/PRINT", "/Q"}, source), expected);
}

}  // namespace
}  // namespace tarvelon::test
