#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

// The same, with log calling write.
const std::string kDeferred =
    "void write(void) { }\n"
    "void log(void) { write(); }\n"
    "void read_cfg(void) { }\n"
    "void init(void) { read_cfg(); log(); }\n"
    "void run(void) { log(); step(); }\n"
    "void step(void) { }\n"
    "int main(void) { init(); run(); }\n";

struct TreeCase {
    const char* what;
    std::vector<std::string> args;
    std::string source;
    std::string trees;      // every tree with its two closing line ends
    std::vector<std::pair<std::string, std::string>> env = {};
};

// The IBM pieces: junction, bottom-left corner, horizontal, vertical.
const TreeCase cases[] = {
    {"the example", {"/S", "/TREE"}, kCallExample,
     "\nmain\n \xC3\xC4\xC4init\n \xB3   \xC3\xC4\xC4read_cfg\n \xB3   \xC0\xC4\xC4log"
     "\n \xC0\xC4\xC4run\n     \xC3\xC4\xC4log\n     \xC0\xC4\xC4step\n\n"},
    {"the example with the ASCII set", {"/S", "/A", "/TREE"}, kCallExample,
     "\nmain\n |--init\n |   |--read_cfg\n |   +--log\n +--run\n     |--log\n     +--step\n\n"},
    {"a function called from two bodies gets a tree of its own", {"/S", "/A", "/TREE"}, kDeferred,
     "\nmain\n |--init\n |   |--read_cfg\n |   +--log\n +--run\n     |--log\n     +--step\n\n"
     "\nlog\n +--write\n\n"},
    {"extra lines carry the verticals", {"/S", "/A", "/X", "/TREE"}, kCallExample,
     "\n\nmain\n |  \n |--init\n |   |  \n |   |--read_cfg\n |   |  \n |   +--log"
     "\n |  \n +--run\n     |  \n     |--log\n     |  \n     +--step\n\n"},
    {"a recursive function", {"/S", "/A", "/TREE"}, "void f(int n) { if (n) f(n - 1); }\n",
     "\nf\n +--(f)\n\n"},
    {"two functions calling each other", {"/S", "/A", "/TREE"},
     "void b(void);\nvoid a(void) { b(); }\nvoid b(void) { a(); }\n",
     "\na\n +--b\n     +--(a)\n\n"},
    {"main comes first, then the uncalled functions in name order", {"/S", "/A", "/TREE"},
     "void zeta(void) { leaf(); }\nvoid alpha(void) { leaf(); }\nint main(void) { mid(); }\n"
     "void mid(void) { leaf(); }\n",
     "\nmain\n +--mid\n     +--leaf\n\n\nalpha\n +--leaf\n\n\nzeta\n +--leaf\n\n"},
    {"a deep chain", {"/S", "/A", "/TREE"},
     "void a(void) { b(); c(); }\nvoid b(void) { d(); }\nvoid d(void) { e(); }\n",
     "\na\n |--b\n |   +--d\n |       +--e\n +--c\n\n"},
    {"excluded functions are in no tree", {"/S", "/A", "/TREE"},
     "int main(void) { helper(); other(); }\nvoid helper(void) { other(); }\n",
     "\nmain\n +--other\n\n", {{"EXCLIST", "helper"}}},
};

TEST(CallTree, Trees) {
    for (const TreeCase& c : cases) {
        RunSpec run{.args = c.args, .files = {{"prog.c", c.source}}, .env = c.env};
        run.args.push_back("prog.c");
        RunResult r = run_tarvelon(run);
        EXPECT_EQ(r.code, 0) << c.what;
        bool ascii = c.args[1] == "/A";
        EXPECT_EQ(r.out, title("prog.c", 79, ascii ? '-' : '\xC4') + tree_of(c.trees)) << c.what << "\n" << visible(r.out);
    }
}

TEST(CallTree, UncalledNoteInTheCommentFont) {
    RunResult r = run_on_source({"/F", "/TREE"}, "void lone(void) { }\nint main(void) { }\n");
    EXPECT_EQ(r.files["kav.txt"],
              title("prog.c", 79) +
                  tree_of("\nmain" + kOn + "   /* uncalled */" + kOff + "\n\n" + "\nlone" + kOn +
                          "   /* uncalled */" + kOff + "\n\n"))
        << visible(r.files["kav.txt"]);
}

TEST(CallTree, ModulesNameTheFileOfTheDefinition) {
    RunResult r = run_tarvelon(
        {.args = {"/F", "/TREEM", "a.c", "b.c"},
         .files = {{"a.c", "int main(void) { helper(); local(); }\nvoid local(void) { }\n"},
                   {"b.c", "void helper(void) { local(); }\n"}}});
    EXPECT_EQ(r.files["kav.txt"],
              title("a.c", 79) + title("b.c", 79) +
                  tree_of("\nmain\n \xC3\xC4\xC4helper" + kOn + " (in b.c)" + kOff +
                          "\n \xB3   \xC0\xC4\xC4local\n \xC0\xC4\xC4local\n\n"))
        << visible(r.files["kav.txt"]);
}

// The tree first, then the index: drawn functions stay in its function section.
TEST(CallTree, BeforeTheIndex) {
    RunResult r = run_on_source({"/S", "/A", "/TREE", "/INDEX"},
                                "void f(void) { }\nint main(void) { f(); }\n");
    std::string trees = tree_of("\nmain\n +--f\n\n");
    std::string index = index_of(pad("f():", 16) + "{1}, 2\n" + pad("main():", 16) + "{2}\n", "");
    EXPECT_EQ(r.out, title("prog.c", 74, '-') + trees + index) << visible(r.out);
}

TEST(CallTree, IndexFirstWhenAskedFirst) {
    RunResult r = run_on_source({"/S", "/A", "/INDEX", "/TREE"},
                                "void f(void) { }\nint main(void) { f(); }\n");
    std::string trees = tree_of("\nmain\n +--f\n\n");
    std::string index = index_of(pad("f():", 16) + "{1}, 2\n" + pad("main():", 16) + "{2}\n", "");
    EXPECT_EQ(r.out, title("prog.c", 74, '-') + index + trees) << visible(r.out);
}

// A chain far deeper than a fixed prefix buffer would hold.
TEST(CallTree, DeepChains) {
    const int depth = 120;
    std::string source;
    for (int i = 0; i < depth; ++i) {
        source += "void f";
        source += std::to_string(i);
        source += "(void) { f";
        source += std::to_string(i + 1);
        source += "(); }\n";
    }
    RunResult r = run_on_source({"/S", "/A", "/TREE"}, source);
    std::string trees = "\nf0";
    for (int i = 1; i <= depth; ++i) {
        trees += '\n';
        trees += std::string(static_cast<std::size_t>(4 * (i - 1)), ' ');
        trees += " +--f";
        trees += std::to_string(i);
    }
    trees += "\n\n";
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("prog.c", 79, '-') + tree_of(trees));
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Six hundred callees in one body, every one of them waiting for a tree of
// its own at once: no list or stack may drop any.
TEST(CallTree, LongCalleeListsAndManyDeferredTrees) {
    const int n = 600;
    std::string source, calls;
    for (int i = 0; i < n; ++i) {
        std::string f = "f" + std::to_string(i);
        source += "void ";
        source += f;
        source += "(void) { leaf(); }\n";
        calls += f;
        calls += "(); ";
    }
    source += "int main(void) { " + calls + "}\n";
    source += "void other(void) { " + calls + "}\n";
    auto children = [&] {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += i + 1 == n ? "\n +--f" : "\n |--f";
            s += std::to_string(i);
        }
        return s;
    };
    std::string trees = "\nmain" + children() + "\n\n";
    for (int i = n - 1; i >= 0; --i) {
        trees += "\nf";
        trees += std::to_string(i);
        trees += "\n +--leaf\n\n";
    }
    trees += "\nother" + children() + "\n\n";
    RunResult r = run_on_source({"/S", "/A", "/TREE"}, source);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("prog.c", 79, '-') + tree_of(trees));
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// The tree and the index each begin a new page: with form feeds, their first
// line end comes after one.
TEST(CallTree, TreeAndIndexStartNewPages) {
    RunResult r = run_on_source({"/S", "/PAGE", "/TREE", "/INDEX"}, "int main(void) { }\n");
    std::string tree = "\f\n\n\n\nmain   /* uncalled */\n\n";
    std::string index = "\f\n\n\n" + pad("main():", 16) + "{1}\n" + "\n" + "\n\n\n";
    EXPECT_EQ(r.out, title("prog.c", 74) + tree + index) << visible(r.out);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

std::string chain_of_calls(int depth) {
    std::string source;
    for (int i = 0; i < depth; ++i) {
        std::string n = std::to_string(i);
        source += "void f" + n + "(void) { f" + std::to_string(i + 1) + "(); }\n";
    }
    return source;
}

// Runs the program on the source with the machine stack held to the given
// size, as a small stack shows quickly what a long chain would do to the
// usual one; gives back the exit code and the output.
std::pair<int, std::string> run_with_stack(int stack_kb, const std::vector<std::string>& args,
                                           const std::string& source) {
    char dir_template[] = "/tmp/tarvelon-stack-XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) return {-1, ""};
    std::string dir = dir_template;
    std::ofstream(dir + "/prog.c", std::ios::binary) << source;
    std::string command = "cd " + dir + " && ulimit -s " + std::to_string(stack_kb) + " && exec " +
                          TARVELON_BIN;
    for (const std::string& a : args) command += " " + a;
    command += " prog.c >out 2>/dev/null";
    int status = std::system(command.c_str());
    std::ostringstream out;
    out << std::ifstream(dir + "/out", std::ios::binary).rdbuf();
    std::system(("rm -rf " + dir).c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code, out.str()};
}

// Each level of a chain once took a frame of the machine stack: thousands of
// functions calling one another overflowed it.
TEST(CallTree, ChainsDeeperThanTheStack) {
    const int depth = 2000;
    auto [code, out] = run_with_stack(128, {"/S", "/A", "/TREE"}, chain_of_calls(depth));
    EXPECT_EQ(code, 0);
    std::string start = title("prog.c", 79, '-') + "\n\n\n\nf0\n +--f1\n     +--f2\n         +--f3\n";
    EXPECT_EQ(out.substr(0, start.size()), start);
    std::string last = "\n" + std::string(4 * (depth - 1), ' ') + " +--f" + std::to_string(depth) + "\n\n";
    EXPECT_TRUE(out.ends_with(last)) << "the last name is not " << 4 * (depth - 1) + 1 << " columns in";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4 + 1 + depth + 2 + 3);
}

}  // namespace
}  // namespace tarvelon::test
