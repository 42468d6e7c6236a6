// What the command line of Linux adds to the inputs and the output: folders,
// standard input, -o FILE, and exit codes that tell a script what went wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "unprivileged.h"

namespace tarvelon::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The title of a file with the IBM rule character, at the width of 79.
std::string title(const std::string& name) {
    int n = static_cast<int>(name.size()) >= 79 ? 0 : (79 - static_cast<int>(name.size())) / 2;
    return "\n" + repeat('\xC4', n) + name + repeat('\xC4', n > 0 ? n - 1 : 0) + "\n\n\n";
}

const std::string kTree = std::string(TARVELON_TEST_DIR) + "/run/fixtures/tree";

std::string tree_file(const std::string& relative) { return read_test_file("run/fixtures/tree/" + relative); }

// The plain printout of the named files of the tree, one after the other.
std::string printed(const std::string& root, const std::vector<std::string>& relatives) {
    std::string text;
    for (const std::string& r : relatives) text += title(root + "/" + r) + tree_file(r);
    return text;
}

// ---- Folders ------------------------------------------------------------------

TEST(Folders, StandForTheirCFilesInByteOrder) {
    // Upper case before lower case, "b.c" before "b/deep.c" ('.' before '/'),
    // the hidden folder, the text file and the C++ file left out.
    const std::vector<std::string> all = {"Zeta.c",   "b.c",    "b/deep.c", "lib/lib.c",
                                          "lib/lib_test.c", "main.c", "util.h", "vendor/v.c"};
    RunResult r = run_tarvelon({.args = {"/S", "/NORMAL", kTree}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(visible(r.out), visible(printed(kTree, all)));
    // A folder written with its slash is the same folder.
    RunResult slash = run_tarvelon({.args = {"/S", "/NORMAL", kTree + "/"}});
    std::string with_slash;
    for (const std::string& f : all) with_slash += title(kTree + "/" + f) + tree_file(f);
    EXPECT_EQ(visible(slash.out), visible(with_slash));
}

TEST(Folders, ExcludeLeavesFilesAndFoldersOut) {
    const std::vector<std::string> kept = {"Zeta.c", "b.c", "b/deep.c", "lib/lib.c", "main.c", "util.h"};
    RunResult r = run_tarvelon({.args = {"/S", "/NORMAL", "--exclude=*_test.c", kTree, "--exclude", "vendor"}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(visible(r.out), visible(printed(kTree, kept)));
    // A pattern with a slash is matched against the path under the folder.
    RunResult path = run_tarvelon({.args = {"/S", "/NORMAL", "--exclude=lib/*", "--exclude=*/v.c", kTree}});
    EXPECT_EQ(visible(path.out), visible(printed(kTree, {"Zeta.c", "b.c", "b/deep.c", "main.c", "util.h"})));
}

TEST(Folders, TreeAndIndexOfAProject) {
    // The call tree across the folder's files: main calls helper, which
    // lib/lib.c defines.
    RunResult r = run_tarvelon({.args = {"/S", "/TREEM", "--exclude=*_test.c", kTree}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\nmain (in " + kTree + "/main.c)\n")) << visible(r.out);
    EXPECT_TRUE(contains(r.out, "helper (in " + kTree + "/lib/lib.c)\n")) << visible(r.out);
    EXPECT_FALSE(contains(r.out, "lib_test")) << visible(r.out);
}

TEST(Folders, RelativeFoldersAndNamesBesideThem) {
    RunSpec spec{.args = {"/S", "src", "."},
                 .files = {{"src/a.c", "int a;\n"}, {"src/sub/b.h", "int b;\n"}, {"top.c", "int t;\n"}}};
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string expected = title("src/a.c") + title("src/sub/b.h") + title("./src/a.c") + title("./src/sub/b.h") +
                           title("./top.c");
    EXPECT_EQ(visible(r.out), visible(expected));
    // The DOS rule first: a name that gets its .c is that file, even when a
    // folder of the bare name is there too.
    RunResult dos = run_tarvelon({.args = {"/S", "prog"}, .files = {{"prog.c", ""}, {"prog/x.c", ""}}});
    EXPECT_EQ(visible(dos.out), visible(title("prog.c")));
}

TEST(Folders, WithoutCFiles) {
    RunResult r = run_tarvelon({.args = {"/S", "docs", "a.c"}, .files = {{"docs/readme.txt", ""}, {"a.c", ""}}});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(contains(r.err, "I can't find a .c or .h file in \"docs\"\n")) << r.err;
    EXPECT_EQ(visible(r.out), visible(title("a.c")));
}

// ---- Standard input -------------------------------------------------------------

TEST(StandardInput, EveryPrintoutReadsIt) {
    const std::string source = "int main(void)\n{\n    return f(1);\n}\n";
    RunResult plain = run_tarvelon({.args = {"/S", "/NORMAL", "-"}, .stdin_text = source});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(visible(plain.out), visible(title("stdin") + source));
    RunResult named = run_tarvelon({.args = {"/S", "/NORMAL", "-", "--stdin-name=in.c"}, .stdin_text = source});
    EXPECT_EQ(visible(named.out), visible(title("in.c") + source));
    // Standard input named prog.c gives the bytes of the file prog.c, in
    // every printout and in the index and the tree.
    const std::vector<std::string> option_sets[] = {
        {"/S", "/PRINT"}, {"/S", "/SIDE", "/NUMBER"}, {"/S", "/NORMAL", "/INDEX", "/TREE"},
        {"/S", "/TREEM", "/INDEXC"}, {"/F", "/PRINT", "/INDEX"}, {"/S", "/FORMAT"}, {"/S", "/FORMAT", "/PRINT"},
    };
    for (const auto& options : option_sets) {
        SCOPED_TRACE(options[1]);
        RunSpec from_stdin{.args = options, .stdin_text = source};
        from_stdin.args.push_back("--stdin-name=prog.c");
        from_stdin.args.push_back("-");
        RunSpec from_file{.args = options, .files = {{"prog.c", source}}};
        from_file.args.push_back("prog.c");
        RunResult a = run_tarvelon(from_stdin);
        RunResult b = run_tarvelon(from_file);
        EXPECT_EQ(a.code, 0) << a.err;
        EXPECT_EQ(visible(a.out), visible(b.out));
        EXPECT_EQ(visible(a.files["kav.txt"]), visible(b.files["kav.txt"]));
    }
}

// A path without an extension that names a file (and no file with the
// default extension beside it) is that file: /dev/stdin is standard input
// as the system gives it.
TEST(StandardInput, DevStdinAndOtherNamesWithoutExtension) {
    RunResult r = run_tarvelon({.args = {"/S", "/NORMAL", "/dev/stdin"}, .stdin_text = "int x;\n"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(visible(r.out), visible(title("/dev/stdin") + "int x;\n"));
    RunResult plain = run_tarvelon({.args = {"/S", "/NORMAL", "notes", "prog"},
                                    .files = {{"notes", "n\n"}, {"prog", "p\n"}, {"prog.c", "c\n"}}});
    EXPECT_EQ(visible(plain.out), visible(title("notes") + "n\n" + title("prog.c") + "c\n"));
}

TEST(StandardInput, NamedAsGivenInTheIndexAndTheTree) {
    RunResult r = run_tarvelon({.args = {"/S", "/TREEM", "/INDEX", "a.c", "-"},
                                .files = {{"a.c", "int f(int n)\n{\n    return n;\n}\n"}},
                                .stdin_text = "int main(void)\n{\n    return f(2);\n}\n"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "in stdin: ")) << visible(r.out);
    EXPECT_FALSE(contains(r.out, "stdin.c")) << visible(r.out);
    EXPECT_TRUE(contains(r.out, " (in stdin)")) << visible(r.out);
}

// Reformatted, standard input is a filter: the text goes to standard
// output, nothing is asked and no file is written; -o names a file for it.
TEST(StandardInput, ReformattedTextGoesToStandardOutput) {
    const std::string source = "int main(void){return 0;}\n";
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--stdin-name=prog.c", "-"}, .stdin_text = source});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.files.empty());
    RunResult file = run_tarvelon({.args = {"/FORMAT", "prog.c"}, .files = {{"prog.c", source}}, .stdin_text = "n"});
    EXPECT_EQ(visible(r.out), visible(file.files["kav.txt"]));
    // The default name has no extension; that is no error for standard input.
    RunResult plain = run_tarvelon({.args = {"/FORMAT", "-"}, .stdin_text = source});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_TRUE(contains(plain.out, "=stdin=")) << visible(plain.out);
    RunResult named = run_tarvelon({.args = {"/FORMAT", "-o", "out.c", "-"}, .stdin_text = source});
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(named.out, "");
    EXPECT_TRUE(contains(named.files["out.c"], "=stdin=")) << visible(named.files["out.c"]);
}

// ---- -o FILE ----------------------------------------------------------------------

TEST(OutputFile, GetsTheBytesOfKavTxt) {
    const std::string source = read_test_file("fixtures/real_code/adler32.c");
    const std::vector<std::string> option_sets[] = {
        {"/PRINT"}, {"/SIDE", "/NUMBER"}, {"/NORMAL", "/INDEX", "/TREE"}, {"/FORMAT", "/PRINT"},
    };
    for (const auto& options : option_sets) {
        SCOPED_TRACE(options[0]);
        RunSpec to_kav{.args = {"/F"}, .files = {{"a.c", source}}};
        to_kav.args.insert(to_kav.args.end(), options.begin(), options.end());
        to_kav.args.push_back("a.c");
        for (const char* form : {"-o", "--output", "-oout.txt", "--output=out.txt"}) {
            SCOPED_TRACE(form);
            RunSpec to_named{.args = {form}, .files = {{"a.c", source}}};
            if (std::string(form).find("out.txt") == std::string::npos) to_named.args.push_back("out.txt");
            to_named.args.insert(to_named.args.end(), options.begin(), options.end());
            to_named.args.push_back("a.c");
            RunResult a = run_tarvelon(to_kav);
            RunResult b = run_tarvelon(to_named);
            EXPECT_EQ(b.code, 0) << b.err;
            EXPECT_FALSE(a.files["kav.txt"].empty());
            EXPECT_EQ(visible(b.files["out.txt"]), visible(a.files["kav.txt"]));
            EXPECT_EQ(b.files.count("kav.txt"), 0u);
        }
    }
    // After the name, and "-" for standard output.
    RunResult kav = run_tarvelon({.args = {"/F", "/PRINT", "a.c"}, .files = {{"a.c", source}}});
    RunResult late = run_tarvelon({.args = {"/PRINT", "a.c", "-o", "x/out.txt"}, .files = {{"a.c", source}, {"x/k", ""}}});
    EXPECT_EQ(visible(late.files["x/out.txt"]), visible(kav.files["kav.txt"]));
    RunResult stdout_run = run_tarvelon({.args = {"/PRINT", "-o", "-", "a.c"}, .files = {{"a.c", source}}});
    EXPECT_EQ(visible(stdout_run.out), visible(kav.files["kav.txt"]));
}

TEST(OutputFile, ReformattedTextAsksNothing) {
    const std::string source = "int main(void){return 0;}\n";
    RunResult r = run_tarvelon({.args = {"/FORMAT", "-o", "pretty.c", "prog.c"}, .files = {{"prog.c", source}},
                                .stdin_text = "y"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["prog.c"], source);
    EXPECT_EQ(r.files.count("prog.BAC"), 0u);
    EXPECT_TRUE(contains(r.err, "Ok. The output is in the file \"pretty.c\".")) << r.err;
    RunResult kav = run_tarvelon({.args = {"/FORMAT", "prog.c"}, .files = {{"prog.c", source}}, .stdin_text = "n"});
    EXPECT_EQ(visible(r.files["pretty.c"]), visible(kav.files["kav.txt"]));
}

TEST(OutputFile, NeverTheInput) {
    RunResult r = run_tarvelon({.args = {"/PRINT", "-o", "a.c", "a.c"}, .files = {{"a.c", "keep me\n"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.files["a.c"], "keep me\n");
    EXPECT_TRUE(contains(r.err, "I couldn't open the output file \"a.c\".")) << r.err;
}

// ---- Exit codes -------------------------------------------------------------------

TEST(ExitCodes, MissingInputsAndUnknownOptions) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* err_part;
    };
    const Case cases[] = {
        {"all found", {"/S", "a.c"}, 0, nullptr},
        {"one missing, the others done", {"/S", "a.c", "nope.c", "a.c"}, 4, "I can't find \"nope.c\"\n"},
        {"a missing absolute path", {"/S", "/tmp/tarvelon-nope-19.c", "a.c"}, 4,
         "I can't find \"/tmp/tarvelon-nope-19.c\"\n"},
        {"first, in a missing folder", {"/tmp/tarvelon-nope-19/x.c", "/S", "a.c"}, 4,
         "I can't find \"/tmp/tarvelon-nope-19/x.c\"\n"},
        {"an unknown option", {"/S", "/BOGUS", "a.c"}, 5, "I don't recognise option '/BOGUS'.\n"},
        {"both: the option wins", {"/S", "/BOGUS", "nope.c"}, 5, "I can't find \"nope.c\"\n"},
        {"an unknown option alone", {"/BOGUS"}, 5, "I don't recognise option '/BOGUS'.\n"},
        {"help", {"-h"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_tarvelon({.args = c.args, .files = {{"a.c", "int a;\n"}}});
        EXPECT_EQ(r.code, c.code);
        if (c.err_part != nullptr) {
            EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
        }
        if (c.code == 4) {
            EXPECT_FALSE(contains(r.err, "recognise")) << r.err;
        }
    }
}

// A file that may not be read is no missing file: the system's reason is
// given. Root reads every file, so the run is made as a user who is not.
TEST(ExitCodes, UnreadableFileGivesTheSystemsReason) {
    std::string why;
    if (!can_run_unprivileged(why)) GTEST_SKIP() << why;
    std::string dir = make_unprivileged_dir();
    std::string program = install_read_only_copy(dir, TARVELON_BIN);
    write_whole_file(dir + "/a.c", "int a;\n");
    write_whole_file(dir + "/secret.c", "int s;\n");
    ::chmod((dir + "/secret.c").c_str(), 0);
    UnprivilegedResult r = run_unprivileged({.argv = {program, "/S", "secret.c", "a.c"}, .dir = dir,
                                             .env = {{"LC_ALL", "C"}}});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_TRUE(contains(r.err, "I can't read \"secret.c\": Permission denied\n")) << r.err;
    EXPECT_FALSE(contains(r.err, "I can't find")) << r.err;
    EXPECT_EQ(visible(r.out), visible(title("a.c")));
    remove_unprivileged_dir(dir);
}

}  // namespace
}  // namespace tarvelon::test
