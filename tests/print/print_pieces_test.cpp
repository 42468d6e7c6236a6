// The printouts hand the channel whole pieces of a line; blanks at the end
// of a piece are held like any others, so a printer code sent after them
// (the comment colour) still goes out before them.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

const std::string kOn = "\x1b[31m";
const std::string kOff = "\x1b[0m";

struct PieceCase {
    const char* name;
    std::vector<std::string> options;
    std::string source;
    std::string expected;
};

TEST(PrintPieces, HeldBlanksFollowTheCommentCode) {
    const PieceCase cases[] = {
        {"normal", {"/C", "/NORMAL"}, "x;   /* c */\n", "x;" + kOn + "   /* c */" + kOff + "\n"},
        {"side-bar", {"/C", "/SIDE"}, "x;   /* c */\n", "\nx;" + kOn + "   /* c */" + kOff + "\n"},
        {"box", {"/A", "/C", "/PRINT"}, "x;   /* c */\n",
         " \nx;" + kOn + "   /* c */" + kOff + "\n\n\n"},
        {"line comment", {"/C", "/NORMAL"}, "y;\t// c\nz;\n", "y;" + kOn + "      // c" + kOff + "\nz;\n"},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(printout(c.options, c.source)), visible(c.expected));
    }
}

TEST(PrintPieces, BoxTextAfterATabAndStars) {
    // A tab's blanks, then text with '*' in it: one line of the box, its
    // first blank showing the box's left edge.
    std::string source = "int f(void)\n{\n\tp = *q * 2;\n}\n";
    EXPECT_EQ(printout({"/A", "/PRINT"}, source),
              lines({" ", "int f(void)", "+={================+", "|       p = *q * 2;|",
                     "+=}================+", "", ""}));
}

TEST(PrintPieces, BoxSlashStarAfterARunIsAComment) {
    // The '*' right after a '/' opens a comment: the '{' inside it opens no box.
    EXPECT_EQ(printout({"/A", "/PRINT"}, "a = b /* { */;\n"), lines({" ", "a = b /* { */;", "", ""}));
}

TEST(PrintPieces, BoxLookAfterABraceOverLineEndsOfEveryKind) {
    // The text after a '{' is looked at before it is placed: a block that
    // fits on its line stays there as text, whatever ends the lines.
    const PieceCase cases[] = {
        {"line feeds", {"/A", "/PRINT"}, "x = { 1, 2 };\ny;\n", lines({" ", "x = { 1, 2 };", "y;", "", ""})},
        {"CR LF", {"/A", "/PRINT"}, "x = { 1, 2 };\r\ny;\r\n", lines({" ", "x = { 1, 2 };", "y;", "", ""})},
        {"a lone CR inside", {"/A", "/PRINT"}, "x = {\r1 };\n", lines({" ", "x = {\r1 };", "", ""})},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(printout(c.options, c.source)), visible(c.expected));
    }
}

}  // namespace
}  // namespace tarvelon::test
