// The reformat of a whole file: the banner, the output file, and the closing
// dialogue that renames the source to its backup name, answered on
// standard input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace tarvelon::test {
namespace {

// Runs the whole program on small files and checks what it leaves behind: its output, its messages
// and the files on disk. The banner tests look at the heading put before the text and at when it
// is left out. The dialogue tests answer the closing question through standard input, then check
// which of the source, the backup and kav.txt exist and what they hold. The helpers build the
// expected question and output, so a change of wording or layout is made in one place.
const std::string kRule = repeat('\xC4', 61);

// The text ends with a carriage return and a second "(", which puts the cursor between the
// brackets. Callers append the echoed answer and a line end, as in "y\n", to check that as well.
std::string question(const std::string& backup, const std::string& source) {
    return "\n\n" + kRule + "\nReformatting has been completed. Do you want me to rename\nthe original \"" +
           backup + "\" and name the output as \n\"" + source + "\"?\n" + kRule + "\n( )\r(";
}

// kav.txt for a source "int x;" named prog.c: the channel's first line end,
// the banner, the laid-out text and the two closing line ends.
std::string output_of_int_x() {
    // The signs and the name fill 72 columns, 33 + 6 + 33, the same as the blanks and signs in the
    // two lines below.
    return "\n  /*" + repeat('=', 33) + "prog.c" + repeat('=', 33) + "*/\n /*" + repeat(' ', 72) +
           "*/\n/*" + repeat('=', 72) + "*/\n" + "\n\nint x;\n\n\n";
}

TEST(ReformatBanner, NameCentredForWidth80) {
    // With /Pw81 the inner width is 73, one more than without the option, so a name of three
    // characters gets 35 signs on both sides.
    RunResult r = run_tarvelon({.args = {"/S", "/Pw81", "/FORMAT", "a.c"}, .files = {{"a.c", "int x;\n"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string banner = "  /*" + repeat('=', 35) + "a.c" + repeat('=', 35) + "*/\n" + " /*" + repeat(' ', 73) +
                         "*/\n" + "/*" + repeat('=', 73) + "*/\n";
    // The extra character is the line end before the banner; the text after the banner is left out
    // of the comparison.
    EXPECT_EQ(r.out.substr(0, 1 + banner.size()), "\n" + banner) << visible(r.out);
}

TEST(ReformatBanner, LongNameKeepsFourSignsAtTheEnd) {
    std::string name = repeat('n', 78) + ".c";   // 80 characters, wider than the line
    RunResult r = run_tarvelon({.args = {"/S", "/FORMAT", name}, .files = {{name, "int x;\n"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    // No sign is left before the name, and the name itself is not cut.
    EXPECT_TRUE(r.out.starts_with("\n  /*" + name + "====*/\n")) << visible(r.out.substr(0, 200));
}

TEST(ReformatBanner, CheckedInTheFirst240Characters) {
    struct Case {
        int padding;    // characters of the comment before its "====*/"
        // Whether a new banner is expected, which is the case when the comment in the source is
        // not taken for one.
        bool banner;
    };
    // "/*", the padding and "====*/": 240 characters end within the check.
    const Case cases[] = {{232, false}, {233, true}};
    // With a padding of 232 the comment has 2 + 232 + 6 = 240 characters and counts as a banner;
    // one more puts its end outside the check, and a new banner is added.
    for (const Case& c : cases) {
        std::string source = "/*" + repeat('x', c.padding) + "====*/\nint x;\n";
        RunResult r = run_on_source({"/S", "/FORMAT"}, source);
        EXPECT_EQ(contains(r.out, "=prog.c="), c.banner) << c.padding;
    }
}

TEST(ReformatBanner, NoSecondBannerWhenReformattedAgain) {
    // Answering y puts the output under the name prog.c, so the second run reads a source that
    // already starts with a banner.
    RunResult first = run_tarvelon({.args = {"/FORMAT", "prog.c"},
                                    .files = {{"prog.c", "int x;\n"}},
                                    .stdin_text = "y"});
    ASSERT_EQ(first.code, 0) << first.err;
    RunResult second = run_on_source({"/S", "/FORMAT"}, first.files["prog.c"]);
    ASSERT_EQ(second.code, 0);
    std::size_t at = second.out.find("=prog.c=");
    ASSERT_NE(at, std::string::npos);
    // Searching from one past the first hit finds a second banner, if there is one.
    EXPECT_EQ(second.out.find("=prog.c=", at + 1), std::string::npos) << visible(second.out);
}

TEST(ReformatDialogue, YesPutsTheOutputInPlace) {
    // The odd blanks in the source make it differ from its reformatted text, so the backup and the
    // output cannot be mistaken for each other.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "prog.c"},
                                .files = {{"prog.c", "int   x ;\n"}},
                                .stdin_text = "y"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, question("prog.BAC", "prog.c") + "y\n")) << visible(r.err);
    EXPECT_EQ(r.files["prog.BAC"], "int   x ;\n");
    EXPECT_EQ(r.files["prog.c"], output_of_int_x()) << visible(r.files["prog.c"]);
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
    EXPECT_FALSE(contains(r.err, "Ok."));
}

TEST(ReformatDialogue, AnyOtherAnswerLeavesEverything) {
    // An empty standard input reads as ESC.
    const char* const answers[] = {"n", "", "x"};
    for (const char* answer : answers) {
        RunResult r = run_tarvelon({.args = {"/FORMAT", "prog.c"},
                                    .files = {{"prog.c", "int x;\n"}},
                                    .stdin_text = answer});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "\nOk. The output is in the file \"kav.txt\".\n")) << visible(r.err);
        EXPECT_EQ(r.files["prog.c"], "int x;\n");
        EXPECT_EQ(r.files["kav.txt"], output_of_int_x());
        EXPECT_EQ(r.files.count("prog.BAC"), 0u);
    }
}

TEST(ReformatDialogue, OldBackupIsDeleted) {
    // The capital Y also shows that the answer is taken in either case.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "prog.c"},
                                .files = {{"prog.c", "int x;\n"}, {"prog.BAC", "old\n"}},
                                .stdin_text = "Y"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "\nAn old copy of \"prog.BAC\" has been deleted.\n")) << visible(r.err);
    EXPECT_EQ(r.files["prog.BAC"], "int x;\n");
    EXPECT_EQ(r.files["prog.c"], output_of_int_x());
}

// The file "prog.BAC/keep" makes prog.BAC a directory. The rename then fails, the exit code is 1,
// and the source, kav.txt and the directory's content must all be as they were, with no message
// about a deleted copy.
TEST(ReformatDialogue, FailingRenameKeepsTheSource) {
    // A directory in the way of the backup name.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "prog.c"},
                                .files = {{"prog.c", "int x;\n"}, {"prog.BAC/keep", "k"}},
                                .stdin_text = "y"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "\nI couldn't write \"prog.BAC\": Is a directory.\n")) << visible(r.err);
    EXPECT_TRUE(contains(r.err, "\nSome error occurred. Output is in \"kav.txt\".\n")) << visible(r.err);
    EXPECT_FALSE(contains(r.err, "has been deleted"));
    EXPECT_EQ(r.files["prog.c"], "int x;\n");
    EXPECT_EQ(r.files["kav.txt"], output_of_int_x());
    EXPECT_EQ(r.files["prog.BAC/keep"], "k");
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a missing backup shows up as a failed comparison.
std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A source on another file system than kav.txt: the output cannot be renamed
// there and is copied instead; kav.txt stays, and the new file gets the
// permission bits of the original.
TEST(ReformatDialogue, OutputCopiedAcrossFileSystems) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // It must be a writable array, because mkdtemp puts the real name in place of the six X.
    char dir_template[] = "/dev/shm/tarvelon-reformat-XXXXXX";
    struct stat shm_stat {};
    struct stat tmp_stat {};
    // mkdtemp comes last, so no directory is created when the devices turn out to be the same and
    // the test is skipped.
    if (::stat("/dev/shm", &shm_stat) != 0 || ::stat("/tmp", &tmp_stat) != 0 ||
        shm_stat.st_dev == tmp_stat.st_dev || ::mkdtemp(dir_template) == nullptr) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    fs::path dir = dir_template;
    fs::path source = dir / "prog.c";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(source, std::ios::binary) << "int x;\n";
    ::chmod(source.c_str(), 0640);
    RunResult r = run_tarvelon({.args = {"/FORMAT", source.string()}, .stdin_text = "y"});
    // Everything needed from the directory is read before it is removed, and it is removed before
    // the first ASSERT, which would otherwise return and leave it behind.
    std::string replaced = read_whole(source);
    std::string backup = read_whole(dir / "prog.BAC");
    struct stat replaced_stat {};
    ::stat(source.c_str(), &replaced_stat);
    fs::remove_all(dir, ec);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(backup, "int x;\n");
    EXPECT_TRUE(contains(replaced, "\n\nint x;\n\n\n")) << visible(replaced);
    EXPECT_EQ(r.files["kav.txt"], replaced);
    // The mask drops the file type bits, leaving the permissions to compare with the 0640 set
    // above.
    EXPECT_EQ(replaced_stat.st_mode & 0777, 0640u);
    EXPECT_FALSE(contains(r.err, "Some error occurred"));
}

// A backup extension is BA and the first letter of the old one in capitals, so c gives BAC and BAB
// gives BAB again. Renaming x.BAB to itself would leave no backup, so the run ends with code 1 and
// both files stay.
TEST(ReformatDialogue, SourceWhoseNameIsItsOwnBackupIsKept) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "x.BAB"},
                                .files = {{"x.BAB", "int x;\n"}},
                                .stdin_text = "y"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "Some error occurred. Output is in \"kav.txt\"."));
    EXPECT_EQ(r.files["x.BAB"], "int x;\n");
    EXPECT_EQ(r.files.count("kav.txt"), 1u);
}

struct BackupCase {
    const char* given;      // as typed
    const char* on_disk;    // the file that exists
    const char* shown;      // the backup name in the question
    const char* backup;     // the backup file afterwards
    const char* replaced;   // the file that then holds the output
};

TEST(ReformatDialogue, BackupNames) {
    // Only a dot in the last part of the path starts an extension, so "src.v2" is left alone. The
    // question repeats the name as typed, backslashes included. For PROG.C the backup takes the
    // typed capitals, while the output goes to the name found on disk, prog.c. An empty extension
    // gives just BA.
    const BackupCase cases[] = {
        {"prog.c", "prog.c", "prog.BAC", "prog.BAC", "prog.c"},
        {"main.cpp", "main.cpp", "main.BAC", "main.BAC", "main.cpp"},
        {"src.v2/prog.c", "src.v2/prog.c", "src.v2/prog.BAC", "src.v2/prog.BAC", "src.v2/prog.c"},
        {"src.v2\\prog.c", "src.v2/prog.c", "src.v2\\prog.BAC", "src.v2/prog.BAC", "src.v2/prog.c"},
        {"PROG.C", "prog.c", "PROG.BAC", "PROG.BAC", "prog.c"},
        {".\\src\\prog.c", "src/prog.c", ".\\src\\prog.BAC", "src/prog.BAC", "src/prog.c"},
        {"lib/.hidden.c", "lib/.hidden.c", "lib/.hidden.BAC", "lib/.hidden.BAC", "lib/.hidden.c"},
        {"x.", "x.", "x.BA", "x.BA", "x."},
    };
    for (const BackupCase& c : cases) {
        RunResult r = run_tarvelon({.args = {"/FORMAT", c.given},
                                    .files = {{c.on_disk, "int x;\n"}},
                                    .stdin_text = "y"});
        ASSERT_EQ(r.code, 0) << c.given << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, question(c.shown, c.given))) << c.given << "\n" << visible(r.err);
        EXPECT_EQ(r.files[c.backup], "int x;\n") << c.given;
        EXPECT_TRUE(contains(r.files[c.replaced], "\n\nint x;\n\n\n")) << c.given;
        EXPECT_EQ(r.files.count("kav.txt"), 0u) << c.given;
        // Exactly the backup and the output may remain; a second file spelled as typed, such as
        // PROG.C beside prog.c, would be counted here.
        EXPECT_EQ(r.files.size(), 2u) << c.given;
    }
}

TEST(ReformatDialogue, EveryFileGetsItsOwnQuestion) {
    // The line end after the first answer must not be taken as the answer to the second question,
    // which has to echo n.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "a.c", "b.c"},
                                .files = {{"a.c", "int aaa;\n"}, {"b.c", "int bbb;\n"}},
                                .stdin_text = "y\nn\n"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, question("a.BAC", "a.c") + "y\n")) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("b.BAC", "b.c") + "n\n")) << visible(r.err);
    EXPECT_EQ(r.files["a.BAC"], "int aaa;\n");
    // The three letters of a.c leave 69 signs for the 72 columns, and the odd one goes to the
    // left.
    EXPECT_EQ(r.files["a.c"], "\n  /*" + repeat('=', 35) + "a.c" + repeat('=', 34) + "*/\n /*" + repeat(' ', 72) +
                                  "*/\n/*" + repeat('=', 72) + "*/\n\n\nint aaa;\n\n\n");
    // The second file's text went to a new kav.txt, which stays.
    EXPECT_EQ(r.files["b.c"], "int bbb;\n");
    EXPECT_TRUE(contains(r.files["kav.txt"], "\n\nint bbb;\n\n\n"));
    EXPECT_FALSE(contains(r.files["kav.txt"], "aaa"));
}

// The file list and the backup name find a name's extension by one rule: a
// name that the list takes as having one is reformatted and backed up like
// any other ("..." has the empty extension after its second dot).
TEST(ReformatDialogue, NameOfDotsIsBackedUpByTheFileListsRule) {
    // As with "x.", the empty extension means that only BA is added to the name.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "..."}, .files = {{"...", "int x;\n"}}, .stdin_text = "y"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, question("...BA", "...") + "y\n")) << visible(r.err);
    EXPECT_EQ(r.files["...BA"], "int x;\n");
    EXPECT_TRUE(contains(r.files["..."], "\n\n\nint x;\n")) << visible(r.files["..."]);
}

TEST(ReformatDialogue, NoQuestionForTheScreenOrAPrintout) {
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"/S", "/FORMAT", "prog.c"}},
        {{"/F", "/FORMAT", "/NORMAL", "prog.c"}},
    };
    for (const Case& c : cases) {
        // A y is waiting on standard input, so a question asked by mistake would also rename the
        // source and fail the checks below.
        RunResult r = run_tarvelon({.args = c.args, .files = {{"prog.c", "int x;\n"}}, .stdin_text = "y"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(contains(r.err, "Reformatting has been completed")) << visible(r.err);
        EXPECT_EQ(r.files["prog.c"], "int x;\n");
        EXPECT_EQ(r.files.count("prog.BAC"), 0u);
    }
}

TEST(ReformatDialogue, SeveralFilesReformattedAndPrintedKeepEveryPrintout) {
    // Here kav.txt collects the printouts of both files in the order of the arguments, whereas in
    // the dialogue each file's output starts a new one.
    RunResult r = run_tarvelon({.args = {"/F", "/FORMAT", "/NORMAL", "a.c", "b.c"},
                                .files = {{"a.c", "int aaa;\n"}, {"b.c", "int bbb;\n"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string& printed = r.files["kav.txt"];
    std::size_t a = printed.find("int aaa;");
    std::size_t b = printed.find("int bbb;");
    EXPECT_NE(a, std::string::npos) << visible(printed);
    EXPECT_NE(b, std::string::npos) << visible(printed);
    EXPECT_LT(a, b);
    EXPECT_TRUE(contains(printed, "=a.c=") && contains(printed, "=b.c="));
}

}  // namespace
}  // namespace tarvelon::test
