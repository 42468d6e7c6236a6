// The printouts in a UTF-8 locale: source text is measured in the columns
// of its characters (two for a wide one, none for a combining mark, one for
// a byte that begins no character), so that box edges and side bars stand
// where the terminal shows the text, and no line is cut inside a character.
#include <gtest/gtest.h>

#include <string>

#include "box_support.h"

namespace tarvelon::test {
namespace {

const std::string kWide = "\xE6\xBC\xA2";        // a CJK ideograph: two columns
const std::string kEAcute = "\xC3\xA9";          // one column, two bytes
const std::string kCombiningAcute = "\xCC\x81";  // no column

std::string utf8_printout(std::vector<std::string> options, const std::string& source) {
    options.insert(options.begin(), "/S");
    options.push_back("prog.c");
    RunResult r = run_tarvelon({.args = options, .files = {{"prog.c", source}}, .env = {{"LC_ALL", "C.UTF-8"}}});
    return body_of(r.out);
}

// The box printout's example with other characters in its lines: the
// edges stand as the characters' columns put them.
TEST(MeasuredPrintouts, BoxEdgesFollowTheColumnsOfTheText) {
    struct Case {
        const char* what;
        std::string declaration;   // in place of "i" in "int i;"
        std::string sum;           // in place of "i" in "total += i;"
        std::vector<std::string> inner;   // the inner box's three lines
    };
    const std::vector<std::string> as_example = {
        "║     ┌─{──────────┐       ║",
        "║     │ total += SUM;│       ║",
        "║     └─}──────────┘       ║",
    };
    const Case cases[] = {
        {"a character of two bytes", kEAcute, kEAcute, as_example},
        {"a letter with a combining mark", "e" + kCombiningAcute, "e" + kCombiningAcute, as_example},
        {"a byte that begins no character", "\xC4", "\xC4", as_example},
        {"a wide character", "i", kWide,
         {"║     ┌─{───────────┐      ║",
          "║     │ total += SUM;│      ║",
          "║     └─}───────────┘      ║"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string source = kBoxExample;
        source.replace(source.find("int i;") + 4, 1, c.declaration);
        source.replace(source.find("total += i;") + 9, 1, c.sum);
        std::vector<std::string> inner = c.inner;
        inner[1].replace(inner[1].find("SUM"), 3, c.sum);
        std::string expected = lines({
            " ",
            "int main(void)",
            "╔═{════════════════════════╗",
            "║   int " + c.declaration + ";                 ║",
            "║   for (i = 0; i < 3; i++)║",
            inner[0],
            inner[1],
            inner[2],
            "║   return 0;              ║",
            "╚═}════════════════════════╝",
            "",
            ""});
        EXPECT_EQ(utf8_printout({"/PRINT"}, source), expected);
    }
}

// A wide character that would stand across the line width starts the next
// output line, and a combining mark stays with the character before it.
TEST(MeasuredPrintouts, NoLineIsCutInsideACharacter) {
    struct Case {
        const char* what;
        const char* printout;
        std::string source;
        std::vector<std::string> printed;
    };
    // /Pw11: ten columns a line.
    const Case cases[] = {
        {"normal, a wide character at the last column", "/NORMAL", "abcdefghi" + kWide + "z\n",
         {"abcdefghi", kWide + "z"}},
        {"normal, a wide character filling the line", "/NORMAL", "abcdefgh" + kWide + "z\n",
         {"abcdefgh" + kWide, "z"}},
        {"normal, two-byte characters", "/NORMAL", std::string() + "ab" + [] {
             std::string s;
             for (int i = 0; i < 10; ++i) s += kEAcute;
             return s;
         }() + "\n",
         {"ab" + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute,
          kEAcute + kEAcute}},
        {"normal, a combining mark at the line width", "/NORMAL", "abcdefghij" + kCombiningAcute + "k\n",
         {"abcdefghij" + kCombiningAcute, "k"}},
        {"box, a wide character at the last column", "/PRINT", "x = \"" + kWide + kWide + kWide + kWide + kWide + "\";\n",
         {" ", "x = \"" + kWide + kWide, kWide + kWide + kWide + "\";", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8_printout({c.printout, "/Pw11"}, c.source), lines(c.printed));
    }
}

// A bar shows in a blank of the line: after a wide character that blank
// stands one column further right than its byte.
TEST(MeasuredPrintouts, SideBarsInTheBlanksAfterWideCharacters) {
    std::string source = "f()\n{\n    if (x) {\n" + kWide + " x = 1;\n    }\n}\n";
    EXPECT_EQ(utf8_printout({"/SIDE"}, source),
              lines({"", "f()", "{", "│ ┌─if (x) {", kWide + "│x = 1;", "│ └─}", "}"}));
}

// A tab after a wide character reaches the tab stop the terminal shows, in
// the printout and in the tabs that the output's blanks become.
TEST(MeasuredPrintouts, TabStops) {
    std::string source = "a" + kWide + "\tb\n" + kWide + kWide + kWide + kWide + "\tc\n";
    EXPECT_EQ(utf8_printout({"/NORMAL"}, source), lines({"a" + kWide + "     b", kWide + kWide + kWide + kWide + "        c"}));
    EXPECT_EQ(utf8_printout({"/NORMAL", "/T8,8"}, source), lines({"a" + kWide + "\tb", kWide + kWide + kWide + kWide + "\tc"}));
}

}  // namespace
}  // namespace tarvelon::test
