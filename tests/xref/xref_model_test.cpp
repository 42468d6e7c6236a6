// The index and the call tree of real C code, compared byte for byte with an
// independent model of the scanner, the index and the tree (tests/model),
// and a few cases of real code worked out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "param_tests.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

namespace fs = std::filesystem;

bool have_python3() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

std::string shell_quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Comparison {
    std::vector<std::string> options;
    std::vector<std::string> files;
    const char* exclist = nullptr;
    bool box = false;            // the box printout feeds the scanner
};

// Runs the program and the model; gives back the runner's report, empty
// when the two agree.
std::string compare(const Comparison& c) {
    std::string command = "python3 " + shell_quoted(std::string(TARVELON_TEST_DIR) + "/model/compare.py") +
                          " " + shell_quoted(TARVELON_BIN);
    if (c.exclist != nullptr) command += " --exclist " + shell_quoted(c.exclist);
    if (c.box) command += " --box";
    command += " --";
    for (const std::string& o : c.options) command += " " + shell_quoted(o);
    command += " --";
    for (const std::string& f : c.files) command += " " + shell_quoted(f);
    command += " 2>&1";
    std::string report;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "could not run the model";
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
    int status = ::pclose(pipe);
    if (status != 0 && report.empty()) report = "the comparison failed";
    return status == 0 ? std::string() : report;
}

std::string fixture(const std::string& name) {
    return std::string(TARVELON_TEST_DIR) + "/fixtures/real_code/" + name;
}

const std::vector<std::string> kZlib = {fixture("adler32.c"), fixture("compress.c"),
                                        fixture("uncompr.c"), fixture("gzclose.c"),
                                        fixture("zutil.c")};
const std::vector<std::string> kLibiberty = {fixture("basename.c"), fixture("getcwd.c"),
                                             fixture("xstrerror.c"), fixture("strsignal.c")};

std::vector<std::string> all_fixtures() {
    std::vector<std::string> all = kZlib;
    all.insert(all.end(), kLibiberty.begin(), kLibiberty.end());
    return all;
}

std::vector<Comparison> runs_over(const std::vector<std::string>& files) {
    return {
        {{"/S", "/NORMAL", "/NUMBER", "/TREE", "/INDEX"}, files},
        {{"/S", "/TREEM", "/INDEX"}, files},
        {{"/S", "/INDEX", "/TREE"}, files},
        {{"/S", "/INDEXC", "/TREEM"}, files, "z_stream,strerror,,ignored"},
        {{"/S", "/INDEXC", "/TREE"}, files, "memcpy free\nmalloc"},
        {{"/S", "/X", "/NORMAL", "/TREEM", "/INDEX"}, files},
        {{"/S", "/A", "/X", "/NORMAL", "/TREEM", "/INDEX"}, files},
        {{"/F", "/NORMAL", "/TREEM", "/INDEX"}, files},
        {{"/S", "/Pw50", "/T4", "/NORMAL", "/TREE", "/INDEX"}, files},
        {{"/S", "/PRINT", "/TREE", "/INDEX"}, files, nullptr, true},
        {{"/S", "/X", "/PRINT", "/TREEM", "/INDEX"}, files, nullptr, true},
        {{"/S", "/SIDE", "/TREEM", "/INDEX"}, files},
    };
}

// The runs that the corpus gets: the usual one and one of each kind.
std::vector<Comparison> corpus_runs_over(const std::vector<std::string>& files) {
    return {
        {{"/S", "/NORMAL", "/NUMBER", "/TREE", "/INDEX"}, files},
        {{"/S", "/INDEXC", "/TREEM"}, files, "z_stream,strerror,,ignored"},
        {{"/S", "/A", "/X", "/TREEM", "/INDEX"}, files},
        {{"/F", "/INDEX", "/TREEM"}, files},
        {{"/S", "/PRINT", "/TREE", "/INDEX"}, files, nullptr, true},
    };
}

std::string describe(const Comparison& c) {
    std::string out;
    if (c.exclist != nullptr) out += std::string("EXCLIST=") + c.exclist + " ";
    for (const std::string& o : c.options) out += o + " ";
    for (const std::string& f : c.files) out += fs::path(f).filename().string() + " ";
    return out;
}

// One comparison, with the name its test instance goes by: the file or set
// of files and the options.
struct NamedComparison {
    std::string name;
    Comparison comparison;
};

std::ostream& operator<<(std::ostream& out, const NamedComparison& c) { return out << describe(c.comparison); }

std::vector<NamedComparison> named(const std::string& files_name, const std::vector<std::string>& files) {
    std::vector<NamedComparison> out;
    for (const Comparison& c : runs_over(files)) {
        std::string name = files_name;
        for (const std::string& o : c.options) name += " " + o;
        out.push_back({instance_name(name), c});
    }
    return out;
}

std::vector<NamedComparison> one_at_a_time() {
    std::vector<NamedComparison> out;
    for (const std::string& file : all_fixtures()) {
        std::vector<NamedComparison> runs = named(fs::path(file).stem().string(), {file});
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

std::vector<NamedComparison> together() {
    std::vector<NamedComparison> out;
    const std::pair<const char*, std::vector<std::string>> sets[] = {
        {"zlib", kZlib}, {"libiberty", kLibiberty}, {"all", all_fixtures()}};
    for (const auto& [name, files] : sets) {
        std::vector<NamedComparison> runs = named(name, files);
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

std::string comparison_name(const ::testing::TestParamInfo<NamedComparison>& info) { return info.param.name; }

// Every comparison is a test of its own, and ctest runs them side by side:
// each one starts Python twice and takes a quarter of a second or more.
class ModelComparison : public ::testing::TestWithParam<NamedComparison> {
protected:
    void agrees() {
        if (!have_python3()) GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(compare(GetParam().comparison), "") << describe(GetParam().comparison);
    }
};

class RealFixturesOneAtATime : public ModelComparison {};
class RealFixturesTogether : public ModelComparison {};

TEST_P(RealFixturesOneAtATime, Agrees) { agrees(); }
TEST_P(RealFixturesTogether, Agrees) { agrees(); }

INSTANTIATE_TEST_SUITE_P(XrefModel, RealFixturesOneAtATime, ::testing::ValuesIn(one_at_a_time()), comparison_name);
INSTANTIATE_TEST_SUITE_P(XrefModel, RealFixturesTogether, ::testing::ValuesIn(together()), comparison_name);

// The larger corpus: zlib and libiberty of Debian's binutils-source, and
// directories of glibc-source, when those packages are installed. It is
// unpacked once into the build tree, where every part of the test finds it.
class Corpus : public ::testing::TestWithParam<Part> {};

TEST_P(Corpus, Agrees) {
    if (!have_python3()) GTEST_SKIP() << "python3 is not installed";
    std::string dir = std::string(TARVELON_TEST_CACHE) + "/xref-corpus";
    std::string unpack = "sh " + shell_quoted(std::string(TARVELON_TEST_DIR) + "/model/corpus.sh") + " " +
                         shell_quoted(dir) + " >/dev/null 2>&1";
    if (std::system(unpack.c_str()) != 0) GTEST_SKIP() << "no binutils-source or glibc-source to read C code from";
    std::vector<fs::path> directories;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_directory()) directories.push_back(entry.path());
    }
    // Every part counts the runs in the same order.
    std::sort(directories.begin(), directories.end());
    std::size_t run = 0;
    int checked = 0;
    for (const fs::path& directory : directories) {
        std::vector<std::string> files;
        for (const auto& source : fs::directory_iterator(directory)) {
            if (source.path().extension() == ".c") files.push_back(source.path().string());
        }
        std::sort(files.begin(), files.end());
        // Thirty files to a run, as the file list of one run holds.
        for (std::size_t from = 0; from < files.size(); from += 30) {
            std::vector<std::string> group(files.begin() + static_cast<long>(from),
                                           files.begin() + static_cast<long>(std::min(from + 30, files.size())));
            for (const Comparison& c : corpus_runs_over(group)) {
                if (!GetParam().holds(run++)) continue;
                EXPECT_EQ(compare(c), "") << describe(c);
                ++checked;
            }
        }
    }
    if (checked == 0) GTEST_SKIP() << "the corpus has fewer runs than there are parts";
}

INSTANTIATE_TEST_SUITE_P(XrefModel, Corpus, ::testing::ValuesIn(parts(30)), part_test_name);

// Cases of real code worked out by hand.

// An identifier that ends a preprocessor line is decided by the line end,
// which the plain printout has already counted: it takes the next line's
// number. A function-like macro's body marks its last parameter.
const std::string kMacroSource =
    "#include <stdio.h>\n"
    "#ifdef NO_DIVIDE\n"
    "#define LIMIT 10\n"
    "#endif\n"
    "#define SQUARE(v) ((v) * (v))\n"
    "int area(int side)\n"
    "{\n"
    "    return SQUARE(side);\n"
    "}\n";

TEST(XrefHandWorked, IdentifierAtTheEndOfAPreprocessorLine) {
    RunResult r = run_on_source({"/S", "/TREE", "/INDEX"}, kMacroSource);
    std::string tree = tree_of("\narea\n \xC0\xC4\xC4SQUARE\n\n");
    std::string index = index_of(pad("area():", 16) + "{6}\n" + pad("SQUARE():", 16) + "5, 8\n",
                                 pad("LIMIT:", 16) + "3\n" + pad("NO_DIVIDE:", 16) + "3\n" +
                                     pad("side:", 16) + "6, 8\n" + pad("v:", 16) + "{5}, 5,5\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("prog.c", 74) + tree + index) << visible(r.out);
}

// The brace of a structure stands alone on its line. The plain printout
// records the structure's name on the brace's line; the box printout hands
// the brace over after its top edge has taken the number of the line that
// follows, and the name goes with it.
const std::string kStructSource = "struct point\n{\n    int x;\n} origin\n;\n";

TEST(XrefHandWorked, NameBeforeABraceOnItsOwnLine) {
    RunResult normal = run_on_source({"/S", "/INDEX"}, kStructSource);
    EXPECT_EQ(normal.out, title("prog.c", 74) +
                              index_of("", pad("origin:", 16) + "5\n" + pad("point:", 16) + "2\n" +
                                               pad("x:", 16) + "3\n"))
        << visible(normal.out);
    RunResult box = run_on_source({"/S", "/PRINT", "/INDEX"}, kStructSource);
    std::string index = index_of("", pad("origin:", 16) + "5\n" + pad("point:", 16) + "3\n" +
                                         pad("x:", 16) + "3\n");
    ASSERT_GE(box.out.size(), index.size());
    EXPECT_EQ(box.out.substr(box.out.size() - index.size()), index) << visible(box.out);
}

// A pointer to a function with an initializer opens a body at '=' that only
// the next function's closing brace ends; the function defined inside it
// becomes a callee of the body that follows, which then lists it twice.
const std::string kHookSource =
    "int (*hook)(int) = 0;\n"
    "int add(int a)\n"
    "{\n"
    "    return a;\n"
    "}\n"
    "int main(void)\n"
    "{\n"
    "    return add(1);\n"
    "}\n";

TEST(XrefHandWorked, InitializedFunctionPointerOpensABody) {
    RunResult r = run_on_source({"/S", "/TREE", "/INDEX"}, kHookSource);
    std::string tree = tree_of("\nmain\n \xC3\xC4\xC4" "add\n \xC0\xC4\xC4" "add\n\n");
    std::string index = index_of(pad("add():", 16) + "2, 8\n" + pad("main():", 16) + "{6}\n",
                                 pad("a:", 16) + "2, 4\n" + pad("hook:", 16) + "1\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("prog.c", 74) + tree + index) << visible(r.out);
}

// A condition line: after the ')' of defined(...) the next character that
// is not white space starts a body on the preprocessor line, so the name in
// the parentheses is marked as a definition; the names after #include stay
// out.
TEST(XrefHandWorked, ConditionLineMarksItsFirstName) {
    RunResult r = run_on_source({"/S", "/INDEX"},
                                "#if defined(STDC) && !defined(Z_SOLO)\n"
                                "#  include <stdlib.h>\n"
                                "#endif\n");
    EXPECT_EQ(r.out, title("prog.c", 74) +
                         index_of("", pad("STDC:", 16) + "{1}\n" + pad("Z_SOLO:", 16) + "1\n"))
        << visible(r.out);
}

// Blanks that the channel still holds when a file ends are written with the
// first line end of the next file's title: the count is cleared only after
// the title.
TEST(XrefHandWorked, BlanksHeldAtAFilesEndGoOutWithTheNextTitle) {
    RunResult r = run_tarvelon({.args = {"/S", "/NORMAL", "a.c", "b.c"},
                                .files = {{"a.c", "x;\n\t"}, {"b.c", "y;\n"}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("a.c", 79) + "x;\n" + std::string(8, ' ') + title("b.c", 79) + "y;\n")
        << visible(r.out);
}

}  // namespace
}  // namespace tarvelon::test
