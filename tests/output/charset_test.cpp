// The program's own characters in the character set of the user's terminal:
// UTF-8 in a UTF-8 locale on the screen, through pipes, in kav.txt and on the
// error stream; code page 437 for the printer and for files made for one;
// the choice of --charset and TARVELON_CHARSET. Names and source bytes pass
// unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "harness.h"

namespace tarvelon::test {
namespace {

const std::pair<std::string, std::string> kUtf8Locale{"LC_ALL", "C.UTF-8"};

// Repeats a text n times (a glyph of several bytes).
std::string times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The title of a.c with /Pw11: three horizontals, the name, two more.
const std::string kTitleCp437 = "\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\n\n";
const std::string kTitleUtf8 = "\n───a.c──\n\n\n";

std::string crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

RunResult run_a(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env,
                const std::string& source = "") {
    args.push_back("a.c");
    return run_tarvelon({.args = args, .files = {{"a.c", source}}, .env = env});
}

// Where each output goes and in which character set, by locale and choice.
TEST(CharacterSet, EachOutputByLocaleAndChoice) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::string screen;
        std::string file;      // kav.txt, "" when none is made
        std::string printer;   // printer.out, "" when none is made
    };
    const Case cases[] = {
        {"the screen, C locale", {"/S", "/Pw11"}, {}, kTitleCp437, "", ""},
        {"the screen, UTF-8 locale", {"/S", "/Pw11"}, {kUtf8Locale}, kTitleUtf8, "", ""},
        {"kav.txt, UTF-8 locale", {"/F", "/Pw11"}, {kUtf8Locale}, "", kTitleUtf8, ""},
        {"the printer, UTF-8 locale", {"/Pw11"}, {kUtf8Locale}, "", "", crlf(kTitleCp437)},
        {"the printer, UTF-8 chosen", {"--charset=utf-8", "/Pw11"}, {kUtf8Locale}, "", "", crlf(kTitleCp437)},
        {"code page 437 chosen in a UTF-8 locale", {"--charset=cp437", "/S", "/Pw11"}, {kUtf8Locale},
         kTitleCp437, "", ""},
        {"UTF-8 chosen in the C locale", {"--charset", "utf-8", "/F", "/Pw11"}, {}, "", kTitleUtf8, ""},
        {"the variable chooses", {"/S", "/Pw11"}, {kUtf8Locale, {"TARVELON_CHARSET", "cp437"}}, kTitleCp437, "", ""},
        {"the variable chooses UTF-8", {"/S", "/Pw11"}, {{"TARVELON_CHARSET", "UTF-8"}}, kTitleUtf8, "", ""},
        {"the option before the variable", {"--charset=utf-8", "/S", "/Pw11"}, {{"TARVELON_CHARSET", "cp437"}},
         kTitleUtf8, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_a(c.args, c.env);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(visible(r.out), visible(c.screen));
        EXPECT_EQ(visible(r.files.count("kav.txt") ? r.files["kav.txt"] : ""), visible(c.file));
        EXPECT_EQ(visible(r.files.count("printer.out") ? r.files["printer.out"] : ""), visible(c.printer));
    }
}

// The codes of a laser or dot matrix profile choose a printer's character
// set: kav.txt written with them keeps code page 437, unless the user chose.
TEST(CharacterSet, KavTxtForAPrinterProfile) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string title;   // the title's rule and name as kav.txt holds them
    };
    const Case cases[] = {
        {"laser", {"/F", "/L0", "/Pw11"}, "\xC4\xC4\xC4" "a.c\xC4\xC4"},
        {"dot matrix, its own horizontal", {"/F", "/E1", "/Pw11"}, "\x9D\x9D\x9D" "a.c\x9D\x9D"},
        {"the default profile", {"/F", "/Pw11"}, "───a.c──"},
        {"ASCII boxes", {"/F", "/A", "/Pw11"}, "---a.c--"},
        {"laser, UTF-8 chosen", {"--charset=utf-8", "/F", "/L0", "/Pw11"}, "───a.c──"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_a(c.args, {kUtf8Locale});
        EXPECT_EQ(r.code, 0);
        const std::string& file = r.files["kav.txt"];
        EXPECT_TRUE(contains(file, "\n" + c.title + "\n\n\n")) << visible(file);
    }
}

// Through a real pipe, as `tarvelon /S /PRINT f.c | less` reads it.
TEST(CharacterSet, BoxesThroughAPipe) {
    char tmpl[] = "/tmp/tarvelon-pipe-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::ofstream(dir + "/a.c") << "f()\n{\n    a;\n}\n";
    std::string command = "cd " + dir + " && LC_ALL=C.UTF-8 '" TARVELON_BIN "' /S /PRINT a.c 2>err | cat > out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir + "/out", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string out = ss.str();
    std::size_t body = out.find("\n\n\n", 1);
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(out.substr(body + 3), " \nf()\n╔═{═══╗\n║   a;║\n╚═}═══╝\n\n\n");
    std::system(("rm -rf " + dir).c_str());
}

// The program's texts on the error stream are converted; the names of the
// user's files inside them are not.
// The text after a box printout's title.
std::string after_title(const std::string& out) {
    std::size_t body = out.find("\n\n\n", 1);
    return body == std::string::npos ? out : out.substr(body + 3);
}

// The edges that end a line are the tail of the row of edges: after a short
// text, after a blank line that crosses every edge, inside the inner box
// and after it closes, each line end in UTF-8.
TEST(CharacterSet, BoxLineEndsInUtf8) {
    RunResult r = run_a({"/S", "/PRINT"}, {kUtf8Locale}, "f()\n{\n    if (a) {\n        b;\n\n    }\n\n    c;\n}\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(after_title(r.out)),
              visible(" \n"
                      "f()\n"
                      "\xE2\x95\x94\xE2\x95\x90{" + times("\xE2\x95\x90", 9) + "\xE2\x95\x97\n"
                      "\xE2\x95\x91   if (a)  \xE2\x95\x91\n"
                      "\xE2\x95\x91     \xE2\x94\x8C\xE2\x94\x80{\xE2\x94\x80\xE2\x94\x90 \xE2\x95\x91\n"
                      "\xE2\x95\x91     \xE2\x94\x82 b;\xE2\x94\x82 \xE2\x95\x91\n"
                      "\xE2\x95\x91     \xE2\x94\x82   \xE2\x94\x82 \xE2\x95\x91\n"
                      "\xE2\x95\x91     \xE2\x94\x94\xE2\x94\x80}\xE2\x94\x80\xE2\x94\x98 \xE2\x95\x91\n"
                      "\xE2\x95\x91           \xE2\x95\x91\n"
                      "\xE2\x95\x91   c;      \xE2\x95\x91\n"
                      "\xE2\x95\x9A\xE2\x95\x90}" + times("\xE2\x95\x90", 9) + "\xE2\x95\x9D\n"
                      "\n\n"));
}

// The same with the edges of a dot matrix profile, whose characters take
// two bytes in UTF-8 (0x9C a pound sign, 0x9D a yen sign, the corners
// accented letters): every line gets an extra line, which crosses every
// edge, and the line ends are the same row's tails.
TEST(CharacterSet, BoxLineEndsOfTwoBytes) {
    RunResult r = run_a({"--charset=utf-8", "/F", "/E1", "/PRINT"}, {kUtf8Locale},
                        "f()\n{\n    if (a) {\n        b;\n\n    }\n\n    c;\n}\n");
    EXPECT_EQ(r.code, 0);
    const std::string v = "\xC2\xA3";   // the vertical edge, 0x9C
    const std::string h = "\xC2\xA5";   // the horizontal edge, 0x9D
    const std::string top_left = "\xC3\xA5";
    const std::string top_right = "\xC3\xB2";
    const std::string bottom_left = "\xC3\x96";
    const std::string bottom_right = "\xC3\x9C";
    const std::string expected = "f()\n \n" +
                                 top_left + h + "{" + times(h, 9) + top_right + "\n" +
                                 v + "   if (a)  " + v + "\n" +
                                 v + "           " + v + "\n" +
                                 v + "     " + top_left + h + "{" + h + top_right + " " + v + "\n" +
                                 v + "     " + v + " b;" + v + " " + v + "\n" +
                                 times(v + "     " + v + "   " + v + " " + v + "\n", 3) +
                                 v + "     " + bottom_left + h + "}" + h + bottom_right + " " + v + "\n" +
                                 v + "           " + v + "\n" +
                                 v + "           " + v + "\n" +
                                 v + "   c;      " + v + "\n" +
                                 v + "           " + v + "\n" +
                                 bottom_left + h + "}" + times(h, 9) + bottom_right + "\n\n\n";
    const std::string& file = r.files["kav.txt"];
    EXPECT_TRUE(contains(file, expected)) << visible(file);
}

// The side bars of the extra lines in UTF-8, as the bars open, go on and
// close between them.
TEST(CharacterSet, SideBarExtraLinesInUtf8) {
    RunResult r = run_a({"/S", "/SIDE", "/X"}, {kUtf8Locale}, "f()\n{\n    if (a) {\n        b;\n    }\n    c;\n}\n");
    EXPECT_EQ(r.code, 0);
    const std::string bar = "\xE2\x94\x82";
    EXPECT_EQ(visible(after_title(r.out)),
              visible("\nf()\n"
                      "\n"
                      "{\n" +
                      bar + "\n" +
                      bar + " \xE2\x94\x8C\xE2\x94\x80if (a) {\n" +
                      bar + " " + bar + "\n" +
                      bar + " " + bar + "     b;\n" +
                      bar + " " + bar + "\n" +
                      bar + " \xE2\x94\x94\xE2\x94\x80}\n" +
                      bar + "\n" +
                      bar + "   c;\n" +
                      bar + "\n"
                      "}\n"
                      "\n"));
}

TEST(CharacterSet, MessagesAndNames) {
    RunResult r = run_tarvelon({.args = {"/Pw11", "a.c"},
                                .files = {{"a.c", ""}},
                                .stdin_text = "\x1b",
                                .env = {kUtf8Locale, {"TARVELON_PRINTER", "/nonexistent/lp"}}});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "\nHey──the printer is not responding.\a\n\n")) << visible(r.err);

    r = run_tarvelon({.args = {"/S", "na\xC4me.c"}, .env = {kUtf8Locale}});
    EXPECT_EQ(r.err, "I can't find \"na\xC4me.c\"\n");

    r = run_tarvelon({.args = {"/S", "/Z\xC4", "a.c"}, .files = {{"a.c", ""}}, .env = {kUtf8Locale}});
    EXPECT_TRUE(contains(r.err, "I don't recognise option '/Z\xC4'.\n")) << visible(r.err);
}

// The two rules of the reformatter's question, the names between them as
// they were given.
TEST(CharacterSet, TheReformattersQuestion) {
    const std::string name = "caf\xC3\xA9.c";
    RunResult r = run_tarvelon({.args = {"/F", "/FORMAT", name},
                                .files = {{name, "int x;\n"}},
                                .stdin_text = "n",
                                .env = {kUtf8Locale}});
    EXPECT_EQ(r.code, 0);
    const std::string rule = times("─", 61);
    const std::string question = "\n\n" + rule + "\n" +
                                 "Reformatting has been completed. Do you want me to rename\n"
                                 "the original \"caf\xC3\xA9.BAC\" and name the output as \n"
                                 "\"" + name + "\"?\n" + rule + "\n( )\r(";
    EXPECT_TRUE(contains(r.err, question)) << visible(r.err);
    r = run_tarvelon({.args = {"/F", "/FORMAT", "a.c"}, .files = {{"a.c", "int x;\n"}}, .stdin_text = "n"});
    EXPECT_TRUE(contains(r.err, "\n\n" + repeat('\xC4', 61) + "\n")) << visible(r.err);
}

// A name that is no character set leaves the choice to the locale: the
// option is not recognised (exit code 5), the variable is reported.
TEST(CharacterSet, UnknownNames) {
    RunResult r = run_a({"--charset=latin1", "/S", "/Pw11"}, {kUtf8Locale});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err, "I don't recognise option '--charset=latin1'.\n");
    EXPECT_EQ(visible(r.out), visible(kTitleUtf8));
    r = run_a({"/S", "/Pw11"}, {{"TARVELON_CHARSET", "ebcdic"}});
    EXPECT_EQ(r.err, "I don't know the character set \"ebcdic\" that TARVELON_CHARSET names.\n");
    EXPECT_EQ(visible(r.out), visible(kTitleCp437));
}

// Progress and key hints are for someone watching a terminal: a file or a
// pipe on the error stream gets the messages only.
TEST(QuietErrorStream, HintsOnlyOnATerminal) {
    const std::string source = "int a;\nint b;\n";
    RunSpec spec{.args = {"/F", "/NORMAL", "a.c"}, .files = {{"a.c", source}}, .env = {kUtf8Locale}};
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.err), "");
    spec.error_terminal = true;
    r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.err), visible("\nHit ESC to abort it.\n\n\r[   1]\r[   2]"));
    // Questions and messages still go out.
    r = run_tarvelon({.args = {"/S", "missing.c"}});
    EXPECT_EQ(r.err, "I can't find \"missing.c\"\n");
}

}  // namespace
}  // namespace tarvelon::test
