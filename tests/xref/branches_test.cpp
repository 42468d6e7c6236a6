// The call tree of code whose preprocessor branches would break the
// nesting: the functions after such a group are found with their calls,
// whichever printout feeds the scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

struct TreeCase {
    const char* what;
    std::string source;
    std::string trees;    // every tree with its two closing line ends
};

const TreeCase kCases[] = {
    {"both branches open a brace",
     "void f(int x)\n{\n#ifdef A\n    if (x) {\n#else\n    if (!x) {\n#endif\n        g();\n    }\n}\n"
     "void h(void)\n{\n    g();\n}\n",
     "\nf\n +--g\n\n\nh\n +--g\n\n"},
    {"extern \"C\" under __cplusplus, closed under a second one",
     "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint helper(int n)\n{\n    return twice(n);\n}\n"
     "int twice(int n)\n{\n    return n + n;\n}\n#ifdef __cplusplus\n}\n#endif\n",
     "\nhelper\n +--twice\n\n"},
    {"one function defined whole in both branches keeps the later body",
     "#ifdef NEW_API\nint open_log(const char *name)\n{\n    return start(name, 1);\n}\n#else\n"
     "int open_log(void)\n{\n    return begin(\"log\", 0);\n}\n#endif\n"
     "int main(void)\n{\n    return open_log();\n}\n",
     "\nmain\n +--open_log\n     +--begin\n\n\nstart   /* uncalled */\n\n"},
    {"one function whose head and brace stand in both branches calls itself nowhere",
     "#ifdef NEW_API\nint open_log(const char *name) {\n    int mode = 1;\n#else\n"
     "int open_log(void) {\n    int mode = check();\n#endif\n    return start(mode);\n}\n",
     "\ncheck   /* uncalled */\n\n\nopen_log\n +--start\n\n"},
    {"unbalanced braces inside #if 0",
     "#if 0\nvoid old_init(void) {\n    if (ready) {\n        setup();\n#endif\n"
     "void init(void)\n{\n    setup();\n}\nint main(void)\n{\n    init();\n}\n",
     "\nmain\n +--init\n     +--setup\n\n\nold_init   /* uncalled */\n\n"},
};

// The tree is the same from the scan-only pass, the box printout and the
// side-bar printout.
TEST(XrefBranches, TreesKeepTheNesting) {
    const std::vector<std::string> feeds[] = {{"/S", "/A", "/TREE"},
                                              {"/S", "/A", "/PRINT", "/TREE"},
                                              {"/S", "/A", "/SIDE", "/TREE"}};
    for (const TreeCase& c : kCases) {
        for (const std::vector<std::string>& options : feeds) {
            RunResult r = run_on_source(options, c.source);
            std::string trees = tree_of(c.trees);
            EXPECT_TRUE(r.out.ends_with(trees)) << c.what << " with " << options[2] << "\n"
                                                << visible(r.out.substr(r.out.size() - std::min(r.out.size(), trees.size() + 20)));
        }
    }
}

// Names in a shadowed branch are still in the index, on their lines.
TEST(XrefBranches, ShadowedNamesStayInTheIndex) {
    RunResult r = run_on_source({"/S", "/INDEX"},
                                "#if 0\nvoid old(void) {\n#endif\nint main(void)\n{\n    run();\n}\n");
    std::string functions = pad("main():", 16) + "{4}\n" + pad("old():", 16) + "2\n" +
                            pad("run():", 16) + "6\n";
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 74) + index_of(functions, "")));
}

}  // namespace
}  // namespace tarvelon::test

#include "scan/branches.h"
#include "xref/table.h"
#include "xref_fixture.h"

namespace tarvelon::xref {
namespace {

// The scanner alone, fed as a printout feeds it, with a plan put in place.
class ShadowedScan : public SymbolTableTest {
protected:
    void TearDown() override {
        scan::forget_branch_plan();
        SymbolTableTest::TearDown();
    }
    static std::vector<std::string> callees(const std::string& name) {
        std::vector<std::string> names;
        for (const SymbolNode* n : find_symbol(name)->callees) names.push_back(n->name);
        return names;
    }
};

TEST_F(ShadowedScan, NoNestingOrCallsFromAShadowedLine) {
    scan::use_branch_plan({{6, 6}});
    set_scan_line(1);
    feed("void f(int x)\n{\n#ifdef A\n    if (x) {\n#else\n    if (!g(x)) {\n#endif\n        h();\n    }\n}\n"
         "void k(void) { h(); }\n");
    EXPECT_EQ(callees("f"), std::vector<std::string>{"h"});
    EXPECT_EQ(callees("k"), std::vector<std::string>{"h"});
    EXPECT_EQ(find_symbol("h")->usage->kind, kCalledOften);
    // g is named on its line, as a function, but called by no one.
    EXPECT_EQ(find_symbol("g")->usage->kind, kUncalledFunction);
    EXPECT_EQ(find_symbol("g")->usage->entries.back().number, 6);
}

// The ')' that ends a shadowed line does not stand before the next one: no
// old-style body begins at the #endif, which would take the last name
// before the branch for a function's definition.
TEST_F(ShadowedScan, TheCharacterBeforeTheBranchComesBack) {
    scan::use_branch_plan({{3, 3}});
    set_scan_line(1);
    feed("int x;\n#if 0\nint old(void)\n#endif\nint main(void) { run(); }\n");
    EXPECT_EQ(callees("main"), std::vector<std::string>{"run"});
    EXPECT_TRUE(find_symbol("old")->callees.empty());
    for (const char* name : {"x", "old"}) {
        for (const UsageEntry& e : find_symbol(name)->usage->entries) EXPECT_FALSE(e.definition) << name;
    }
}

}  // namespace
}  // namespace tarvelon::xref
