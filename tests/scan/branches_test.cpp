// The lines of preprocessor branches whose braces are text: a group is
// left alone while all its branches are balanced; otherwise it follows its
// first balanced branch (or its first branch) and every other branch that is
// not balanced is shadowed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "run/driver.h"
#include "scan/branches.h"
#include "scan/reader.h"

namespace tarvelon::scan {
namespace {

// Each range brings its own leading space, so an empty plan gives an empty string and two ranges
// give " 2-2 6-6". The expected strings of the cases and the model's report use this same form.
std::string shown(const std::vector<LineRange>& ranges) {
    std::string s;
    for (const LineRange& r : ranges) s += " " + std::to_string(r.first) + "-" + std::to_string(r.last);
    return s;
}

struct PlanCase {
    const char* what;
    std::string source;
    std::string shadowed;     // the ranges, each as " first-last"
};

const PlanCase kCases[] = {
    {"both branches open a brace: the first is followed",
     "void f(int x)\n{\n#ifdef A\n    if (x) {\n#else\n    if (!x) {\n#endif\n        g();\n    }\n}\n",
     " 6-6"},
    {"extern \"C\" under __cplusplus, closed under a second one",
     "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void);\n#ifdef __cplusplus\n}\n#endif\n",
     " 2-2 6-6"},
    {"one function defined whole in both branches: nothing changes",
     "#ifdef A\nint f(int x) { return g(x); }\n#else\nint f(void) { return h(); }\n#endif\n", ""},
    {"unbalanced braces inside #if 0",
     "#if 0\nvoid old(void) {\n    if (x) {\n#endif\nint main(void) { return 0; }\n", " 2-3"},
    {"the first balanced branch of a chain is followed",
     "#if A\nif (a) {\n#elif B\nx();\n#else\nif (c) {\n#endif\n", " 2-2 6-6"},
    {"balanced branches are never shadowed",
     "#if A\nx();\n#elifdef B\nif (b) { }\n#elifndef C\nif (c) {\n#else\ny();\n#endif\n", " 6-6"},
    {"a group inside a branch counts by the branch it follows",
     "#ifdef A\n# ifdef __cplusplus\nextern \"C\" {\n# endif\nint f(void);\n#endif\n", " 3-3"},
    {"a group inside a shadowed branch is shadowed with it",
     "#if A\n{\n# if B\n}\n# endif\n#endif\n", " 2-5"},
    {"braces of comments, strings, constants and preprocessor lines do not count",
     "#ifdef A\n/* { */ s = \"{\"; c = '{'; // {\n#define OPEN {\nx = 1; # {\n#endif\n", ""},
    {"a block comment over lines hides a directive",
     "/*\n#if A\n*/\n{\n#endif\n}\n", ""},
    {"a branch begins after the last line of its directive",
     "#if defined(A) && \\\n    defined(B)\n{\n#endif\n", " 3-3"},
    {"blanks around the '#', and comments after the word",
     "  #  ifdef A /* x */\n{\n\t# endif // A\n", " 2-2"},
    {"a group still open at the end of the text ends there",
     "#ifdef A\n{\n", " 2-2"},
    {"a text without a final line end", "#ifdef A\n{\n#endif", " 2-2"},
    {"CR LF line ends", "#ifdef A\r\n{\r\n#else\r\n#endif\r\n}\r\n", " 2-2"},
    {"an #else or #endif without its #if is ignored", "#endif\n#else\n{\n}\n", ""},
    {"a word that only begins like a directive", "#ifdefined A\n{\n#endif\n", ""},
    {"a closing brace alone in a branch", "{\n#ifdef A\n}\n#endif\n}\n", " 3-3"},
    {"a string left open ends at its line end",
     "#ifdef A\nputs(\"{);\n}\n#endif\n", " 2-3"},
};

TEST(BranchPlan, ShadowedRanges) {
    for (const PlanCase& c : kCases) {
        EXPECT_EQ(shown(shadowed_ranges(c.source)), c.shadowed) << c.what;
    }
}

// The plan of the file being read, by line, and the reader back at the
// file's start; another file forgets it.
TEST(BranchPlan, PlansTheCurrentInput) {
    run::reset_run();
    // mkdtemp writes the name it chose over the X's, so the template has to be a writable array,
    // and dir is copied from it only after the call.
    char dir_template[] = "/tmp/tarvelon-branches-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    std::string dir = dir_template;
    std::ofstream(dir + "/a.c", std::ios::binary) << "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint x;\n";
    std::ofstream(dir + "/b.c", std::ios::binary) << "int y;\n";
    ASSERT_TRUE(open_input_file(dir + "/a.c"));
    // The plan is made for the input open at this moment, so the call has to follow
    // open_input_file.
    plan_branches();
    EXPECT_FALSE(line_is_shadowed(1));
    EXPECT_TRUE(line_is_shadowed(2));
    EXPECT_FALSE(line_is_shadowed(3));
    // '#' is the first byte of a.c; any other result would mean that planning had used up part of
    // the input.
    EXPECT_EQ(read_char(), '#');
    ASSERT_TRUE(open_input_file(dir + "/b.c"));
    EXPECT_FALSE(line_is_shadowed(2));
    close_input_file();
    // Both files go first, because rmdir removes only an empty folder.
    std::remove((dir + "/a.c").c_str());
    std::remove((dir + "/b.c").c_str());
    ::rmdir(dir.c_str());
    run::reset_run();
}

}  // namespace
}  // namespace tarvelon::scan

namespace tarvelon::scan {
namespace {

// Binary mode keeps CR LF line ends as they are in the file. A file that cannot be opened gives an
// empty text.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sample of 200 of the corpus's C files spread evenly over them, or the
// corpus's folder when TARVELON_CORPUS_FULL is 1; none when it is not
// installed.
std::vector<std::string> corpus_sample() {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("TARVELON_CORPUS");
    // A variable that is set but empty counts as not set.
    fs::path root = dir != nullptr && *dir != '\0' ? dir : "/var/tmp/tarvelon-corpus";
    std::vector<std::string> all;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return all;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        std::string ext = entry.path().extension().string();
        std::string name = entry.path().string();
        // A name with an apostrophe is left out because the caller puts each path between single
        // quotes in a shell command, and the apostrophe would end the quoting.
        if ((ext == ".c" || ext == ".h") && name.find('\'') == std::string::npos) all.push_back(name);
    }
    // Folders are walked in no fixed order; sorting makes the sample the same from run to run
    // while the corpus stays the same.
    std::sort(all.begin(), all.end());
    const char* full = std::getenv("TARVELON_CORPUS_FULL");
    const std::size_t kSample = 200;
    // The whole corpus goes to the model as its folder.
    if ((full != nullptr && std::string(full) == "1") || all.size() <= kSample) return {root.string()};
    std::vector<std::string> sample;
    // With 500 files the places taken are 0, 2, 5, 7 and so on up to 497. There are more than 200
    // files here, so the step is above one and no file is taken twice.
    for (std::size_t i = 0; i < kSample; ++i) sample.push_back(all[i * all.size() / kSample]);
    return sample;
}

// The planner against an independent model (tests/model/branches_model.py)
// on real code: the fixtures, and every file of the corpus when it is
// installed.
TEST(BranchPlan, AgreesWithTheModelOnRealCode) {
    // Running an empty program tells whether python3 really starts, and the test is skipped, not
    // failed, where it does not.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    std::string command = "python3 '" + std::string(TARVELON_TEST_DIR) + "/model/branches_model.py'";
    command += " '" + std::string(TARVELON_TEST_DIR) + "/fixtures/real_code'";
    for (const std::string& path : corpus_sample()) command += " '" + path + "'";
    // The pipe carries only the model's standard output; its error messages go where the test's
    // own go.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
    // pclose waits for the model and gives its exit status. It comes after the pipe is read to its
    // end, so the model is not cut off while it still writes, and the report is complete if it has
    // to be shown.
    ASSERT_EQ(::pclose(pipe), 0) << report;
    int files = 0, shadowed = 0;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        // Without a final line end, end is npos and the length is huge; substr cuts it to what is
        // left, and the next line then ends the loop.
        std::string line = report.substr(start, end - start);
        start = end == std::string::npos ? report.size() : end + 1;
        // A line is a path, a colon and the ranges, such as "/x/a.c: 2-2 6-6". The last colon is
        // the one that divides them, since a path may hold colons and ranges do not. What follows
        // it keeps its leading space, as shown writes it.
        std::size_t colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << line;
        std::string ranges = shown(shadowed_ranges(file_text(line.substr(0, colon))));
        EXPECT_EQ(ranges, line.substr(colon + 1)) << line.substr(0, colon);
        files += 1;
        if (!ranges.empty()) shadowed += 1;
    }
    // These floors keep the test from passing on an empty report, or on files in which no branch
    // is shadowed at all.
    EXPECT_GE(files, 11);
    EXPECT_GE(shadowed, 1);
}

}  // namespace
}  // namespace tarvelon::scan
