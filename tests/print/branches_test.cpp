// The box and side-bar printouts of preprocessor branches that would break
// the nesting: the braces of the branches that are not followed are text,
// so every box and bar closes and the code after them keeps its depth.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

// Both branches open the block that one brace after #endif closes.
const std::string kBothOpen =
    "void f(int x)\n"
    "{\n"
    "#ifdef A\n"
    "    if (x) {\n"
    "#else\n"
    "    if (!x) {\n"
    "#endif\n"
    "        g();\n"
    "    }\n"
    "}\n"
    "void h(void)\n"
    "{\n"
    "    g();\n"
    "}\n";

// The block of extern "C" is opened and closed under __cplusplus.
const std::string kExternC =
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "int helper(int n)\n"
    "{\n"
    "    return twice(n);\n"
    "}\n"
    "#ifdef __cplusplus\n"
    "}\n"
    "#endif\n";

// Code left out with #if 0 that never closes its blocks.
const std::string kIfZero =
    "#if 0\n"
    "void old_init(void) {\n"
    "    if (ready) {\n"
    "#endif\n"
    "void init(void)\n"
    "{\n"
    "    setup();\n"
    "}\n";

struct BranchCase {
    const char* what;
    std::vector<std::string> options;
    std::string source;
    std::vector<std::string> expected;
};

const BranchCase kCases[] = {
    {"box: both branches open a brace", {"/PRINT", "/A"}, kBothOpen,
     {" ",
      "void f(int x)",
      "+={============+",
      "|#ifdef A      |",
      "|   if (x)     |",
      "|+-{---------+ |",
      "||#else      | |",
      "||  if (!x) {| |",
      "||#endif     | |",
      "||      g(); | |",
      "|+-}---------+ |",
      "+=}============+",
      "void h(void)",
      "+={=====+",
      "|   g();|",
      "+=}=====+",
      "", ""}},
    {"box: extern \"C\" opens no box", {"/PRINT", "/A"}, kExternC,
     {" ",
      "#ifdef __cplusplus",
      "extern \"C\" {",
      "#endif",
      "int helper(int n)",
      "+={=================+",
      "|   return twice(n);|",
      "+=}=================+",
      "#ifdef __cplusplus",
      "}",
      "#endif",
      "", ""}},
    {"box: braces under #if 0 open nothing", {"/PRINT", "/A"}, kIfZero,
     {" ",
      "#if 0",
      "void old_init(void) {",
      "    if (ready) {",
      "#endif",
      "void init(void)",
      "+={=========+",
      "|   setup();|",
      "+=}=========+",
      "", ""}},
    {"side bars: both branches open a brace", {"/SIDE", "/A"}, kBothOpen,
     {"",
      "void f(int x)",
      "{",
      "#ifdef A",
      "| +-if (x) {",
      "#else",
      "| | if (!x) {",
      "#endif",
      "| |     g();",
      "| +-}",
      "}",
      "void h(void)",
      "{",
      "|   g();",
      "}"}},
    {"side bars: extern \"C\" draws no bar", {"/SIDE", "/A"}, kExternC,
     {"",
      "#ifdef __cplusplus",
      "extern \"C\" {",
      "#endif",
      "int helper(int n)",
      "{",
      "|   return twice(n);",
      "}",
      "#ifdef __cplusplus",
      "}",
      "#endif"}},
    {"side bars: braces under #if 0 draw nothing", {"/SIDE", "/A"}, kIfZero,
     {"",
      "#if 0",
      "void old_init(void) {",
      "    if (ready) {",
      "#endif",
      "void init(void)",
      "{",
      "|   setup();",
      "}"}},
};

TEST(PrintBranches, EveryBoxAndBarCloses) {
    for (const BranchCase& c : kCases) {
        EXPECT_EQ(visible(printout(c.options, c.source)), visible(lines(c.expected))) << c.what;
    }
}

// Balanced branches are printed as they always were: a block opened and
// closed in each branch gets its box in each.
TEST(PrintBranches, BalancedBranchesKeepTheirBoxes) {
    std::string source =
        "#ifdef A\n"
        "int f(void)\n"
        "{\n"
        "    return 1;\n"
        "}\n"
        "#else\n"
        "int f(void)\n"
        "{\n"
        "    return 2;\n"
        "}\n"
        "#endif\n";
    EXPECT_EQ(visible(printout({"/PRINT", "/A"}, source)),
              visible(lines({" ",
                             "#ifdef A",
                             "int f(void)",
                             "+={==========+",
                             "|   return 1;|",
                             "+=}==========+",
                             "#else",
                             "int f(void)",
                             "+={==========+",
                             "|   return 2;|",
                             "+=}==========+",
                             "#endif",
                             "", ""})));
}

}  // namespace
}  // namespace tarvelon::test
