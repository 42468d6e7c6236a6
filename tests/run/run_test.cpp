// The run driver end to end: titles, the file list, response files, default
// extensions, reformatted files that are printed too, the printer, pages,
// the exit codes and outputs that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "reformat_e2e.h"

namespace tarvelon::test {
namespace {

TEST(Title, ProgCWithWidth79) {
    RunResult r = run_tarvelon({.args = {"/S", "PROG.C"}, .files = {{"PROG.C", "x\n"}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible("\n" + repeat('\xC4', 36) + "PROG.C" + repeat('\xC4', 35) + "\n\n\n"));
    // The key hint is for a terminal only.
    EXPECT_EQ(r.err, "");
}

TEST(Title, Widths) {
    struct Case {
        const char* width_option;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"/Pw41", "a.c", "\n" + repeat('\xC4', 18) + "a.c" + repeat('\xC4', 17) + "\n\n\n"},
        {"/Pw11", "abcdefghijk.c", "\nabcdefghijk.c\n\n\n"},
        {"/Pw11", "abcdefghij", "\nabcdefghij.c\n\n\n"},
        {"/Pw12", "abcdefghijk", "\nabcdefghijk.c\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.name;
        if (file.find('.') == std::string::npos) file += ".c";
        RunResult r = run_tarvelon({.args = {"/S", c.width_option, c.name}, .files = {{file, ""}}});
        EXPECT_EQ(visible(r.out), visible(c.expected));
    }
}

TEST(Title, AsciiRuleCharacter) {
    RunResult r = run_tarvelon({.args = {"/S", "/A", "/Pw11", "a.c"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(r.out, "\n---a.c--\n\n\n");
}

TEST(FileList, DefaultExtensionsAndNames) {
    struct Case {
        const char* word;
        const char* file_on_disk;
        const char* title_name;
    };
    const Case cases[] = {
        {"prog", "prog.c", "prog.c"},
        {"PROG", "prog.c", "PROG.C"},
        {"prog.h", "prog.h", "prog.h"},
        {"sub\\prog", "sub/prog.c", "sub\\prog.c"},
        {"src.v2/prog", "src.v2/prog.c", "src.v2/prog.c"},
        {"../x/prog", "prog.c", nullptr},   // not found: the message names ../x/prog.C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        RunResult r = run_tarvelon({.args = {"/S", c.word}, .files = {{c.file_on_disk, ""}}});
        EXPECT_EQ(r.code, c.title_name != nullptr ? 0 : 4);
        if (c.title_name != nullptr) {
            EXPECT_EQ(visible(r.out), visible(title(c.title_name)));
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("I can't find \"../x/prog.C\"\n"), std::string::npos) << r.err;
        }
    }
}

TEST(FileList, ParentDirectoryNameGetsCapitalSuffix) {
    // The first character looked at is the backslash, so the suffix is ".C".
    RunSpec spec{.args = {"/S", "..\\tarvelon_missing_prog"}, .files = {{"sub/x", ""}}};
    RunResult r = run_tarvelon(spec);
    EXPECT_NE(r.err.find("I can't find \"..\\tarvelon_missing_prog.C\""), std::string::npos) << r.err;
}

TEST(FileList, ResponseFiles) {
    const std::string lnk = "A.OBJ+\nB.OBJ+\nC.OBJ\nPROG.EXE\n";
    for (const char* name : {"x.lnk", "X.LNK"}) {
        SCOPED_TRACE(name);
        RunResult r = run_tarvelon({.args = {"/S", name},
                                    .files = {{name, lnk}, {"A.C", ""}, {"B.C", ""}, {"C.C", ""}, {"PROG.C", ""}}});
        EXPECT_EQ(visible(r.out), visible(title("A.C") + title("B.C") + title("C.C")));
    }
}

TEST(FileList, ResponseFileLines) {
    const std::string lnk = "  lib\\util.obj +\n\tmain. +\r\nnodot+\nlast.obj\nnext.obj\n";
    RunResult r = run_tarvelon({.args = {"/S", "p.lnk"},
                                .files = {{"p.lnk", lnk}, {"lib/util.C", ""}, {"main.C", ""}, {"last.C", ""}}});
    EXPECT_EQ(visible(r.out), visible(title("lib\\util.C") + title("main.C") + title("last.C")));
}

TEST(FileList, UnreadableResponseFileIsReportedInTurn) {
    RunResult r = run_tarvelon({.args = {"/S", "a.c", "none.lnk", "b.c"}, .files = {{"a.c", ""}, {"b.c", ""}}});
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(visible(r.out), visible(title("a.c") + title("b.c")));
    EXPECT_NE(r.err.find("I can't find \"none.lnk\"\n"), std::string::npos);
}

TEST(FileList, LnkWithMoreAfterTheDotIsAPlainName) {
    RunResult r = run_tarvelon({.args = {"/S", "x.lnk2"}, .files = {{"x.lnk2", "A.OBJ\n"}, {"A.C", ""}}});
    EXPECT_EQ(visible(r.out), visible(title("x.lnk2")));
}

TEST(FileList, OptionsAfterAFileAreFileNames) {
    RunResult r = run_tarvelon({.args = {"/S", "prog.c", "/NUMBER"}, .files = {{"prog.c", ""}}});
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(visible(r.out), visible(title("prog.c")));
    EXPECT_NE(r.err.find("I can't find \"/NUMBER.C\"\n"), std::string::npos) << r.err;
}

TEST(FileList, MoreThanThirtyFilesAreAllProcessed) {
    RunSpec spec{.args = {"/S"}};
    std::string expected;
    for (int i = 0; i < 35; ++i) {
        std::string name = "f" + std::to_string(i) + ".c";
        spec.args.push_back(name);
        spec.files[name] = "";
        expected += title(name);
    }
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible(expected));
}

TEST(FileList, BlanksInAWordAreOneName) {
    RunResult r = run_tarvelon({.args = {"/S", "my prog.c", ""}, .files = {{"my prog.c", ""}}});
    EXPECT_EQ(visible(r.out), visible(title("my prog.c")));
}

TEST(FileList, RestOfTheOptionWordIsAName) {
    RunResult r = run_tarvelon({.args = {"/Sprog.c"}, .files = {{"prog.c", ""}}});
    EXPECT_EQ(visible(r.out), visible(title("prog.c")));
}

TEST(ExitCodes, Table) {
    struct Case {
        const char* name;
        RunSpec spec;
        int code;
        const char* err_part;   // a text the error stream must hold
        const char* out;        // standard output
    };
    const Case cases[] = {
        {"options without files", {.args = {"/S", "/INDEX"}}, 0, nullptr, ""},
        {"missing file", {.args = {"/S", "nofile.c"}}, 4, "I can't find \"nofile.c\"\n", ""},
        {"directory without C files", {.args = {"/S", "d.x"}, .files = {{"d.x/y", ""}}}, 4,
         "I can't find a .c or .h file in \"d.x\"\n", ""},
        {"output file cannot be made", {.args = {"/F", "a.c"}, .files = {{"a.c", ""}, {"kav.txt/x", ""}}}, 1,
         "\nI couldn't open the output file \"kav.txt\".\n", ""},
        {"missing among several", {.args = {"/S", "a.c", "b.c", "c.c"}, .files = {{"a.c", ""}, {"c.c", ""}}}, 4,
         "I can't find \"b.c\"\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_tarvelon(c.spec);
        EXPECT_EQ(r.code, c.code);
        if (c.err_part != nullptr) {
            EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        }
        if (c.out != nullptr) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(ExitCodes, InputThatIsTheOutputFileIsNotTruncated) {
    RunResult r = run_tarvelon({.args = {"/F", "kav.txt"}, .files = {{"kav.txt", "keep me\n"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.files["kav.txt"], "keep me\n");
    EXPECT_NE(r.err.find("\nI couldn't open the output file \"kav.txt\".\n"), std::string::npos);
}

// A source that is the output file of its own printout is never overwritten:
// the output cannot be opened, and the run ends with exit code 1.
TEST(SourceIsTheOutput, ReformattedAndPrintedIntoItself) {
    const std::string source = "int x;\n";
    RunResult r = run_tarvelon({.args = {"/F", "/FORMAT", "/PRINT", "KAV.TXT"}, .files = {{"kav.txt", source}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "\nI couldn't open the output file \"kav.txt\".\n")) << visible(r.err);
    EXPECT_EQ(r.files["kav.txt"], source);
}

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

TEST(Output, FileGetsTitlesAndTheErrorStreamALineEnd) {
    RunResult r = run_tarvelon({.args = {"/F", "a.c", "b.c"}, .files = {{"a.c", ""}, {"b.c", ""}}, .error_terminal = true});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(visible(r.files["kav.txt"]), visible(title("a.c") + title("b.c")));
    EXPECT_EQ(r.err, "\nHit ESC to abort it.\n\n\n");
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

std::string crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(Printer, ProfilesSendTheirCodes) {
    struct Case {
        std::vector<std::string> options;
        std::string init;
        std::string final_;
        char rule;
    };
    const Case cases[] = {
        {{}, "", "", '\xC4'},
        {{"/E1"}, "\x1b" "A\x08", "\x1b@", '\x9D'},
        {{"/E2"}, "\x1bR\x0a\x1b" "1", "\x1b@", '\xB5'},
        {{"/L1"}, "\x1b(0U", "\x1b)0U", '\xC4'},
        {{"/L2"}, "\x1b(10U", "\x1b)10U", '\xC4'},
        {{"/L3"}, "\x1b(44X", "\x1b(0X\x0c", '\xC4'},
        {{"/L1", "/E3"}, "\x1b(0U", "\x1b@", '\x95'},
        {{"/L9"}, "", "", '\xC4'},
        {{"/E7"}, "", "", '\xC4'},
        {{"/A", "/L1"}, "\x1b(0U", "\x1b)0U", '-'},
        {{"/pi27,52", "/Pfh1b,H3a"}, "\x1b" "4", "\x1b:", '\xC4'},
    };
    for (const Case& c : cases) {
        RunSpec spec;
        spec.args = c.options;
        spec.args.push_back("/Pw11");
        spec.args.push_back("a.c");
        spec.files["a.c"] = "";
        RunResult r = run_tarvelon(spec);
        SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
        std::string rules(3, c.rule);
        std::string expected = c.init + crlf("\n" + rules + "a.c" + rules.substr(1) + "\n\n\n") + c.final_;
        EXPECT_EQ(visible(r.files["printer.out"]), visible(expected));
        EXPECT_EQ(r.code, 0);
    }
}

TEST(Printer, CommandDestinationGetsTheBytes) {
    RunResult r = run_tarvelon({.args = {"/Pw11", "a.c"},
                                .files = {{"a.c", ""}},
                                .env = {{"TARVELON_PRINTER", "|tee got.txt"}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.files["got.txt"]), visible(crlf("\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\n\n")));
}

TEST(Pages, PauseOnThePrinterWaitsThenWritesTheLineEnd) {
    const std::string prompt = "\nPress any key to continue...\r                            \r";
    RunSpec spec{.args = {"/PAUSE2", "/Pw11", "a.c"}, .files = {{"a.c", ""}}, .stdin_text = "ab"};
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0);
    // The error stream is no terminal: the pauses' prompts, without the key
    // hint and the progress count's line end.
    EXPECT_EQ(visible(r.err), visible(prompt + prompt));
    EXPECT_EQ(visible(r.files["printer.out"]),
              visible(crlf("\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\n\n")));
    spec.stdin_text = "a";
    r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 3);
}

TEST(Pages, FormFeedsOnEveryTarget) {
    RunResult r = run_tarvelon({.args = {"/S", "/PAGE3", "/Pw11", "a.c"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(visible(r.out), visible("\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\f\n\n"));
    r = run_tarvelon({.args = {"/F", "/PAGE", "2", "/Pw11", "a.c"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(visible(r.files["kav.txt"]), visible("\n\xC4\xC4\xC4" "a.c\xC4\xC4\f\n\n\f\n"));
}

TEST(Pages, PauseToARedirectedScreenDoesNotWait) {
    RunResult r = run_tarvelon({.args = {"/S", "/PAUSE2", "/Pw11", "a.c"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.find("Press any key"), std::string::npos);
    EXPECT_EQ(visible(r.out), visible("\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\n\n"));
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// A reader that goes away ends the run at once with exit code 1.
TEST(Output, BrokenPipeOnStandardOutputEndsWithCode1) {
    char tmpl[] = "/tmp/tarvelon-pipe-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "int line" + std::to_string(i) + ";\n";
    {
        std::FILE* f = std::fopen((dir + "/big.c").c_str(), "wb");
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    }
    std::string command = "cd " + dir + " && bash -c '\"" TARVELON_BIN "\" /S /NORMAL big.c 2>/dev/null | head -c 10 >/dev/null; echo ${PIPESTATUS[0]} > status'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::FILE* f = std::fopen((dir + "/status").c_str(), "r");
    ASSERT_NE(f, nullptr);
    int status = -1;
    EXPECT_EQ(std::fscanf(f, "%d", &status), 1);
    std::fclose(f);
    EXPECT_EQ(status, 1);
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
    EXPECT_EQ(slurp("err"), "\nI had trouble closing the files.\n");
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
