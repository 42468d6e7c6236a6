// The HTML view as the program writes it: where the document goes, and the
// elements it makes of the printouts, the tree and the index.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "process.h"

namespace tarvelon::test {
namespace {

const std::string kDoctype = "<!DOCTYPE html>\n";

struct DestinationCase {
    const char* what;
    std::vector<std::string> args;   // before prog.c
    const char* file;                // the document's file, or "" for standard output
};

TEST(HtmlDocument, GoesWhereTheOptionsSendIt) {
    const DestinationCase cases[] = {
        {"screen", {"--html", "/S", "/PRINT"}, ""},
        {"the option after the others", {"/S", "/PRINT", "--html"}, ""},
        {"file choice", {"--html", "/F", "/PRINT"}, "kav.html"},
        {"printer choice", {"--html", "/PRINT"}, "kav.html"},
        {"named file", {"--html", "-o", "view.html", "/PRINT"}, "view.html"},
        {"named file over the screen", {"--html", "--output=view.html", "/S", "/PRINT"}, "view.html"},
        {"named standard output", {"--html", "-o", "-", "/F", "/PRINT"}, ""},
    };
    for (const DestinationCase& c : cases) {
        RunSpec spec;
        spec.args = c.args;
        spec.args.push_back("prog.c");
        spec.files["prog.c"] = "int main(void)\n{\n    return 0;\n}\n";
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 0) << c.what << r.err;
        std::string file = c.file;
        const std::string& document = file.empty() ? r.out : r.files[file];
        EXPECT_EQ(document.substr(0, kDoctype.size()), kDoctype) << c.what;
        if (!file.empty()) {
            EXPECT_EQ(r.out, "") << c.what;
        }
        // No text output is made beside it, and the printer is never asked.
        EXPECT_EQ(r.files.count("kav.txt"), 0u) << c.what;
        EXPECT_EQ(r.files.count("printer.out"), 0u) << c.what;
        std::set<std::string> expected_files = {"prog.c"};
        if (!file.empty()) expected_files.insert(file);
        std::set<std::string> files;
        for (const auto& [name, bytes] : r.files) files.insert(name);
        EXPECT_EQ(files, expected_files) << c.what;
    }
}

TEST(HtmlDocument, IsNeverWrittenOverAnInput) {
    RunSpec spec;
    spec.args = {"--html", "-o", "prog.c", "/PRINT", "prog.c"};
    const std::string source = "int x;\n";
    spec.files["prog.c"] = source;
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "I couldn't open the output file \"prog.c\"")) << r.err;
    EXPECT_EQ(r.files["prog.c"], source);
}

TEST(HtmlDocument, ADocumentThatCannotBeWrittenFailsTheRun) {
    RunSpec spec;
    spec.args = {"--html", "-o", "no-such-folder/view.html", "/PRINT", "prog.c"};
    spec.files["prog.c"] = "int x;\n";
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "I couldn't open the output file \"no-such-folder/view.html\"")) << r.err;
    EXPECT_EQ(r.files.size(), 1u);
}

// kav.html is the program's own name: a link planted there is replaced,
// never written through. A name given to -o is the user's: a link there
// leads to the file that gets the document. The document is no more open to
// others than its most private source.
TEST(HtmlDocument, IsWrittenUnderTheRulesOfTheProgramsFiles) {
    ScratchDir dir;
    dir.write("prog.c", "int x;\n", 0600);
    dir.write("other.txt", "keep me\n");
    ASSERT_EQ(::symlink("other.txt", dir.at("kav.html").c_str()), 0);
    ASSERT_EQ(::symlink("target.html", dir.at("mine.html").c_str()), 0);
    HeldRun own = start_tarvelon(dir.path(), {"--html", "/F", "/PRINT", "prog.c"});
    close_input(own);
    EXPECT_EQ(finish(own), 0) << own.err;
    struct stat st {};
    ASSERT_EQ(::lstat(dir.at("kav.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.read("other.txt"), "keep me\n");
    EXPECT_EQ(dir.read("kav.html").substr(0, kDoctype.size()), kDoctype);
    HeldRun named = start_tarvelon(dir.path(), {"--html", "-o", "mine.html", "/PRINT", "prog.c"});
    close_input(named);
    EXPECT_EQ(finish(named), 0) << named.err;
    ASSERT_EQ(::lstat(dir.at("mine.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("target.html").substr(0, kDoctype.size()), kDoctype);
}

// The body of the document: what stands between <main> and </main>.
std::string body_of(const std::string& document) {
    std::size_t from = document.find("<main>\n");
    std::size_t to = document.find("</main>");
    if (from == std::string::npos || to == std::string::npos) return {};
    return document.substr(from + 7, to - from - 7);
}

std::string html_of(const std::vector<std::string>& options, const std::string& source) {
    std::vector<std::string> args = {"--html", "/S"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = run_on_source(args, source);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

const std::string kFunction =
    "int f(void)\n"
    "{\n"
    "    if (x) {\n"
    "        a();\n"
    "    }\n"
    "}\n";

// The text printout puts the function's double box at column 0 and the if's
// box two columns left of a(), at column 6: five columns right of where the
// function box's text begins. Each line's text stands where it stands in
// the text printout, counted from its box's first column.
TEST(HtmlDocument, BoxesAreNestedElementsInTheirColumns) {
    EXPECT_EQ(body_of(html_of({"/PRINT"}, kFunction)),
              "<section class=\"file\" id=\"file-0\"><h2 class=\"file-name\">prog.c</h2>\n"
              "<div class=\"listing box-view\">\n"
              "<div class=\"line\"><span class=\"keyword\">int</span> f(<span class=\"keyword\">void</span>)</div>\n"
              "<div class=\"box function\" id=\"fn-f\" data-depth=\"1\"><div class=\"line head\"> "
              "<span class=\"brace\">{</span></div>\n"
              "<div class=\"line\">   <span class=\"keyword\">if</span> (x)</div>\n"
              "<div class=\"box\" data-depth=\"2\" style=\"margin-left:5ch\"><div class=\"line head\"> "
              "<span class=\"brace\">{</span></div>\n"
              "<div class=\"line\"> a();</div>\n"
              "<div class=\"line foot\"> <span class=\"brace\">}</span></div></div>\n"
              "<div class=\"line foot\"> <span class=\"brace\">}</span></div></div>\n"
              "</div>\n"
              "</section>\n");
}

// With numbers, every line carries the number the text printout gives it:
// an edge line the number of the line whose brace it shows.
TEST(HtmlDocument, LineNumbersAreElementsOfTheirOwn) {
    std::string body = body_of(html_of({"/PRINT", "/NUMBER"}, kFunction));
    EXPECT_TRUE(contains(body, "<div class=\"listing box-view numbered\">")) << body;
    EXPECT_TRUE(contains(body, "<div class=\"line\"><span class=\"line-number\">1</span><span class=\"keyword\">int</span>"))
        << body;
    EXPECT_TRUE(contains(body, "<div class=\"line head\"><span class=\"line-number\">2</span> <span class=\"brace\">{"))
        << body;
    EXPECT_TRUE(contains(body, "<div class=\"line\"><span class=\"line-number\">4</span> a();</div>")) << body;
    EXPECT_TRUE(contains(body, "<div class=\"line foot\"><span class=\"line-number\">6</span> <span class=\"brace\">}"))
        << body;
}

// A block that fits on its line stays on it, braces and all; the braces of
// boxes show whatever /{ says.
TEST(HtmlDocument, BlocksKeptOnTheirLineAndBracesAlwaysShown) {
    const std::string source = "int g(void)\n{\n    while (x) { x--; }\n}\n";
    for (const std::vector<std::string>& options : {std::vector<std::string>{"/PRINT"}, {"/PRINT", "/{"}}) {
        std::string body = body_of(html_of(options, source));
        EXPECT_EQ(count(body, "class=\"box"), 1) << body;
        EXPECT_TRUE(contains(body, "<span class=\"keyword\">while</span> (x) { x--; }</div>")) << body;
        EXPECT_EQ(count(body, "<span class=\"brace\">{</span>"), 1) << body;
        EXPECT_EQ(count(body, "<span class=\"brace\">}</span>"), 1) << body;
    }
}

TEST(HtmlDocument, SourceTextNeverBecomesMarkup) {
    const std::string source =
        "/* </script><script>alert(1)</script> <img src=x onerror=alert(2)> & </style> */\n"
        "char *s = \"<b>\";\n";
    for (const char* printout : {"/PRINT", "/SIDE", "/NORMAL"}) {
        std::string document = html_of({printout}, source);
        EXPECT_EQ(count(document, "<script"), 1) << printout;
        EXPECT_EQ(count(document, "</script>"), 1) << printout;
        EXPECT_EQ(count(document, "</style>"), 1) << printout;
        EXPECT_EQ(count(document, "<img"), 0) << printout;
        EXPECT_TRUE(contains(document,
                             "<span class=\"comment\">/* &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; "
                             "&lt;img src=x onerror=alert(2)&gt; &amp; &lt;/style&gt; */</span>"))
            << printout << document;
        EXPECT_TRUE(contains(document, "<span class=\"string\">\"&lt;b&gt;\"</span>")) << printout;
    }
}

// Bytes in the document's character set: UTF-8 as it stands, other bytes as
// their code page 437 characters, control characters as references.
TEST(HtmlDocument, BytesOfTheSourceAsCharacters) {
    struct Case {
        const char* source;
        const char* shown;
    };
    const Case cases[] = {
        {"int \xC3\xA9t\xC3\xA9;\n", "\xC3\xA9t\xC3\xA9;"},               // UTF-8 é
        {"int \xE9t\xE9;\n", "\xCE\x98t\xCE\x98;"},                        // Latin-1 é: CP437 Θ
        {"int a\x82;\n", "a\xC3\xA9;"},                                     // CP437 é
        {"int a\xED\xA0\x80;\n", "a\xCF\x86\xC3\xA1\xC3\x87;"},            // a surrogate's form: φáÇ
        {"int a\xE0\x80\xAF;\n", "a\xCE\xB1\xC3\x87\xC2\xBB;"},            // an overlong form: αÇ»
        {"int a\x01\x7F;\n", "a&#1;&#127;;"},
    };
    for (const Case& c : cases) {
        std::string body = body_of(html_of({"/NORMAL"}, c.source));
        EXPECT_TRUE(contains(body, c.shown)) << visible(c.source) << "\n" << body;
    }
}

TEST(HtmlDocument, CommentsKeywordsStringsAndDirectivesHaveClasses) {
    const std::string source =
        "#define N 3 /* three */\n"
        "static char c = 'x'; // a letter\n"
        "int main(void) { return N; }\n";
    std::string body = body_of(html_of({"/PRINT"}, source));
    EXPECT_TRUE(contains(body, "<span class=\"preprocessor\">#define</span> <span class=\"preprocessor\">N</span> "
                               "<span class=\"number\">3</span> <span class=\"comment\">/* three */</span>"))
        << body;
    EXPECT_TRUE(contains(body, "<span class=\"keyword\">static</span> <span class=\"keyword\">char</span> c = "
                               "<span class=\"string\">'x'</span>; <span class=\"comment\">// a letter</span>"))
        << body;
    EXPECT_TRUE(contains(body, "{ <span class=\"keyword\">return</span> N; }")) << body;
}

// The side-bar printout's example, its bars as pieces of one column each:
// a bar, a top-left corner, a junction, a bottom-left corner, a stub.
TEST(HtmlDocument, SideBarPiecesStandWhereTheTextPrintoutPutsThem) {
    const std::string source =
        "int f(int x)\n"
        "{\n"
        "    if (x) {\n"
        "        x = 1;\n"
        "    } else {\n"
        "        x = 2;\n"
        "    }\n"
        "    while (x) { x--; }\n"
        "    return x;\n"
        "}\n";
    const std::string v = "<span class=\"g g-v\"> </span>";
    const std::string tl = "<span class=\"g g-tl\"> </span>";
    const std::string j = "<span class=\"g g-j\"> </span>";
    const std::string bl = "<span class=\"g g-bl\"> </span>";
    const std::string h = "<span class=\"g g-h\"> </span>";
    EXPECT_EQ(body_of(html_of({"/SIDE"}, source)),
              "<section class=\"file\" id=\"file-0\"><h2 class=\"file-name\">prog.c</h2>\n"
              "<div class=\"listing side-view\">\n"
              "<div class=\"line\"><span class=\"keyword\">int</span> f(<span class=\"keyword\">int</span> x)</div>\n"
              "<div class=\"line\" id=\"d-0-1\">{</div>\n"
              "<div class=\"line\">" + v + " " + tl + h + "<span class=\"keyword\">if</span> (x) {</div>\n"
              "<div class=\"line\">" + v + " " + v + "     x = <span class=\"number\">1</span>;</div>\n"
              "<div class=\"line\">" + v + " " + j + h + "} <span class=\"keyword\">else</span> {</div>\n"
              "<div class=\"line\">" + v + " " + v + "     x = <span class=\"number\">2</span>;</div>\n"
              "<div class=\"line\">" + v + " " + bl + h + "}</div>\n"
              "<div class=\"line\">" + v + "   <span class=\"keyword\">while</span> (x) { x--; }</div>\n"
              "<div class=\"line\">" + v + "   <span class=\"keyword\">return</span> x;</div>\n"
              "<div class=\"line\">}</div>\n"
              "</div>\n"
              "</section>\n");
}

const std::string kCalls =
    "static int helper(int x)\n"
    "{\n"
    "    return x;\n"
    "}\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "    return helper(1);\n"
    "}\n";

TEST(HtmlDocument, TheTreeAndTheIndexLinkToTheFunctionBoxes) {
    std::string body = body_of(html_of({"/PRINT", "/TREE", "/INDEX"}, kCalls));
    EXPECT_TRUE(contains(body, "<section class=\"tree\" id=\"call-tree\"><h2>Call tree</h2>\n<div class=\"lines\">\n"
                               "<div class=\"line\"><a href=\"#fn-main\">main</a></div>\n"
                               "<div class=\"line\"> <span class=\"edge\">\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80</span>"
                               "<a href=\"#fn-helper\">helper</a></div>\n</div>\n</section>\n"))
        << body;
    EXPECT_TRUE(contains(body, "<div class=\"line\"><a href=\"#fn-helper\">helper</a>():       "
                               "<a href=\"#fn-helper\">{1}</a>, 8</div>\n"
                               "<div class=\"line\"><a href=\"#fn-main\">main</a>():         "
                               "<a href=\"#fn-main\">{6}</a></div>\n"))
        << body;
    EXPECT_TRUE(contains(body, "<div class=\"line\">x:              1, 3</div>")) << body;
}

TEST(HtmlDocument, AFunctionBoxShowsWhoCallsIt) {
    std::string body = body_of(html_of({"/PRINT"}, kCalls));
    EXPECT_TRUE(contains(body, "<div class=\"box function\" id=\"fn-helper\" data-depth=\"1\"><div class=\"line head\"> "
                               "<span class=\"brace\">{</span><span class=\"callers\"><a class=\"caller\" "
                               "href=\"#fn-main\" data-name=\"main\"></a></span></div>"))
        << body;
    EXPECT_TRUE(contains(body, "<div class=\"box function\" id=\"fn-main\" data-depth=\"1\"><div class=\"line head\"> "
                               "<span class=\"brace\">{</span></div>"))
        << body;
}

std::vector<std::string> hrefs_and_ids(const std::string& document, std::set<std::string>& ids) {
    std::vector<std::string> hrefs;
    std::regex href("href=\"#([^\"]*)\"");
    std::regex id(" id=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), href); it != std::sregex_iterator(); ++it) {
        hrefs.push_back((*it)[1]);
    }
    for (auto it = std::sregex_iterator(document.begin(), document.end(), id); it != std::sregex_iterator(); ++it) {
        ids.insert((*it)[1]);
    }
    return hrefs;
}

// Two files that each define a static helper: each definition in the index
// links to its own box, and the tree's name to the first.
TEST(HtmlDocument, EachDefinitionLinksToItsOwnBox) {
    RunSpec spec;
    spec.args = {"--html", "/S", "/PRINT", "/TREE", "/INDEX", "a.c", "b.c"};
    spec.files["a.c"] = "static void helper(void)\n{\n}\nint main(void)\n{\n    helper();\n}\n";
    spec.files["b.c"] = "static void helper(void)\n{\n    main();\n}\n";
    RunResult r = run_tarvelon(spec);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "id=\"fn-helper\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "id=\"fn-helper-2\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "<span class=\"comment\">in a.c: </span><a href=\"#fn-helper\">{1}</a>, 6;  "
                                "<span class=\"comment\">in b.c: </span> <a href=\"#fn-helper-2\">{1}</a>"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "<section class=\"file\" id=\"file-1\"><h2 class=\"file-name\">b.c</h2>")) << r.out;
    std::set<std::string> ids;
    for (const std::string& target : hrefs_and_ids(r.out, ids)) EXPECT_EQ(ids.count(target), 1u) << target;
}

// A body the scanner sees where no box is (a function-like macro, any
// function of the side-bar or plain printout) is linked at the line where
// it begins. A macro's definition mark goes to its last parameter. (The
// index numbers the lines.)
TEST(HtmlDocument, DefinitionsWithoutABoxLinkToTheirLine) {
    const std::string source = "#define SQ(x) ((x) * (x))\nint f(int a)\n{\n    return SQ(a);\n}\n";
    struct Case {
        const char* printout;
        const char* f_target;
        const char* f_line;   // the line that holds it
    };
    const Case cases[] = {
        {"/PRINT", "fn-f", "<div class=\"box function\" id=\"fn-f\""},
        {"/SIDE", "d-0-2", "<div class=\"line\" id=\"d-0-2\"><span class=\"line-number\">3</span>{</div>"},
        {"/NORMAL", "d-0-2", "<div class=\"line\" id=\"d-0-2\"><span class=\"line-number\">3</span>{</div>"},
    };
    for (const Case& c : cases) {
        std::string document = html_of({c.printout, "/INDEX"}, source);
        EXPECT_TRUE(contains(document, "<div class=\"line\" id=\"d-0-1\"><span class=\"line-number\">1</span><span class=\"preprocessor\">#define</span>"))
            << c.printout << document;
        EXPECT_TRUE(contains(document, "<a href=\"#d-0-1\">{1}</a>")) << c.printout << document;
        EXPECT_TRUE(contains(document, c.f_line)) << c.printout << document;
        EXPECT_TRUE(contains(document, std::string("<a href=\"#") + c.f_target + "\">{2}</a>")) << c.printout << document;
        std::set<std::string> ids;
        for (const std::string& target : hrefs_and_ids(document, ids)) EXPECT_EQ(ids.count(target), 1u) << target;
    }
}

// Without a printout the scan shows no lines: the tree and the index link
// to nothing, and an old-style definition links to its box.
TEST(HtmlDocument, LinksGoOnlyWhereTheDocumentHasSomething) {
    const std::string old_style = "int f(a)\nint a;\n{\n    return a;\n}\nint main(void)\n{\n    return f(1);\n}\n";
    std::string scanned = html_of({"/TREE", "/INDEX"}, old_style);
    EXPECT_EQ(count(scanned, "href=\"#d-"), 0) << scanned;
    EXPECT_EQ(count(scanned, "href=\"#fn-"), 0) << scanned;
    std::string boxed = html_of({"/PRINT", "/INDEX"}, old_style);
    EXPECT_TRUE(contains(boxed, "<a href=\"#fn-f\">f</a>():" + repeat(' ', 12) + "<a href=\"#fn-f\">{1}</a>")) << boxed;
    std::set<std::string> ids;
    for (const std::string& target : hrefs_and_ids(boxed, ids)) EXPECT_EQ(ids.count(target), 1u) << target;
}

// Two bodies that begin on one printed line share its anchor: two lines of
// the Linux kernel's sched/fair.c, where the text printout puts the first
// one's braces at the start of the second line (in the plain view each
// body begins on its own line).
TEST(HtmlDocument, BodiesBegunOnOneLineShareItsAnchor) {
    const std::string source =
        "static void account_cfs_rq_runtime(struct cfs_rq *cfs_rq, u64 delta_exec) {}\n"
        "static bool check_cfs_rq_runtime(struct cfs_rq *cfs_rq) { return false; }\n";
    std::string document = html_of({"/PRINT", "/INDEX"}, source);
    EXPECT_TRUE(contains(document, "<div class=\"line\" id=\"d-0-1\"><span class=\"line-number\">2</span>{}")) << document;
    EXPECT_TRUE(contains(document, "<a href=\"#d-0-1\">{1}</a>")) << document;
    EXPECT_TRUE(contains(document, "<a href=\"#d-0-1\">{2}</a>")) << document;
    std::set<std::string> ids;
    for (const std::string& target : hrefs_and_ids(document, ids)) EXPECT_EQ(ids.count(target), 1u) << target;
}

// A line of the box printout that reaches the line width is broken in the
// text; the document keeps it one line.
TEST(HtmlDocument, LongLinesStayWhole) {
    const std::string source = "int x = " + repeat('1', 100) + ";\n";
    std::string body = body_of(html_of({"/PRINT", "/NUMBER"}, source));
    EXPECT_TRUE(contains(body, "<div class=\"line\"><span class=\"line-number\">1</span><span class=\"keyword\">int</span> x = "
                               "<span class=\"number\">" + repeat('1', 100) + "</span>;</div>"))
        << body;
}

// A reformatted file is shown as the plain printout of its new text, and
// nothing offers to put a kav.txt in its place.
TEST(HtmlDocument, AReformattedFileIsShownAsItsText) {
    RunSpec spec;
    spec.args = {"--html", "/F", "/FORMAT", "prog.c"};
    const std::string source = "int f(void){return 0;}\n";
    spec.files["prog.c"] = source;
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["prog.c"], source);
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
    EXPECT_FALSE(contains(r.err, "rename")) << r.err;
    const std::string& document = r.files["kav.html"];
    EXPECT_TRUE(contains(document, "<div class=\"listing plain-view\">")) << document;
    EXPECT_TRUE(contains(document, "<span class=\"keyword\">return</span>")) << document;
}

TEST(HtmlDocument, LoadsNothingAndRunsOnlyItsOwnScript) {
    std::string document = html_of({"/PRINT", "/TREE", "/INDEX"}, kCalls);
    EXPECT_TRUE(contains(document, "<meta charset=\"UTF-8\">"));
    EXPECT_TRUE(contains(document, "content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'sha256-"));
    for (const char* outside : {"src=", "url(", "@import", "http:", "https:", "//fonts"}) {
        EXPECT_FALSE(contains(document, outside)) << outside;
    }
}

}  // namespace
}  // namespace tarvelon::test
