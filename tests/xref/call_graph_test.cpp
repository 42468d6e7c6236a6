// The call tree's own options: the callers' tree, the depth, the start
// functions, and the call graph as DOT and JSON in the tree's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

// log, called from two bodies, has a tree of its own, two levels deep.
const std::string kChain =
    "void flush(void) { }\n"
    "void write(void) { flush(); }\n"
    "void log(void) { write(); }\n"
    "void init(void) { log(); }\n"
    "void run(void) { log(); }\n"
    "int main(void) { init(); run(); }\n";

// One run of the tree printout. The options go in after /S and /A, and what is printed only when a
// check fails, so it should tell the cases apart. The trees field leaves out the file's title and
// the opening blank lines, which the test adds itself.
struct TreeCase {
    const char* what;
    std::vector<std::string> options;
    std::string source;
    std::string trees;    // every tree with its two closing line ends
};

// Levels count from the root at 0. In kChain main is 0, init and run are 1 and log is 2, so
// --depth=2 stops at log and gives it no tree. With --depth=3 log has one level left, so its own
// tree shows write but not flush. Starting from init draws log only once, yet log still gets its
// own tree, because two bodies in the source call it. In the callers' tree main is no root, since
// nothing calls it; naming it with --start draws it alone with the uncalled note.
const TreeCase kTreeCases[] = {
    {"the callers of every function that is called", {"--callers"}, kCallExample,
     "\ninit\n +--main\n\n"
     "\nlog\n |--init\n |   +--main\n +--run\n     +--main\n\n"
     "\nread_cfg\n +--init\n     +--main\n\n"
     "\nrun\n +--main\n\n"
     "\nstep\n +--run\n     +--main\n\n"},
    {"a recursive function among its callers", {"--callers"}, "void f(int n) { if (n) f(n - 1); }\n",
     "\nf\n +--(f)\n\n"},
    {"two functions calling each other", {"--callers"},
     "void b(void);\nvoid a(void) { b(); }\nvoid b(void) { a(); }\n",
     "\na\n +--b\n     +--(a)\n\n\nb\n +--a\n     +--(b)\n\n"},
    {"the callers of one function", {"--callers", "--start=log"}, kCallExample,
     "\nlog\n |--init\n |   +--main\n +--run\n     +--main\n\n"},
    {"a named function that nothing calls", {"--callers", "--start", "main"}, kCallExample,
     "\nmain   /* uncalled */\n\n"},
    {"the callers' tree one level deep", {"--callers", "--depth=1"}, kCallExample,
     "\ninit\n +--main\n\n\nlog\n |--init\n +--run\n\n\nread_cfg\n +--init\n\n\nrun\n +--main\n\n"
     "\nstep\n +--run\n\n"},
    {"the tree one level deep", {"/TREE", "--depth=1"}, kCallExample, "\nmain\n |--init\n +--run\n\n"},
    {"no levels: the roots alone", {"--depth=0"}, kCallExample, "\nmain\n\n"},
    {"two levels: a function at the last level is not expanded, nor given a tree", {"--depth=2"}, kChain,
     "\nmain\n |--init\n |   +--log\n +--run\n     +--log\n\n"},
    {"a tree of its own keeps the levels left to it", {"--depth=3"}, kChain,
     "\nmain\n |--init\n |   +--log\n +--run\n     +--log\n\n\nlog\n +--write\n\n"},
    {"without a limit", {"/TREE"}, kChain,
     "\nmain\n |--init\n |   +--log\n +--run\n     +--log\n\n\nlog\n +--write\n     +--flush\n\n"},
    {"the tree from one function", {"--start=run"}, kCallExample, "\nrun\n |--log\n +--step\n\n"},
    {"the trees from two functions, in the order named", {"--start=run", "--start=init"}, kCallExample,
     "\nrun\n |--log\n +--step\n\n\ninit\n |--read_cfg\n +--log\n\n"},
    {"a named function that calls nothing", {"--start=step"}, kCallExample, "\nstep\n\n"},
    {"a named function's tree of its own follows it", {"--start=init"}, kChain,
     "\ninit\n +--log\n\n\nlog\n +--write\n     +--flush\n\n"},
};

TEST(CallTreeOptions, Trees) {
    for (const TreeCase& c : kTreeCases) {
        // Built afresh for each case, so that no option carries over into the next run. /A gives
        // the plain characters that the expected trees are written in.
        std::vector<std::string> args = {"/S", "/A"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = run_on_source(args, c.source);
        EXPECT_EQ(r.code, 0) << c.what;
        // The whole output is compared, so a stray tree or a missing blank line fails as well as a
        // wrong name.
        EXPECT_EQ(visible(r.out), visible(title("prog.c", 79, '-') + tree_of(c.trees))) << c.what;
    }
}

// An unknown name does not end the run: the message goes to the error stream and the other start
// function still gets its tree.
TEST(CallTreeOptions, UnknownStartIsReported) {
    RunResult r = run_on_source({"/S", "/A", "--start=nosuch", "--start=step"}, kCallExample);
    // An exact match shows that the unknown name leaves nothing in the printout, neither its
    // message nor an empty tree.
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 79, '-') + tree_of("\nstep\n\n")));
    EXPECT_NE(r.err.find("There is no function \"nosuch\" to start the call tree from.\n"), std::string::npos)
        << r.err;
}

TEST(CallTreeOptions, ValuesThatDoNotFitAreNotRecognised) {
    // An unknown format, a depth that is no number, an empty name, and a value given to an option
    // that takes none.
    for (const char* option : {"--graph=xml", "--depth=two", "--start=", "--callers=yes"}) {
        RunResult r = run_on_source({"/S", "/A", "/TREE", option}, kCallExample);
        // The message quotes the option whole, with its value, as it was typed.
        EXPECT_NE(r.err.find(std::string("I don't recognise option '") + option + "'."), std::string::npos)
            << option << ": " << r.err;
        // The refused option must also have had no effect. This beginning of the ordinary tree
        // would be missing if --depth=two had counted as 0, which leaves main alone, or if
        // --callers=yes had turned the tree round, where main is no root.
        EXPECT_NE(r.out.find("\nmain\n |--init\n"), std::string::npos) << option;
    }
}

// The modules note and the extra lines as the tree has them.
TEST(CallTreeOptions, CallersTreeWithModulesAndExtraLines) {
    // The call is in a.c and the definition in b.c, so the note after helper can be right only if
    // the tree is drawn once both files have been read.
    RunResult r = run_tarvelon({.args = {"/S", "/A", "/X", "--callers", "/TREEM", "a.c", "b.c"},
                                .files = {{"a.c", "int main(void) { helper(); }\n"},
                                          {"b.c", "void helper(void) { }\n"}}});
    // /X adds one more line end before the root and the line with a lone bar between helper and
    // its caller. Both titles come first, then a single tree for the two files.
    EXPECT_EQ(visible(r.out), visible(title("a.c", 79, '-') + title("b.c", 79, '-') +
                                      tree_of("\n\nhelper (in b.c)\n |  \n +--main\n\n")));
}

// The functions stand in order of name, but each list of calls keeps the order of the body: init
// has read_cfg before log. The line is that of the definition, so log is on 3 although its
// prototype is on 1.
const std::string kExampleJson =
    "{\"functions\": [\n"
    "  {\"name\": \"init\", \"file\": \"prog.c\", \"line\": 4, \"calls\": [\"read_cfg\", \"log\"]},\n"
    "  {\"name\": \"log\", \"file\": \"prog.c\", \"line\": 3, \"calls\": []},\n"
    "  {\"name\": \"main\", \"file\": \"prog.c\", \"line\": 7, \"calls\": [\"init\", \"run\"]},\n"
    "  {\"name\": \"read_cfg\", \"file\": \"prog.c\", \"line\": 2, \"calls\": []},\n"
    "  {\"name\": \"run\", \"file\": \"prog.c\", \"line\": 5, \"calls\": [\"log\", \"step\"]},\n"
    "  {\"name\": \"step\", \"file\": \"prog.c\", \"line\": 6, \"calls\": []}\n"
    "]}\n";

// All nodes come before the edges, so log, read_cfg and step appear although they call nothing.
// The doubled backslash puts a backslash and an n into the output, which Graphviz reads as a line
// break inside the label.
const std::string kExampleDot =
    "digraph calls {\n"
    "    \"init\" [label=\"init\\nprog.c:4\"];\n"
    "    \"log\" [label=\"log\\nprog.c:3\"];\n"
    "    \"main\" [label=\"main\\nprog.c:7\"];\n"
    "    \"read_cfg\" [label=\"read_cfg\\nprog.c:2\"];\n"
    "    \"run\" [label=\"run\\nprog.c:5\"];\n"
    "    \"step\" [label=\"step\\nprog.c:6\"];\n"
    "    \"init\" -> \"read_cfg\";\n"
    "    \"init\" -> \"log\";\n"
    "    \"main\" -> \"init\";\n"
    "    \"main\" -> \"run\";\n"
    "    \"run\" -> \"log\";\n"
    "    \"run\" -> \"step\";\n"
    "}\n";

// Here graph is the complete output, with no title added by the test, unlike the trees above.
struct GraphCase {
    const char* what;
    std::vector<std::string> options;
    std::string source;
    std::string graph;
};

// This table copies kExampleJson and kExampleDot while statics are initialised, so both must stay
// defined above it. At --depth=1 run is listed with no calls, because a function at the last level
// is not expanded, and log and step are left out. With --callers the calls still point from caller
// to callee: starting at log gives init and run, then main, while run lists log but not step,
// which was never reached.
const GraphCase kGraphCases[] = {
    {"JSON", {"--graph=json"}, kCallExample, kExampleJson},
    {"DOT", {"--graph=dot"}, kCallExample, kExampleDot},
    {"DOT, the format as the next word, with /TREE", {"/TREE", "--graph", "dot"}, kCallExample, kExampleDot},
    {"no page ends inside the graph", {"/PAGE3", "--graph=json"}, kCallExample, kExampleJson},
    {"a function without a definition", {"--graph=json"}, "int main(void) { puts(\"x\"); }\n",
     "{\"functions\": [\n"
     "  {\"name\": \"main\", \"file\": \"prog.c\", \"line\": 1, \"calls\": [\"puts\"]},\n"
     "  {\"name\": \"puts\", \"file\": null, \"line\": null, \"calls\": []}\n"
     "]}\n"},
    {"a function without a definition in DOT", {"--graph=dot"}, "int main(void) { puts(\"x\"); }\n",
     "digraph calls {\n    \"main\" [label=\"main\\nprog.c:1\"];\n    \"puts\";\n"
     "    \"main\" -> \"puts\";\n}\n"},
    {"no functions", {"--graph=json"}, "int x;\n", "{\"functions\": []}\n"},
    {"no functions in DOT", {"--graph=dot"}, "int x;\n", "digraph calls {\n}\n"},
    {"the graph from one function", {"--graph=json", "--start=run"}, kCallExample,
     "{\"functions\": [\n"
     "  {\"name\": \"log\", \"file\": \"prog.c\", \"line\": 3, \"calls\": []},\n"
     "  {\"name\": \"run\", \"file\": \"prog.c\", \"line\": 5, \"calls\": [\"log\", \"step\"]},\n"
     "  {\"name\": \"step\", \"file\": \"prog.c\", \"line\": 6, \"calls\": []}\n"
     "]}\n"},
    {"the graph one level deep", {"--graph=json", "--depth=1"}, kCallExample,
     "{\"functions\": [\n"
     "  {\"name\": \"init\", \"file\": \"prog.c\", \"line\": 4, \"calls\": []},\n"
     "  {\"name\": \"main\", \"file\": \"prog.c\", \"line\": 7, \"calls\": [\"init\", \"run\"]},\n"
     "  {\"name\": \"run\", \"file\": \"prog.c\", \"line\": 5, \"calls\": []}\n"
     "]}\n"},
    {"the graph of the callers of one function", {"--graph=json", "--callers", "--start=log"}, kCallExample,
     "{\"functions\": [\n"
     "  {\"name\": \"init\", \"file\": \"prog.c\", \"line\": 4, \"calls\": [\"log\"]},\n"
     "  {\"name\": \"log\", \"file\": \"prog.c\", \"line\": 3, \"calls\": []},\n"
     "  {\"name\": \"main\", \"file\": \"prog.c\", \"line\": 7, \"calls\": [\"init\", \"run\"]},\n"
     "  {\"name\": \"run\", \"file\": \"prog.c\", \"line\": 5, \"calls\": [\"log\"]}\n"
     "]}\n"},
};

TEST(CallGraph, Graphs) {
    for (const GraphCase& c : kGraphCases) {
        std::vector<std::string> args = {"/S"};
        // The order within a case matters: "--graph" and "dot" are two words and must stay next to
        // each other.
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = run_on_source(args, c.source);
        EXPECT_EQ(r.code, 0) << c.what;
        // Any title, page end or blank line around the graph would fail this, and would also keep
        // a JSON or DOT reader from taking the output as it is.
        EXPECT_EQ(visible(r.out), visible(c.graph)) << c.what;
    }
}

// To kav.txt as the tree goes there, and after the index when it is asked
// for after it; a blank in a file name stays a blank whatever the tab stops.
TEST(CallGraph, ToTheFileAfterTheIndex) {
    // With stops every four columns, "main():" fills 7 columns and its references start after 16.
    // One blank reaches 8, and two tabs lead on to 12 and 16.
    RunResult r = run_tarvelon({.args = {"/F", "/T8,4", "/INDEX", "--graph=json", "my prog.c"},
                                .files = {{"my prog.c", "int main(void) { }\n"}}});
    std::string index = index_of(pad("main():", 16) + "{1}\n", "");
    // The blanks that indent the graph and follow its commas and colons are expected unchanged
    // too, although /T turns those of the index into tabs.
    std::string graph =
        "{\"functions\": [\n"
        "  {\"name\": \"main\", \"file\": \"my prog.c\", \"line\": 1, \"calls\": []}\n"
        "]}\n";
    std::string kav = r.files["kav.txt"];
    // This has to stop the test: with a shorter file the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(kav.size(), graph.size());
    // Only the end is compared, since the index stands before the graph in the same file; nothing
    // may follow the graph.
    EXPECT_EQ(visible(kav.substr(kav.size() - graph.size())), visible(graph));
    // The index's blanks become tabs at the stops of every four columns.
    EXPECT_NE(kav.find("\nmain(): \t\t{1}\n"), std::string::npos) << visible(kav);
}

// Quotes and backslashes of a file name are escaped in both forms (the
// backslash of a DOS name separates folders).
TEST(CallGraph, FileNamesAreEscaped) {
    // The argument has a backslash where the file itself is stored under a slash. The graph must
    // show the name as it was typed.
    RunResult json = run_tarvelon({.args = {"/S", "--graph=json", "odd\"na\\me.c"},
                                   .files = {{"odd\"na/me.c", "int main(void) { }\n"}}});
    // In the output the name reads odd\"na\\me.c. Left alone, the quote would end the JSON string
    // early and \m would be no valid escape.
    EXPECT_EQ(json.out,
              "{\"functions\": [\n"
              "  {\"name\": \"main\", \"file\": \"odd\\\"na\\\\me.c\", \"line\": 1, \"calls\": []}\n"
              "]}\n");
    RunResult dot = run_tarvelon({.args = {"/S", "--graph=dot", "odd\"na\\me.c"},
                                  .files = {{"odd\"na/me.c", "int main(void) { }\n"}}});
    // Two kinds of backslash meet in this label: the single one before n is the line break after
    // main, while those from the file name are doubled so that Graphviz shows them as they are.
    EXPECT_EQ(dot.out, "digraph calls {\n    \"main\" [label=\"main\\nodd\\\"na\\\\me.c:1\"];\n}\n");
}

}  // namespace
}  // namespace tarvelon::test
