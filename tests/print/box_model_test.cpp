// The box and side-bar printouts against independent models of their steps
// (tests/model, in Python), on real C code that no one here wrote: the
// fixtures under tests/fixtures/real_code and, when it is installed, a sample
// of the corpus of tests/corpus/fetch.sh (all of it with
// TARVELON_CORPUS_FULL=1). Without python3 these comparisons are skipped.
// The hand-worked cases below need no model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "param_tests.h"

namespace tarvelon::test {
namespace {

namespace fs = std::filesystem;

bool have_python() { return std::system("python3 -c '' >/dev/null 2>&1") == 0; }

std::string corpus_dir() {
    const char* dir = std::getenv("TARVELON_CORPUS");
    return dir != nullptr && *dir != '\0' ? dir : "/var/tmp/tarvelon-corpus";
}

bool corpus_present() {
    std::error_code ec;
    if (!fs::is_directory(corpus_dir(), ec)) return false;
    for (const auto& entry : fs::recursive_directory_iterator(corpus_dir(), ec)) {
        if (entry.path().extension() == ".c") return true;
    }
    return false;
}

struct Comparison {
    int code = -1;
    std::string report;
};

// Runs the comparison script; its report names every printout that differs.
Comparison compare(const std::vector<std::string>& args) {
    std::string command = "python3 '" + std::string(TARVELON_TEST_DIR) + "/model/box_compare.py' '" +
                          std::string(TARVELON_BIN) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    Comparison result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.report.append(buffer, n);
    int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The printouts are shared out among parts that ctest runs side by side;
// each part compares its printouts one after another, as ctest gives it one
// processor.
std::vector<std::string> part_arguments(const Part& part) {
    return {"--jobs", "1", "--part", std::to_string(part.index + 1) + "/" + std::to_string(part.count)};
}

class AgreesOnTheRealCodeFixtures : public ::testing::TestWithParam<Part> {};

TEST_P(AgreesOnTheRealCodeFixtures, InAPartOfThePrintouts) {
    if (!have_python()) GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> args = part_arguments(GetParam());
    for (const char* name : {"adler32.c", "compress.c", "inffast.c", "inftrees.c", "strsignal.c", "basename.c"}) {
        args.push_back(std::string(TARVELON_TEST_DIR) + "/fixtures/real_code/" + name);
    }
    Comparison c = compare(args);
    EXPECT_EQ(c.code, 0) << c.report;
    EXPECT_NE(c.report.find("6 files"), std::string::npos) << c.report;
}

INSTANTIATE_TEST_SUITE_P(BoxModel, AgreesOnTheRealCodeFixtures, ::testing::ValuesIn(parts(8)), part_test_name);

class AgreesOnTheCorpus : public ::testing::TestWithParam<Part> {};

TEST_P(AgreesOnTheCorpus, InAPartOfThePrintouts) {
    if (!have_python()) GTEST_SKIP() << "python3 is not installed";
    if (!corpus_present()) GTEST_SKIP() << "no corpus in " << corpus_dir() << " (run tests/corpus/fetch.sh)";
    const char* full = std::getenv("TARVELON_CORPUS_FULL");
    std::vector<std::string> args = part_arguments(GetParam());
    if (full == nullptr || std::string(full) != "1") args.insert(args.end(), {"--sample", "40"});
    args.push_back(corpus_dir());
    Comparison c = compare(args);
    EXPECT_EQ(c.code, 0) << c.report;
}

INSTANTIATE_TEST_SUITE_P(BoxModel, AgreesOnTheCorpus, ::testing::ValuesIn(parts(65)), part_test_name);

const std::string kRule = std::string(36, '-') + "prog.c" + std::string(35, '-');

std::string box_page(const std::string& body) { return "\n" + kRule + "\n\n\n \n" + body + "\n\n"; }

std::string side_page(const std::string& body) { return "\n" + kRule + "\n\n\n\n" + body; }

// A brace that waits for the next line and is pushed clear of the brace of
// the block around it is moved on from where it stands: one brace, one box.
TEST(BoxModel, PushedDroppedBraceOpensOneBox) {
    RunResult r = run_on_source({"/S", "/PRINT", "/A"},
                                "int a[2][1] = {\n"
                                "    {\n"
                                "      1\n"
                                "    }\n"
                                "};\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible(box_page("int a[2][1] = \n"
                                               "+-{-------+\n"
                                               "|    +-{+ |\n"
                                               "|    | 1| |\n"
                                               "|    +-}+ |\n"
                                               "+-}-------+\n"
                                               " ;\n")));
}

// The same inside a function body: the inner rows of a table keep their own
// boxes and the function's box closes at the function's brace.
TEST(BoxModel, NestedInitializerInFunctionKeepsTheBodyBox) {
    RunResult r = run_on_source({"/S", "/PRINT", "/A"},
                                "void f(void)\n"
                                "{\n"
                                "  int t[1][1] = {\n"
                                "    {\n"
                                "      7\n"
                                "    }\n"
                                "  };\n"
                                "}\n");
    EXPECT_EQ(r.code, 0);
    // The last line is the function's bottom edge, double, at column 0.
    std::string out = r.out;
    std::string last = "+=}";
    std::size_t end = out.rfind("\n\n\n");
    ASSERT_NE(end, std::string::npos);
    std::size_t start = out.rfind('\n', end - 1) + 1;
    EXPECT_EQ(out.substr(start, 3), last) << visible(out);
}

// A line comment after an opening brace ends the look for its closing
// brace as a block comment does: the '}' in the comment closes nothing, the
// block gets its box and the function's box stays open to its own brace.
TEST(BoxModel, BraceInLineCommentAfterOpeningBraceClosesNothing) {
    RunResult r = run_on_source({"/S", "/PRINT", "/A"},
                                "void f(void)\n"
                                "{\n"
                                "    if (x) { // a } here\n"
                                "        y;\n"
                                "    }\n"
                                "    z;\n"
                                "}\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible(box_page("void f(void)\n"
                                               "+={==================+\n"
                                               "|   if (x)           |\n"
                                               "|     +-{----------+ |\n"
                                               "|     | // a } here| |\n"
                                               "|     | y;         | |\n"
                                               "|     +-}----------+ |\n"
                                               "|   z;               |\n"
                                               "+=}==================+\n")));
}

// A closing brace left of its block's bar: the corner and stub it leaves
// beyond the short line are gone by the next line.
TEST(SideBarModel, MisplacedClosingBraceLeavesNoCorner) {
    RunResult r = run_on_source({"/S", "/SIDE", "/A"},
                                "{\n"
                                "    if (x) {\n"
                                "        y;\n"
                                "}\n"
                                "    z;\n"
                                "}\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible(side_page("{\n"
                                                "| +-if (x) {\n"
                                                "| |     y;\n"
                                                "}\n"
                                                "|   z;\n"
                                                "}\n")));
}

// A block opened and closed on a line that begins with a misplaced closing
// brace leaves the next bar column right of the stub of that close; the
// closing braces that follow still close by the next bar column, the last
// one the outer bar, so that no bar runs on below it.
TEST(SideBarModel, ClosingBracesFollowTheNextBarColumn) {
    RunResult r = run_on_source({"/S", "/SIDE", "/A"},
                                "{\n"
                                "  {\n"
                                "      } x { y; }\n"
                                "  z;\n"
                                "}\n"
                                "w;\n"
                                "  v;\n"
                                "}\n"
                                "  t;\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible(side_page("{\n"
                                                "|+{\n"
                                                "|+-   } x { y; }\n"
                                                "| z;\n"
                                                "}\n"
                                                "w;\n"
                                                "| v;\n"
                                                "}\n"
                                                "  t;\n")));
}

}  // namespace
}  // namespace tarvelon::test
