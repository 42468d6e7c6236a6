/*
 * Runs the program on small C sources and compares the index it writes with text worked out by
 * counting lines. A test hands arguments, files and environment to run_tarvelon or run_on_source,
 * then joins the expected title, printout, tree and index in the order the program writes them. In
 * the expected entries braces mark a definition, and a blank after a comma means that the number
 * comes from another body than the one before it. So "3, 20,21" is one use outside a body and two
 * inside the same one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

std::string lines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// One source with its expected index. The two sections are kept apart because a name followed by
// '(' at its first use is listed among the functions, and later uses do not move it.
struct IndexCase {
    const char* what;
    // The options only: the test adds the file name behind them.
    std::vector<std::string> args;
    std::string source;
    std::string functions;      // the function section, entries with their line ends
    std::string others;
    // Empty by default, so only the cases about EXCLIST have to give it.
    std::vector<std::pair<std::string, std::string>> env = {};
};

// /INDEX numbers the lines, so the line width is 74.
const IndexCase one_module_cases[] = {
    {"the example of one module",
     {"/S", "/INDEX"},
     "/* demo */\n\nint count;\n" + lines(8) + "int main(void) {\n\n\n    main();\n}\n" + lines(3) +
         "void f(void) { count = 1;\n    count++; }\n",
     pad("f():", 16) + "{20}\n" + pad("main():", 16) + "{12}, 15\n",
     pad("count:", 16) + "3, 20,21\n"},
    {"x, X and _x are three names", {"/S", "/INDEX"}, "int x;\nint X;\nint _x;\n", "",
     pad("X:", 16) + "2\n" + pad("_x:", 16) + "3\n" + pad("x:", 16) + "1\n"},
    {"names sort without regard to case", {"/S", "/INDEX"}, "int beta, Alpha, gamma;\n", "",
     pad("Alpha:", 16) + "1\n" + pad("beta:", 16) + "1\n" + pad("gamma:", 16) + "1\n"},
    {"an identifier of 45 characters is kept by its first 40", {"/S", "/INDEX"},
     "int " + std::string(45, 'q') + ";\n", "", std::string(40, 'q') + ":" + "       1\n"},
    {"long names write only the colon", {"/S", "/INDEX"}, "int abcdefg, longfunction(void);\n",
     pad("longfunction():", 16) + "1\n", pad("abcdefg:", 16) + "1\n"},
    {"numbers are no identifiers", {"/S", "/INDEX"}, "int a = 0x1F + 12L + 1e5;\nint b2;\n", "",
     pad("a:", 16) + "1\n" + pad("b2:", 16) + "2\n"},
    {"words after #include are not recorded", {"/S", "/INDEX"},
     "#include <stdio.h>\n#include \"mine.h\"\nint y;\n", "", pad("y:", 16) + "3\n"},
    {"keywords are never listed", {"/S", "/INDEX"},
     "static unsigned long int z;\nstruct s { int m; };\n", "",
     pad("m:", 16) + "2\n" + pad("s:", 16) + "2\n" + pad("z:", 16) + "1\n"},
    {"a prototype is no definition", {"/S", "/INDEX"}, "int f(int a);\nint f(int a) {\n}\n",
     pad("f():", 16) + "1,{2}\n", pad("a:", 16) + "1,2\n"},
    {"blanks before the ';' of a prototype decide nothing", {"/S", "/INDEX"},
     "int f(void) ;\nint g(void)\n{\n}\n", pad("f():", 16) + "1\n" + pad("g():", 16) + "{2}\n", ""},
    {"an old-style definition declares its parameters in the body", {"/S", "/INDEX"},
     "int f(a)\nint a;\n{\n    return a;\n}\n", pad("f():", 16) + "{1}\n", pad("a:", 16) + "1, 2,4\n"},
    {"a name is listed in the section of its first use", {"/S", "/INDEX"},
     "int v;\nint g(void) { return v(1); }\n", pad("g():", 16) + "{2}\n", pad("v:", 16) + "1, 2\n"},
    {"a ')' followed by '=' starts a body", {"/S", "/INDEX"}, "int z;\nint (*fp)(int) = g;\n", "",
     pad("fp:", 16) + "2\n" + pad("g:", 16) + "2\n" + pad("z:", 16) + "{1}\n"},
    {"a function-like macro marks its last parameter", {"/S", "/INDEX"},
     "#define M(a) f(a)\n", pad("f():", 16) + "1\n" + pad("M():", 16) + "1\n",
     pad("a:", 16) + "{1}, 1\n"},
    {"a name at the end of a preprocessor line", {"/S", "/INDEX"}, "#ifdef DEBUG\nint d;\n#endif\n",
     "", pad("d:", 16) + "2\n" + pad("DEBUG:", 16) + "2\n"},
    {"excluded words are never recorded", {"/S", "/INDEX"},
     "int main(void) { printf(s); strcpy(d, s); }\n", pad("main():", 16) + "{1}\n",
     pad("d:", 16) + "1\n" + pad("s:", 16) + "1,1\n", {{"EXCLIST", "printf,strcpy"}}},
    {"the exclusion list takes blanks and line ends too", {"/S", "/INDEXC"},
     "int one, two, three, four;\n", "", pad("four:", 16) + "1\n", {{"EXCLIST", "one two\nthree"}}},
    {"the exclusion list ends at an empty word", {"/S", "/INDEX"},
     "int main(void) { printf(s); strcpy(d, s); }\n",
     pad("main():", 16) + "{1}\n" + pad("strcpy():", 16) + "1\n",
     pad("d:", 16) + "1\n" + pad("s:", 16) + "1,1\n", {{"EXCLIST", "printf, strcpy"}}},
    {"extra lines after every entry", {"/S", "/INDEX", "/X"}, "int a;\nint b;\n", "",
     pad("a:", 16) + "1\n\n" + pad("b:", 16) + "2\n\n"},
    {"an empty table", {"/S", "/INDEX"}, "int;\n", "", ""},
    {"long entries go on after eight blanks", {"/S", "/INDEX", "/Pw40"}, [] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += "v;\n";
         return s;
     }(),
     "",
     pad("v:", 16) + "1,2,3,4,5,6,7,8,9,\n        10,11,12,13,14,15,16,17,\n        18,19,20\n"},
    {"the blank of another body comes before the wrap", {"/S", "/INDEX", "/Pw40"}, [] {
         std::string s = "int w;\n";
         for (int i = 0; i < 8; ++i) s += "f() { w; }\n";
         return s + "f() { w; w; }\n";
     }(),
     pad("f():", 16) + "{2},{3},{4},{5},\n        {6},{7},{8},{9},{10}\n",
     pad("w:", 16) + "1, 2, 3, 4, 5, 6, \n        7, 8, 9, 10,10\n"},
};

TEST(Index, OneModule) {
    for (const IndexCase& c : one_module_cases) {
        // The case is constant, so its arguments are copied here before the file name is added to
        // them.
        RunSpec run{.args = c.args, .files = {{"prog.c", c.source}}, .env = c.env};
        run.args.push_back("prog.c");
        RunResult r = run_tarvelon(run);
        // /Pw40 leaves 34 columns beside the numbers.
        bool narrow = std::find(c.args.begin(), c.args.end(), "/Pw40") != c.args.end();
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.out, title("prog.c", narrow ? 34 : 74) + index_of(c.functions, c.others))
            << c.what << "\n" << visible(r.out);
    }
}

TEST(Index, PrintingAndScanningRecordTheSame) {
    const std::string source = "int n;\nint f(int k) {\n\treturn n /* n */ + k;\n}\n";
    const std::string index = index_of(pad("f():", 16) + "{2}\n",
                                       pad("k:", 16) + "2, 3\n" + pad("n:", 16) + "1, 3\n");
    RunResult scanned = run_on_source({"/S", "/INDEX"}, source);
    RunResult printed = run_on_source({"/S", "/NORMAL", "/INDEX"}, source);
    std::string v = "\xB3";
    // The tab comes out as eight blanks. The number of a line is written as soon as the line
    // before it ends, so a 5 without text follows the last line end.
    std::string printout = "   1" + v + "int n;\n   2" + v + "int f(int k) {\n   3" + v +
                           "        return n /* n */ + k;\n   4" + v + "}\n   5" + v;
    EXPECT_EQ(scanned.out, title("prog.c", 74) + index) << visible(scanned.out);
    EXPECT_EQ(printed.out, title("prog.c", 74) + printout + index) << visible(printed.out);
}

// The example of two modules: the module texts in the comment font.
TEST(Index, TwoModules) {
    // helper is used in both modules, so its entry has a part for each, separated by a semicolon.
    // With /F the output is read from kav.txt.
    RunResult r = run_tarvelon(
        {.args = {"/F", "/INDEX", "a.c", "b.c"},
         .files = {{"a.c", "int g(void);\nint helper(int);\n\n\n\nint g(void) {\n    return helper(1); }\n"},
                   {"b.c", "/* b */\n#define TWICE(x) helper(x) + helper(x)\nint helper(int v) {\n"
                           "    return v; }\n"}}});
    // The codes go out at once, ahead of the blanks that the channel still
    // holds: the blanks before and after a module text leave the font early.
    auto in = [](const std::string& blanks, const std::string& name) {
        return kOn + blanks + "in " + name + ":" + kOff + " ";
    };
    // The blanks are counted out by hand because the font code stands between the name and its
    // padding: "g():" has 4 characters and needs 12 blanks to reach column 16. The second blank
    // before "2,2" is the one for another body, since the number before it, 7 in a.c, belongs to
    // the body of g.
    std::string functions = "g():" + in(std::string(12, ' '), "a.c") + "1,{6}\n" +
                            "helper():" + in(std::string(7, ' '), "a.c") + "2, 7;" +
                            in("  ", "b.c") + " 2,2, {3}\n" +
                            "TWICE():" + in(std::string(8, ' '), "b.c") + "2\n";
    // The parameter x is marked {2} as the last one of a function-like macro, and its two uses in
    // the macro body follow.
    std::string others = "v:" + in(std::string(14, ' '), "b.c") + "3, 4\n" +
                         "x:" + in(std::string(14, ' '), "b.c") + "{2}, 2,2\n";
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.files["kav.txt"], title("a.c", 74) + title("b.c", 74) + index_of(functions, others))
        << visible(r.files["kav.txt"]);
}

TEST(Index, LongModuleNamesShowTheirLastThirtyCharacters) {
    const std::string long_name = std::string(38, 'm') + ".c";   // 40 characters
    RunResult r = run_tarvelon({.args = {"/S", "/INDEX", "a.c", long_name},
                                .files = {{"a.c", "int a;\n"}, {long_name, "int b;\n"}}});
    // The last 30 of the 40 characters are 28 times 'm' and ".c". The short name a.c is shown
    // whole.
    std::string others = pad("a:", 16) + "in a.c: 1\n" +
                         pad("b:", 16) + "in " + std::string(28, 'm') + ".c: 1\n";
    EXPECT_EQ(r.out, title("a.c", 74) + title(long_name, 74) + index_of("", others)) << visible(r.out);
}

TEST(Index, LineNumbersAreKeptWhole) {
    std::string source = "int deep;\n";
    for (int i = 2; i < 8200; ++i) source += "\n";
    source += "int x = deep;\n";
    RunResult r = run_on_source({"/S", "/INDEX"}, source);
    EXPECT_EQ(r.out, title("prog.c", 74) + index_of("", pad("deep:", 16) + "1,8200\n" +
                                                            pad("x:", 16) + "8200\n"))
        << visible(r.out);
}

// Only the last of the 32 files contains a name, so the index is right only if the module is still
// told apart after more than thirty files. The empty files get their titles all the same.
TEST(Index, ModulesBeyondThirtyFiles) {
    RunSpec run{.args = {"/S", "/INDEX"}};
    std::string titles;
    for (int i = 0; i < 32; ++i) {
        std::string name = i < 10 ? "f0" : "f";
        name += std::to_string(i);
        name += ".c";
        run.args.push_back(name);
        run.files[name] = i == 31 ? "int last;\n" : "";
        titles += title(name, 74);
    }
    RunResult r = run_tarvelon(run);
    EXPECT_EQ(r.out, titles + index_of("", pad("last:", 16) + "in f31.c: 1\n")) << visible(r.out);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Both files printed with numbers, then the tree, then the index.
TEST(Index, AfterAPrintoutAndATreeOfTwoFiles) {
    RunResult r = run_tarvelon(
        {.args = {"/S", "/NORMAL", "/NUMBER", "/TREE", "/INDEX", "a.c", "b.c"},
         .files = {{"a.c", "int main(void)\n{\n    helper(2);\n}\n"},
                   {"b.c", "int helper(int n)\n{\n    return n;\n}\n"}}});
    const std::string v = "\xB3";
    // Three blanks suit numbers of one digit only; the number column is four wide.
    auto numbered = [&](int n, const std::string& text) { return "   " + std::to_string(n) + v + text; };
    // The numbered(5, "") has no line end of its own, so the title of b.c follows the number
    // directly. The numbers start again at 1 in that file.
    std::string a = numbered(1, "int main(void)\n") + numbered(2, "{\n") + numbered(3, "    helper(2);\n") +
                    numbered(4, "}\n") + numbered(5, "");
    std::string b = numbered(1, "int helper(int n)\n") + numbered(2, "{\n") + numbered(3, "    return n;\n") +
                    numbered(4, "}\n") + numbered(5, "");
    // The call in a.c is joined with the definition in b.c. A hex escape takes in every hex digit
    // that follows, so "\xC4helper" works because 'h' is none; a name starting with a to f would
    // need a split literal.
    std::string tree = tree_of("\nmain\n \xC0\xC4\xC4helper\n\n");
    std::string index = index_of(pad("helper():", 16) + "in a.c: 3;  in b.c:  {1}\n" +
                                     pad("main():", 16) + "in a.c: {1}\n",
                                 pad("n:", 16) + "in b.c: 1, 3\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, title("a.c", 74) + a + title("b.c", 74) + b + tree + index) << visible(r.out);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// A hundred thousand functions, each calling the next: the table, the scan
// and the index take them in their stride.
TEST(Index, AHundredThousandFunctionsInAChain) {
    const int n = 100000;
    std::string source;
    // Function i stands on line i + 1 and calls function i + 1, so a name fK is called on line K
    // and defined on line K + 1. f0 is never called, and f100000 is called but never defined.
    for (int i = 0; i < n; ++i) {
        source += "void f" + std::to_string(i) + "(void) { f" + std::to_string(i + 1) + "(); }\n";
    }
    RunResult r = run_on_source({"/S", "/INDEX"}, source);
    ASSERT_EQ(r.code, 0);
    // Names sort as text and not by their number: f100000 comes between f10000 and f10001.
    std::string start = title("prog.c", 74) + "\n\n\n" + pad("f0():", 16) + "{1}\n" +
                        pad("f1():", 16) + "1, {2}\n" + pad("f10():", 16) + "10, {11}\n" +
                        pad("f100():", 16) + "100, {101}\n" + pad("f1000():", 16) + "1000, {1001}\n" +
                        pad("f10000():", 16) + "10000, {10001}\n" + pad("f100000():", 16) + "100000\n" +
                        pad("f10001():", 16) + "10001, {10002}\n";
    EXPECT_EQ(r.out.substr(0, start.size()), start);
    // f99999 is the last name in text order. The section of other names is empty, so only line
    // ends follow.
    std::string end = pad("f99999():", 16) + "99999, {100000}\n" + "\n" + "\n\n\n";
    EXPECT_TRUE(r.out.ends_with(end)) << r.out.substr(r.out.size() - 200);
    // The start and the end are compared as text, the middle only by its line ends: 4 of the
    // title, 3 before the index, one for each of the n + 1 names, 1 between the sections and 3 at
    // the end, 100012 in all. A lost, doubled or wrapped entry would change the count.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4 + 3 + (n + 1) + 1 + 3);
}

}  // namespace
}  // namespace tarvelon::test
