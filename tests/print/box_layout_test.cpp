// Box printout: placing braces and drawing boxes, end to end.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

// The longest line sizes the outer box: the for head starts in column 4 and is 23 characters long,
// so it ends in column 26 and the right edge stands in column 27. In the same way total += i; ends
// in column 18 and the inner edge stands in column 19.
TEST(BoxExample, IbmSet) {
    std::string expected = cp437(lines({
        " ",
        "int main(void)",
        "╔═{════════════════════════╗",
        "║   int i;                 ║",
        "║   for (i = 0; i < 3; i++)║",
        "║     ┌─{──────────┐       ║",
        "║     │ total += i;│       ║",
        "║     └─}──────────┘       ║",
        "║   return 0;              ║",
        "╚═}════════════════════════╝",
        "",
        ""}));
    EXPECT_EQ(printout({"/PRINT"}, kBoxExample), expected);
}

// /A changes the drawing characters and nothing in the layout. All corners become '+', so only '='
// against '-' still tells a double box from a single one.
TEST(BoxExample, AsciiSet) {
    std::string expected = lines({
        " ",
        "int main(void)",
        "+={========================+",
        "|   int i;                 |",
        "|   for (i = 0; i < 3; i++)|",
        "|     +-{----------+       |",
        "|     | total += i;|       |",
        "|     +-}----------+       |",
        "|   return 0;              |",
        "+=}========================+",
        "",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A"}, kBoxExample), expected);
}

// /Q takes the right edge from text rows only. The top and bottom edges keep their right corners,
// so the box is still measured as without it.
TEST(BoxExample, QuickLeavesOutRightEdges) {
    // The first line holds nothing: no box has been open yet. The blank
    // after the for head stays, a blank right of the innermost left edge.
    std::string expected = lines({
        "",
        "int main(void)",
        "+={========================+",
        "|   int i;",
        "|   for (i = 0; i < 3; i++) ",
        "|     +-{----------+",
        "|     | total += i;",
        "|     +-}----------+",
        "|   return 0;",
        "+=}========================+",
        "",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/Q"}, kBoxExample), expected);
}

// With /{ the edge's own character fills the place of each brace, so the boxes keep their size and
// columns.
TEST(BoxExample, BracesLeftOutOfTheEdges) {
    std::string expected = lines({
        " ",
        "int main(void)",
        "+==========================+",
        "|   int i;                 |",
        "|   for (i = 0; i < 3; i++)|",
        "|     +------------+       |",
        "|     | total += i;|       |",
        "|     +------------+       |",
        "|   return 0;              |",
        "+==========================+",
        "",
        ""});
    EXPECT_EQ(printout({"/PRINT", "/A", "/{"}, kBoxExample), expected);
}

// One source text and the rows it must give under /PRINT /A. The rows are written without
// newlines, which lines() adds after each, and the name is shown when the case fails.
struct LayoutCase {
    const char* name;
    std::string source;
    std::vector<std::string> expected;
};

// Three of these are easier to follow in columns. In the if case y = 1; starts in column 8, so the
// brace goes to column 6; the statement ends in column 13, the inner edge is in column 14, and
// after one blank the outer edge is in column 16. With tabs the statement is in column 16 and the
// brace in column 13. In the do-while case the tail fills columns 6 to 19, and its ';' takes the
// place of the outer edge in column 19. A source that ends in a newline gives two empty rows at
// the end, the last case only one.
const LayoutCase kLayoutCases[] = {
    {"block that fits stays on its line as text",
     "while (x) { x--; }\n",
     {" ", "while (x) { x--; }", "", ""}},
    {"empty braces after a header stay on the line",
     "void f(void) {}\n",
     {" ", "void f(void) {}", "", ""}},
    {"header brace with its partner alone below gives two text braces",
     "void f(void) {\n}\n",
     {" ", "void f(void) ", "{}", "", ""}},
    {"brace alone over brace alone gives an empty box three wide",
     "{\n}\n",
     {" ", "+-+", "+-+", "", ""}},
    {"statement then closing brace: the brace gets its own line",
     "void f(void)\n{\n    x = 1; }\n",
     {" ", "void f(void)", "+={=======+", "|   x = 1;|", "+=}=======+", "", ""}},
    {"if brace drops two columns left of the statement",
     "void f(void)\n{\n    if (x) {\n        y = 1;\n    }\n}\n",
     {" ", "void f(void)",
      "+={=============+",
      "|   if (x)      |",
      "|     +-{-----+ |",
      "|     | y = 1;| |",
      "|     +-}-----+ |",
      "+=}=============+", "", ""}},
    {"else between two blocks",
     "void f(void)\n{\n    if (x) {\n        a();\n    } else {\n        b();\n    }\n}\n",
     {" ", "void f(void)",
      "+={===========+",
      "|   if (x)    |",
      "|     +-{---+ |",
      "|     | a();| |",
      "|     +-}---+ |",
      "|     else    |",
      "|     +-{---+ |",
      "|     | b();| |",
      "|     +-}---+ |",
      "+=}===========+", "", ""}},
    {"tab-indented statement: brace three columns left of it",
     "void f(void)\n{\n\tif (x) {\n\t\ty;\n\t}\n}\n",
     {" ", "void f(void)",
      "+={=================+",
      "|       if (x)      |",
      "|            +-{--+ |",
      "|            |  y;| |",
      "|            +-}--+ |",
      "+=}=================+", "", ""}},
    {"do-while tail follows the bottom edge",
     "void f(void)\n{\n    do {\n        x++;\n    } while (x < 3);\n}\n",
     {" ", "void f(void)",
      "+={================+",
      "|   do             |",
      "|     +-{---+      |",
      "|     | x++;|      |",
      "|     +-}---+      |",
      "|     while (x < 3);",
      "+=}================+", "", ""}},
    {"text after a moved brace is indented like the next line",
     "void f(void)\n{\n    if (x) { a;\n        b;\n    }\n}\n",
     {" ", "void f(void)",
      "+={=========+",
      "|   if (x)  |",
      "|     +-{-+ |",
      "|     | a;| |",
      "|     | b;| |",
      "|     +-}-+ |",
      "+=}=========+", "", ""}},
    {"braces in strings, constants, comments and preprocessor lines",
     "#define B { 1 }\nchar *s = \"{\\\"{\";\nchar c = '{';\n/* { */\n// }\n",
     {" ", "#define B { 1 }", "char *s = \"{\\\"{\";", "char c = '{';", "/* { */", "// }", "", ""}},
    {"a file without a final newline",
     "int x;",
     {" ", "int x;", ""}},
};

TEST(BoxLayout, Cases) {
    for (const LayoutCase& c : kLayoutCases) {
        EXPECT_EQ(printout({"/PRINT", "/A"}, c.source), lines(c.expected)) << c.name;
    }
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// The order of the two files matters, and both must go through one run, since the ';' that decides
// the box of b.c is read from a.c.
TEST(BoxLayout, FunctionBodyTestLooksBackIntoThePreviousFile) {
    // b.c alone opens a single box; after a.c, whose text ends with ';',
    // the same block is taken for a function body.
    std::string b = "{\n    a;\n}\n";
    EXPECT_EQ(printout({"/PRINT", "/A"}, b), lines({" ", "+-{---+", "|   a;|", "+-}---+", "", ""}));
    RunResult r = run_tarvelon({.args = {"/S", "/PRINT", "/A", "a.c", "b.c"},
                                .files = {{"a.c", "int x;\n"}, {"b.c", b}}});
    std::string tail = lines({" ", "+={===+", "|   a;|", "+=}===+", "", ""});
    // Only the end of the output is compared, as the printout of a.c comes before it. Without this
    // check a shorter output would make the subtraction below wrap around, and substr would throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << visible(r.out);
}

// A tab goes on to the next multiple of four and is not a fixed four blanks: after ab it fills
// columns 2 and 3, so y; starts in column 4. Both kinds of printout must agree on this.
TEST(BoxLayout, InputTabSize) {
    EXPECT_EQ(printout({"/PRINT", "/A", "/T4"}, "\tx;\nab\ty;\n"),
              lines({" ", "    x;", "ab  y;", "", ""}));
    EXPECT_EQ(printout({"/SIDE", "/A", "/T4"}, "\tx;\nab\ty;\n"), lines({"", "    x;", "ab  y;"}));
}

}  // namespace
}  // namespace tarvelon::test
