// End-to-end runs across the run driver, the channel and the option language:
// reformatted files that are printed too, the printer prompt's keys, numbers
// taken from the next command-line word, a failing standard output, and the
// POSIX word rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"

namespace tarvelon::test {
namespace {

// The title of a file with the IBM rule character.
std::string title(const std::string& name, int width = 79) {
    int n = static_cast<int>(name.size()) >= width ? 0 : (width - static_cast<int>(name.size())) / 2;
    return "\n" + repeat('\xC4', n) + name + repeat('\xC4', n > 0 ? n - 1 : 0) + "\n\n\n";
}

// The reformatted text of the source "int x;" for a name of six characters at
// line width 79: the first line end of the output, the banner with the name
// centred in 72 columns, the laid-out line and the closing line ends.
std::string reformatted_int_x(const std::string& name) {
    return "\n  /*" + repeat('=', 33) + name + repeat('=', 33) + "*/\n /*" + repeat(' ', 72) + "*/\n/*" +
           repeat('=', 72) + "*/\n" + "\n\nint x;\n\n\n";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every file is reformatted into a kav.tmp of its own, which is then printed
// plainly; the printout of each file follows the one before it. The printout
// to kav.txt keeps what the earlier files wrote there.
TEST(ReformatAndPrint, EveryFileGoesThroughItsOwnTempFile) {
    const std::string a = reformatted_int_x("aaaa.c");
    const std::string b = reformatted_int_x("bbbb.c");
    // Opening kav.tmp as the input writes a line end; the temp file itself
    // begins with one too.
    const std::string printed = "\n" + a + "\n" + b;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string keys;
        bool to_screen;
    };
    const Case cases[] = {
        {"screen", {"/S"}, "", true},
        {"file", {"/F", "/P/*", "/P*/"}, "", false},
        {"F at the printer prompt, once for all files", {"/P/*", "/P*/"}, "F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSpec spec{.files = {{"aaaa.c", "int x;\n"}, {"bbbb.c", "int x;\n"}}, .stdin_text = c.keys};
        spec.args = c.options;
        for (const char* w : {"/FORMAT", "/NORMAL", "aaaa.c", "bbbb.c"}) spec.args.push_back(w);
        spec.env = {{"TARVELON_PRINTER", "/nonexistent/lp"}};
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 0) << visible(r.err);
        EXPECT_EQ(visible(r.out), visible(c.to_screen ? printed : ""));
        EXPECT_EQ(r.files.count("kav.txt"), c.to_screen ? 0u : 1u);
        if (!c.to_screen) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(printed));
        }
        EXPECT_EQ(visible(r.files["kav.tmp"]), visible(b));
        EXPECT_EQ(count(r.err, "the printer is not responding"), c.keys.empty() ? 0 : 1) << visible(r.err);
        EXPECT_EQ(r.files["aaaa.c"], "int x;\n");
    }
}

// S and F at the printer prompt: S also drops the comment-font codes, F keeps
// them for the file.
TEST(PrinterPrompt, RedirectionKeys) {
    struct Case {
        const char* keys;
        std::string screen;
        std::string file;   // "" when no kav.txt is made
    };
    const std::string body = "/*c*/\n";
    const Case cases[] = {
        {"s", title("a.c") + body, ""},
        {"f", "", title("a.c") + "\x1b" "4/*c*/\x1b" "5\n"},
        {"?F", "", title("a.c") + "\x1b" "4/*c*/\x1b" "5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult r = run_tarvelon({.args = {"/NORMAL", "a.c"},
                                    .files = {{"a.c", body}},
                                    .stdin_text = c.keys,
                                    .env = {{"TARVELON_PRINTER", "/nonexistent/lp"}}});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(count(r.err, "the printer is not responding"), 1);
        EXPECT_EQ(visible(r.out), visible(c.screen));
        EXPECT_EQ(r.files.count("kav.txt"), c.file.empty() ? 0u : 1u);
        if (!c.file.empty()) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(c.file));
        }
    }
}

// /Pw whose number is the next command-line word: a width that is too small
// is reported with that word, and the options go on after it.
TEST(WidthOption, NumberInTheNextWord) {
    struct Case {
        std::vector<std::string> args;
        const char* message;   // nullptr: no message
        int width;
    };
    const Case cases[] = {
        {{"/S", "/Pw", "41", "a.c"}, nullptr, 40},
        {{"/S", "/Pw", "1", "a.c"}, "I don't recognise option '/Pw 1'.\n", 79},
        {{"/S", "/Pw", "0/Pw21", "a.c"}, "I don't recognise option '/Pw 0/Pw21'.\n", 20},
        {{"/S", "/Pw", "a.c"}, "I don't recognise option '/Pw'.\n", 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        RunResult r = run_tarvelon({.args = c.args, .files = {{"a.c", ""}}});
        // An option that is not recognised leaves its mark on the exit code.
        EXPECT_EQ(r.code, c.message != nullptr ? 5 : 0);
        EXPECT_EQ(visible(r.out), visible(title("a.c", c.width)));
        if (c.message != nullptr) {
            EXPECT_TRUE(contains(r.err, c.message)) << visible(r.err);
        } else {
            EXPECT_FALSE(contains(r.err, "recognise")) << visible(r.err);
        }
    }
}

// A tab size larger than a 16-bit number is held at 32767: the tab after one
// character gives 32766 blanks, and the line is then broken at the width.
TEST(TabOption, HugeInputTabSizeIsHeldAtTheLargest) {
    for (const char* option : {"/T32767", "/T99999999999"}) {
        SCOPED_TRACE(option);
        RunResult r = run_tarvelon({.args = {"/S", option, "/NORMAL", "t.c"}, .files = {{"t.c", "a\tb\n"}}});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, title("t.c") + "a" + repeat(' ', 32766) + "b\n\n");
    }
}

// The word rules of a POSIX command line: "--" ends the options, and a word
// that names an existing file by an absolute path is a file name.
TEST(PosixWords, DoubleDashAndAbsolutePaths) {
    char tmpl[] = "/tmp/tarvelon-abs-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string abs_c = dir + "/Prog.c";
    std::string abs_lnk = dir + "/list.lnk";
    for (const auto& [path, text] : {std::pair{abs_c, std::string("x\n")}, std::pair{abs_lnk, std::string("a.obj\n")}}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err_part;   // "" when none is looked for
        int code;
    };
    const Case cases[] = {
        {{"/S", "--", "-x.c"}, title("-x.c"), "", 0},
        {{"/S", "--"}, "", "", 0},
        {{"--", "/S"}, "", "I can't find \"/S.C\"", 4},
        {{"/S", "/NORMAL", abs_c, "/Q"}, title(abs_c) + "x\n", "I can't find \"/Q.C\"", 4},
        {{"/S", abs_lnk}, title("a.C"), "", 0},
        // A folder stands for its C files.
        {{"/S", dir}, title(abs_c), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunResult r = run_tarvelon({.args = c.args, .files = {{"-x.c", ""}, {"a.C", ""}}});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(visible(r.out), visible(c.out));
        EXPECT_FALSE(contains(r.err, "recognise")) << r.err;
        if (!c.err_part.empty()) {
            EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
        }
    }
    std::system(("rm -rf " + dir).c_str());
}

// A write to standard output that fails (a full disk) fails the run: the
// closing message and exit code 1.
TEST(FailingOutput, FullStandardOutput) {
    struct stat st;
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    char tmpl[] = "/tmp/tarvelon-full-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string command = "cd " + dir + " && printf 'x\\n' > a.c && \"" TARVELON_BIN
                          "\" /S /NORMAL a.c > /dev/full 2> err; echo $? > status";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto slurp = [&](const std::string& name) {
        std::string text;
        if (std::FILE* f = std::fopen((dir + "/" + name).c_str(), "rb")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    };
    EXPECT_EQ(slurp("status"), "1\n");
    EXPECT_EQ(slurp("err"), "\nHit ESC to abort it.\n\nI had trouble closing the files.\n");
    std::system(("rm -rf " + dir).c_str());
}

// A printer device that takes no bytes: the message, and exit code 1.
TEST(FailingOutput, FullPrinterDevice) {
    struct stat st;
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    RunResult r = run_tarvelon({.args = {"/NORMAL", "a.c"},
                                .files = {{"a.c", "x\n"}},
                                .env = {{"TARVELON_PRINTER", "/dev/full"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "\nI had trouble closing the files.\n")) << visible(r.err);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// The index and the tree go to kav.txt even when no file could be opened; a
// kav.txt of an earlier run is then made anew, while the index after a
// reformatted file is added to the end of that file's text.
TEST(IndexToFile, NewKavTxtUnlessThisRunMadeIt) {
    RunResult fresh = run_tarvelon({.args = {"/F", "/INDEX", "/TREE", "missing.c"}});
    RunResult stale = run_tarvelon({.args = {"/F", "/INDEX", "/TREE", "missing.c"},
                                    .files = {{"kav.txt", "OLD RUN\n"}}});
    EXPECT_EQ(stale.code, 4);
    EXPECT_FALSE(contains(stale.files["kav.txt"], "OLD RUN"));
    EXPECT_EQ(visible(stale.files["kav.txt"]), visible(fresh.files["kav.txt"]));

    // The index numbers the lines, which takes 5 columns off the width: 84 - 5
    // gives the reformatter the usual width of 79.
    RunResult r = run_tarvelon({.args = {"/F", "/Pw85", "/P/*", "/P*/", "/FORMAT", "/INDEX", "aaaa.c"},
                                .files = {{"aaaa.c", "int x;\n"}}});
    EXPECT_EQ(r.code, 0);
    const std::string text = reformatted_int_x("aaaa.c");
    ASSERT_GT(r.files["kav.txt"].size(), text.size());
    EXPECT_EQ(visible(r.files["kav.txt"].substr(0, text.size())), visible(text));
    EXPECT_TRUE(contains(r.files["kav.txt"].substr(text.size()), "x:")) << visible(r.files["kav.txt"]);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// A source that is the output file of its own printout is never overwritten:
// the output cannot be opened, and the run ends with exit code 1.
TEST(SourceIsTheOutput, ReformattedAndPrintedIntoItself) {
    const std::string source = "int x;\n";
    RunResult r = run_tarvelon({.args = {"/F", "/FORMAT", "/PRINT", "KAV.TXT"}, .files = {{"kav.txt", source}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "\nI couldn't open the output file \"kav.txt\".\n")) << visible(r.err);
    EXPECT_EQ(r.files["kav.txt"], source);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Printer profiles and code options end to end, in a plain printout of a
// comment: the comment-font codes around it, the rule character of the
// title, the final codes at the end of kav.txt. The initialisation codes have
// no stream to go to before kav.txt is opened; on the screen they come first.
TEST(ProfilesEndToEnd, CodesAroundAComment) {
    const std::string comment = "/*c*/\n";
    auto titled = [](char rule) {
        return "\n" + repeat(rule, 38) + "a.c" + repeat(rule, 37) + "\n\n\n";
    };
    struct Case {
        std::vector<std::string> options;
        std::string source;
        std::string file;     // kav.txt, "" when none is made
        std::string screen;
    };
    const std::string ibm = titled('\xC4');
    const Case cases[] = {
        {{"/F"}, comment, ibm + "\x1b" "4/*c*/\x1b" "5\n", ""},
        {{"/F", "/L9"}, comment, ibm + comment, ""},
        {{"/F", "/E7"}, comment, ibm + comment, ""},
        {{"/F", "/L1"}, comment, ibm + "\x1b(s1S/*c*/\x1b(s0S\n\x1b)0U", ""},
        {{"/F", "/E2"}, comment, titled('\xB5') + "\x1bR\x13/*c*/\x1bR\x0a\n\n\x1b@", ""},
        {{"/F", "/A"}, comment, titled('-') + comment, ""},
        {{"/C3", "/F"}, comment, ibm + "\x1b[33m/*c*/\x1b[0m\n", ""},
        {{"/F", "/P/*h1b,65", "/P*/66"}, comment, ibm + "\x1b" "A/*c*/B\n", ""},
        {{"/S", "/pi27,52"}, comment, "", "\x1b" "4" + ibm + comment},
        {{"/S", "/C4"}, comment, "", ibm + "\x1b[34m/*c*/\x1b[0m\n"},
        {{"/C4", "/S"}, comment, "", ibm + comment},
        {{"/F", "/T4"}, "\tx\n", ibm + "    x\n", ""},
        {{"/F", "/T8,4"}, "\tx\n", ibm + "\t\tx\n", ""},
        {{"/F", "/T8,4"}, "ab   x\n", ibm + "ab\t x\n", ""},
    };
    for (const Case& c : cases) {
        RunSpec spec{.files = {{"a.c", c.source}}};
        spec.args = c.options;
        spec.args.push_back("/NORMAL");
        spec.args.push_back("a.c");
        SCOPED_TRACE(spec.args[0] + " " + spec.args[1]);
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(visible(r.out), visible(c.screen));
        EXPECT_EQ(r.files.count("kav.txt"), c.file.empty() ? 0u : 1u);
        if (!c.file.empty()) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(c.file));
        }
    }
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Options without a file name: nothing reaches the printer, not even the
// initialisation codes, and nothing is said.
TEST(NoFileNames, NothingGoesToThePrinter) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/L1", "/INDEX"},
                                                 std::vector<std::string>{"/E2", "--"}}) {
        SCOPED_TRACE(args[0]);
        RunResult r = run_tarvelon({.args = args});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.files.count("printer.out"), 0u);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace tarvelon::test
