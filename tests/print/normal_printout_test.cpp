/*
 * Checks the plain printout byte for byte, on the screen and in a file. Two tables hold the cases:
 * each source is run with its options, and the whole output must equal the title, centred in the
 * given width, followed by the expected text. Screen cases are read from the standard output, and
 * the cases with comment codes from kav.txt. The remaining tests look at part of the output only:
 * the line numbers around ten thousand, and the line counter on the error stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

const std::string V = "\xB3";   // the single vertical after a line number

struct PrintCase {
    const char* what;
    std::vector<std::string> args;
    // Has to agree with the options of the case: 79 by default, 74 with /NUMBER, whose four digits
    // and vertical take five columns, and one less than the number given to /Pw, so /Pw6 makes 5.
    // The case that prints only the index has 74 as well.
    int width;                  // the line width the title is centred in
    std::string source;
    std::string expected;       // the output after the title
};

// Output to the screen: no comment codes.
const PrintCase screen_cases[] = {
    {"tab after 3 characters", {"/S", "/NORMAL"}, 79, "abc\tx\n", "abc     x\n"},
    {"tab at column 0 is a full tab", {"/S", "/NORMAL"}, 79, "\tx\n", "        x\n"},
    {"tab at column 8 is a full tab", {"/S", "/NORMAL"}, 79, "12345678\tx\n",
     "12345678        x\n"},
    {"tab size 4", {"/S", "/NORMAL", "/T4"}, 79, "\tx\n", "    x\n"},
    {"tab size 4 after 5 characters", {"/S", "/NORMAL", "/T4"}, 79, "abcde\tx\n", "abcde   x\n"},
    {"line of 100 characters at width 79", {"/S", "/NORMAL"}, 79, std::string(100, 'a') + "\n",
     std::string(79, 'a') + "\n" + std::string(21, 'a') + "\n"},
    {"numbered lines", {"/S", "/NORMAL", "/NUMBER"}, 74, "a\nb\n",
     "   1" + V + "a\n   2" + V + "b\n   3" + V},
    {"numbered long line keeps its number", {"/S", "/NORMAL", "/NUMBER"}, 74,
     std::string(100, 'a') + "\nb\n",
     "   1" + V + std::string(74, 'a') + "\n   1" + V + std::string(26, 'a') + "\n   2" + V +
         "b\n   3" + V},
    {"numbered with extra lines", {"/S", "/NORMAL", "/NUMBER", "/X"}, 74, "a\nb\n",
     "   1" + V + "a\n    " + V + "\n   2" + V + "b\n    " + V + "\n   3" + V},
    {"extra lines without numbers", {"/S", "/NORMAL", "/X"}, 79, "a\n\nb\n", "a\n\n\n\nb\n\n"},
    {"extra line after a wrapped line", {"/S", "/NORMAL", "/X", "/Pw6"}, 5, "abcdefg\n",
     "abcde\n\nfg\n\n"},
    {"no final line end", {"/S", "/NORMAL", "/NUMBER"}, 74, "a", "   1" + V + "a"},
    {"empty file numbered", {"/S", "/NORMAL", "/NUMBER"}, 74, "", "   1" + V},
    {"scan only prints nothing", {"/S", "/INDEX"}, 74, "", "\n\n\n\n\n\n\n"},
};

TEST(NormalPrintout, ToTheScreen) {
    for (const PrintCase& c : screen_cases) {
        RunResult r = run_on_source(c.args, c.source);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.out, title("prog.c", c.width) + c.expected) << c.what << "\n" << visible(r.out);
    }
}

// To the file: the default profile's comment codes show where the font changes.
// The codes go out at once, ahead of blanks the channel still holds.
const PrintCase font_cases[] = {
    {"block comment", {"/F", "/NORMAL"}, 79, "a /* b */ c\n", "a" + kOn + " /* b */" + kOff + " c\n"},
    {"line comment ends before the line end", {"/F", "/NORMAL"}, 79, "x // y\nz\n",
     "x" + kOn + " // y" + kOff + "\nz\n"},
    {"block comment over three numbered lines", {"/F", "/NORMAL", "/NUMBER"}, 74,
     "/* a\nb\nc */ d\n",
     "   1" + V + kOn + "/* a\n   2" + V + "b\n   3" + V + "c */" + kOff + " d\n   4" + V},
    {"escaped quote stays in the string", {"/F", "/NORMAL"}, 79, "s = \"a\\\"/*\"; t /**/\n",
     "s = \"a\\\"/*\"; t" + kOn + " /**/" + kOff + "\n"},
    {"slash and asterisk in a string", {"/F", "/NORMAL"}, 79, "\"/*\" '/' x\n", "\"/*\" '/' x\n"},
    {"quote inside a comment", {"/F", "/NORMAL"}, 79, "/* \" */ x \"/*\"\n",
     kOn + "/* \" */" + kOff + " x \"/*\"\n"},
    {"line comment continued by a backslash", {"/F", "/NORMAL"}, 79, "// a\\\nb\nc\n",
     kOn + "// a\\\nb" + kOff + "\nc\n"},
    {"byte 255 in a comment", {"/F", "/NORMAL"}, 79, "/* \xFF */x\n", kOn + "/* \xFF */" + kOff + "x\n"},
    {"comment open at the end of the file", {"/F", "/NORMAL"}, 79, "/* open\n",
     kOn + "/* open\n" + kOff},
    {"string does not end at a line end", {"/F", "/NORMAL"}, 79, "\"a\n/* b\"\n",
     "\"a\n/* b\"\n"},
    {"ending slash counts in the column", {"/F", "/NORMAL", "/Pw10"}, 9, "/*12345*/x\n",
     kOn + "/*12345*/" + kOff + "\nx\n"},
    {"division is no comment", {"/F", "/NORMAL"}, 79, "a / b\n", "a / b\n"},
};

TEST(NormalPrintout, CommentFont) {
    for (const PrintCase& c : font_cases) {
        RunResult r = run_on_source(c.args, c.source);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.files["kav.txt"], title("prog.c", c.width) + c.expected)
            << c.what << "\n" << visible(r.files["kav.txt"]);
    }
}

TEST(NormalPrintout, LineNumbersFromTenThousandShowTheirLastFourDigits) {
    std::string source;
    for (int i = 0; i < 10000; ++i) source += "x\n";
    RunResult r = run_on_source({"/S", "/NORMAL", "/NUMBER"}, source);
    // The ten thousandth line shows 0000, and the final line end begins one more line, which has
    // only its number, 0001.
    std::string tail = "9999" + V + "x\n0000" + V + "x\n0001" + V;
    // Keeps the subtraction below from wrapping around, as sizes are unsigned.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    // Below ten thousand the field is filled with blanks and not with zeros.
    EXPECT_NE(r.out.find("\n   7" + V + "x\n"), std::string::npos);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Nothing is printed on the screen, so the counter of source lines shows.
TEST(NormalPrintout, ScanOnlyCountsLinesOnTheErrorStream) {
    // The source has three line ends, but the backslash joins the first two lines into one, so the
    // counter is expected to reach 2 and not 3. Each count begins with a CR and so overwrites the
    // one before it.
    RunResult r = run_tarvelon({.args = {"/S", "/INDEX", "prog.c"}, .files = {{"prog.c", "a\\\nb\nc\n"}}, .error_terminal = true});
    EXPECT_NE(r.err.find("\r[   1]\r[   2]"), std::string::npos) << visible(r.err);
    EXPECT_EQ(r.err.find("[   3]"), std::string::npos) << visible(r.err);
}

}  // namespace
}  // namespace tarvelon::test
