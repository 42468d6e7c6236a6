// A second pass over the reformatter's output changes nothing: each rule
// that would move text when its own result is read again, on a small
// source, and then real code in many styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "reformat_e2e.h"

namespace tarvelon::test {
namespace {

namespace fs = std::filesystem;

// The text of prog.c reformatted, standard input to standard output.
std::string pass(const std::string& style, const std::string& source) {
    RunResult r = run_tarvelon({.args = {style, "--stdin-name=prog.c", "-"}, .stdin_text = source});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("assertion"), std::string::npos) << r.err;
    return r.out;
}

struct RuleCase {
    const char* what;
    const char* style;
    std::string source;
    std::string text;      // the first pass, the line end that opens it and the banner included
};

std::string function_of(const std::string& body) {
    return banner_of_prog_c() + "\n\n\n\nvoid f(void)\n{\n" + body + "}\n\n\n\n\n\n";
}

const std::string kCode70 = "    x = " + repeat('a', 18) + " + " + repeat('b', 18) + " + " + repeat('c', 19) + ";";

std::vector<RuleCase> rule_cases() {
    const std::string banner_lines = "/*" + repeat('=', 33) + "prog.c" + repeat('=', 33) + "*/\n/*" + repeat(' ', 72) +
                                     "*/\n/*" + repeat('=', 72) + "*/\n";
    return {
        // The banner as an earlier program laid it out again, at column 0
        // with a blank line after it: it stands as it is.
        {"a banner stands as it is", "/FORMAT", "\n" + banner_lines + "\nint x;\n", "\n" + banner_lines + "\n\nint x;\n\n\n"},
        // A further line of a comment keeps its place beside the first: one
        // column right of its mark here, wherever the first line goes.
        {"further lines of a comment", "/FORMAT", "void f(void){\n  /* first\n   * second\n   */\n  x();}\n",
         function_of("    /* first\n     * second\n     */\n    x();\n")},
        // The blanks at the ends of the lines go; the empty line stays.
        {"no blanks at the ends of lines", "/FORMAT", "/* a   \n\n   b */\n", banner_of_prog_c() + "\n/* a\n\n   b*/\n\n\n\n"},
        // The line with the comment would be 92 columns: the flush would
        // break it at the blank before the comment, which would stand alone
        // on the next line, flush right. It goes on its own line at once.
        {"a comment the flush would leave alone", "/FORMAT",
         "void f(void){" + kCode70.substr(4) + " /* the sum of them */}\n",
         function_of(kCode70 + "\n    /* the sum of them */\n")},
        // Copied blank lines: the one after a directive counts, the rule of
        // a group of declarations asks for one of them, the empty line after
        // a comment before a directive is one of them, and the last ones of
        // the input are not copied.
        {"copied blank lines", "/FORMAT(dac)", "#include <a.h>\n\n\nint x;\n/* c */\n\n#define Y 1\n\n\n\n",
         banner_of_prog_c() + "\n#include <a.h>\n\nint x;\n/* c */\n\n#define Y 1\n\n\n\n"},
        // A blank line inside the last line would come after it, at the end.
        {"a blank line inside the last line", "/FORMAT(dab)", "int x =\n\n 5;\n",
         banner_of_prog_c() + "\n\nint x=5;\n\n\n"},
    };
}

class FixedPointRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FixedPointRule, FirstPassAndSecondPass) {
    const RuleCase& c = GetParam();
    std::string first = pass(c.style, c.source);
    EXPECT_EQ(visible(first), visible(c.text));
    EXPECT_EQ(visible(pass(c.style, first)), visible(first));
}

std::string rule_name(const ::testing::TestParamInfo<RuleCase>& info) {
    std::string name;
    for (char ch : std::string(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reformat, FixedPointRule, ::testing::ValuesIn(rule_cases()), rule_name);

// In measured text (UTF-8 chosen) a comment's lines are matched by their
// columns, and a comment after code stands flush right by them: read
// again, both are found where they were put.
TEST(FixedPointMeasured, CommentsMatchedByColumns) {
    const std::string e_acute = "\xC3\xA9";
    std::string accents;
    for (int i = 0; i < 18; ++i) accents += e_acute;
    const std::string l1 = "/*" + accents + repeat('a', 18) + "*/";
    const std::string l3 = "/*" + repeat('c', 32) + "*/";
    const std::string source = l1 + "\n" + l3 + "\nint x; /* caf" + e_acute + " */\n";
    auto measured_pass = [](const std::string& text) {
        RunResult r = run_tarvelon(
            {.args = {"/FORMAT", "--charset=utf-8", "--stdin-name=prog.c", "-"}, .stdin_text = text});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    };
    std::string first = measured_pass(source);
    EXPECT_NE(first.find(l1 + "\n/*" + repeat('c', 32) + repeat(' ', 4) + "*/\n"), std::string::npos) << first;
    EXPECT_EQ(visible(measured_pass(first)), visible(first));
}

// ---- Real code ----------------------------------------------------------

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real code the tests keep, and a fixed sample spread over the corpus
// of tests/corpus/fetch.sh when it is there.
std::vector<fs::path> real_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(std::string(TARVELON_TEST_DIR) + "/fixtures/real_code")) {
        if (entry.path().extension() == ".c") files.push_back(entry.path());
    }
    const char* dir = std::getenv("TARVELON_CORPUS");
    fs::path root = dir != nullptr && *dir != '\0' ? dir : "/var/tmp/tarvelon-corpus";
    std::error_code ec;
    std::vector<fs::path> corpus;
    if (fs::is_directory(root, ec)) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().string().find("/testsuite/") != std::string::npos) continue;
            std::string ext = it->path().extension().string();
            if (ext == ".c" || ext == ".h") corpus.push_back(it->path());
        }
    }
    std::sort(corpus.begin(), corpus.end());
    constexpr std::size_t kSample = 24;
    std::size_t step = std::max<std::size_t>(1, corpus.size() / kSample);
    for (std::size_t i = 0; i < corpus.size() && i / step < kSample; i += step) files.push_back(corpus[i]);
    std::sort(files.begin(), files.end());
    return files;
}

struct Style {
    const char* name;
    const char* option;
};

const Style kStyles[] = {
    {"Default", "/FORMAT"},
    {"Preset", "/JOVARK"},
    {"CompactCallBlanksStep2", "/FORMAT(2pah)"},
    {"LayoutUStep2", "/FORMAT(2du`)"},
    {"BlankLinesKeptCaseMode3", "/FORMAT(qok2)"},
    {"ExtraCompactCommentBlanksStripped", "/FORMAT(tar)"},
    {"BracesAtTheEndElseApartStep8", "/FORMAT(jul8)"},
    {"StepNineLayoutO", "/FORMAT(9ko`)"},
};

class FixedPointOnRealCode : public ::testing::TestWithParam<Style> {};

TEST_P(FixedPointOnRealCode, SecondPassChangesNothing) {
    const Style& style = GetParam();
    int checked = 0;
    for (const fs::path& path : real_files()) {
        std::string first = pass(style.option, read_file(path));
        std::string second = pass(style.option, first);
        EXPECT_TRUE(first == second) << path << " moves in " << style.option;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Reformat, FixedPointOnRealCode, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<Style>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelon::test
