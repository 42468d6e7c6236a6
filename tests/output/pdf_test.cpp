// The PDF printouts end to end, read back with poppler-utils: the text of
// the pages in order with a header on each, the oblique face of comments,
// the page count and size, the drawn boxes, source text as characters, and
// where the document goes (a file, standard output, the lp command).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "poppler.h"

namespace tarvelon::test {
namespace {

using Lines = std::vector<std::string>;

// Every document of these tests is dated the first day of 1970.
constexpr const char* kDate = "1970-01-01";

RunResult run_pdf(const std::vector<std::string>& args, const std::map<std::string, std::string>& files,
                  std::vector<std::pair<std::string, std::string>> env = {}) {
    RunSpec spec;
    spec.args = args;
    spec.files = files;
    // The sheets are A4 unless a test says otherwise.
    spec.env = {{"SOURCE_DATE_EPOCH", "0"}, {"PAPERSIZE", "a4"}};
    spec.env.insert(spec.env.end(), env.begin(), env.end());
    return run_tarvelon(spec);
}

// The header of a page of a printout 80 columns wide: the name at the left,
// the date from column 35, the page number ending in the last column.
std::string header(const std::string& name, int page) {
    std::string number = "Page " + std::to_string(page);
    return name + repeat(' ', 35 - static_cast<int>(name.size())) + kDate +
           repeat(' ', 80 - 45 - static_cast<int>(number.size())) + number;
}

const std::string kSource =
    "int f(void)\n"
    "{\n"
    "    return 0; /* zero */\n"
    "}\n";

TEST(PdfPrintout, TheTextOfTheBoxPrintoutInOrderUnderTheHeader) {
    // The lines that hold text, as the box printout puts them: the title's
    // name between its rules, the braces in the box edges, every line
    // number's field; the edges themselves are drawn, not text.
    struct Case {
        std::vector<std::string> options;
        Lines expected;
    };
    const Case cases[] = {
        {{"/PRINT"}, {header("prog.c", 1), "prog.c", "int f(void)", "{", "return 0; /* zero */", "}", "\f"}},
        {{"/PRINT", "/NUMBER"},
         {header("prog.c", 1), "prog.c", "1:int f(void)", "2:  {", "3:    return 0; /* zero */", "4:  }", "5:",
          "\f"}},
        {{"/NORMAL", "/NUMBER"},
         {header("prog.c", 1), "prog.c", "1 int f(void)", "2 {", "3     return 0; /* zero */", "4 }", "5", "\f"}},
        {{"/SIDE"}, {header("prog.c", 1), "prog.c", "int f(void)", "{", "return 0; /* zero */", "}", "\f"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--pdf", "/S"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("prog.c");
        RunResult r = run_pdf(args, {{"prog.c", kSource}});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_TRUE(is_pdf(r.out)) << c.options[0];
        EXPECT_EQ(pdf_lines(r.out), c.expected) << c.options[0] << (c.options.size() > 1 ? c.options[1] : "");
    }
}

TEST(PdfPrintout, TheBoxesOfADotMatrixProfileAreDrawnToo) {
    // Their box characters are that printer's codes for its line glyphs
    // (0x86 is an a with a ring in code page 437): the pages draw lines.
    const Lines expected = {header("prog.c", 1), "prog.c", "int f(void)", "{", "return 0; /* zero */", "}", "\f"};
    for (const char* profile : {"/E1", "/E2", "/E3"}) {
        RunResult r = run_pdf({"--pdf", "/S", profile, "/PRINT", "prog.c"}, {{"prog.c", kSource}});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(pdf_lines(r.out), expected) << profile;
    }
}

TEST(PdfPrintout, CommentsAreSetInTheObliqueFace) {
    struct Case {
        std::string source;
        bool oblique;
    };
    const Case cases[] = {
        {kSource, true},
        {"int x; // a line comment\n", true},
        {"int f(void)\n{\n    return 0;\n}\n", false},
    };
    for (const Case& c : cases) {
        RunResult r = run_pdf({"--pdf", "/S", "/PRINT", "prog.c"}, {{"prog.c", c.source}});
        ASSERT_EQ(r.code, 0) << r.err;
        std::string fonts = poppler("pdffonts", r.out);
        EXPECT_TRUE(contains(fonts, "DejaVuSansMono ")) << fonts;
        EXPECT_EQ(contains(fonts, "DejaVuSansMono-Oblique"), c.oblique) << c.source << fonts;
    }
}

// A source of n lines "line 1" to "line n".
std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(PdfPrintout, PagesOfTheGivenLengthOrFullSheets) {
    // The normal printout of n lines has n + 4 lines: the line end every
    // file's output begins with and the title's three. A sheet of A4 holds
    // 62 rows of 10 points under the header, one of letter 58.
    struct Case {
        std::vector<std::string> options;
        int lines;
        std::string pages;
        std::string size;
    };
    const Case cases[] = {
        {{"/PAGE", "5"}, 10, "3", "595.276 x 841.89 pts (A4)"},
        {{"--paper=a4"}, 120, "2", "595.276 x 841.89 pts (A4)"},
        {{"--paper=letter"}, 120, "3", "612 x 792 pts (letter)"},
        {{"--paper", "letter", "/PAGE", "14"}, 10, "1", "612 x 792 pts (letter)"},
        {{"--paper=a4"}, 58, "1", "595.276 x 841.89 pts (A4)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--pdf", "/S", "/NORMAL"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("prog.c");
        RunResult r = run_pdf(args, {{"prog.c", numbered_lines(c.lines)}});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(pdf_info(r.out, "Pages"), c.pages) << c.options[0];
        EXPECT_EQ(pdf_info(r.out, "Page size"), c.size) << c.options[0];
    }
}

TEST(PdfPrintout, EveryPageHasItsHeaderAndTheLinesRunOnInOrder) {
    RunResult r = run_pdf({"--pdf", "/S", "/NORMAL", "/PAGE", "5", "prog.c"}, {{"prog.c", numbered_lines(10)}});
    ASSERT_EQ(r.code, 0) << r.err;
    const Lines expected = {header("prog.c", 1), "prog.c",   "line 1",  "\f",      header("prog.c", 2),
                            "line 2",            "line 3",   "line 4",  "line 5",  "line 6",
                            "\f",                header("prog.c", 3),   "line 7",  "line 8",
                            "line 9",            "line 10",  "\f"};
    EXPECT_EQ(pdf_lines(r.out), expected);
}

TEST(PdfPrintout, EachFileBeginsOnAPageOfItsOwnAndTheListingsToo) {
    const std::string a = "void a(void)\n{\n    b();\n}\n";
    const std::string b = "void b(void)\n{\n}\n";
    RunResult r = run_pdf({"--pdf", "/S", "/NORMAL", "/TREE", "/INDEX", "a.c", "b.c"}, {{"a.c", a}, {"b.c", b}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdf_info(r.out, "Pages"), "4");
    Lines lines = pdf_lines(r.out);
    Lines headers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines[i - 1] == "\f") headers.push_back(lines[i]);
    }
    const Lines expected = {header("a.c", 1), header("b.c", 1), header("Call tree", 1), header("Index", 1)};
    EXPECT_EQ(headers, expected);
    // The tree's line is drawn, its names are text.
    std::size_t tree = 0;
    while (tree < lines.size() && lines[tree] != header("Call tree", 1)) ++tree;
    ASSERT_LT(tree + 2, lines.size());
    EXPECT_EQ(lines[tree + 1], "a");
    EXPECT_EQ(lines[tree + 2], "b");
}

TEST(PdfPrintout, SourceTextShowsAsItsCharacters) {
    // UTF-8 as its characters; any byte that is not UTF-8 as its code page
    // 437 character (0xB3 is a vertical line, 0xE9 a theta).
    const std::string source =
        "/* caf\xC3\xA9 \xCE\xBB \xE2\x80\x94 */\n"
        "char c = '\xB3';\n"
        "char *s = \"r\xE9sum\xE9\";\n";
    RunResult r = run_pdf({"--pdf", "/S", "/NORMAL", "prog.c"}, {{"prog.c", source}});
    ASSERT_EQ(r.code, 0) << r.err;
    const Lines expected = {header("prog.c", 1), "prog.c", "/* caf\xC3\xA9 \xCE\xBB \xE2\x80\x94 */",
                            "char c = '\xE2\x94\x82';", "char *s = \"r\xCE\x98sum\xCE\x98\";", "\f"};
    EXPECT_EQ(pdf_lines(r.out), expected);
}

TEST(PdfPrintout, ACombiningMarkStaysWithItsCharacter) {
    // An e with a combining acute accent reads as that one character, in
    // its place in the word, whether the e is shown with its text or not.
    const std::string source =
        "int e\xCC\x81t\xC3\xA9 = 1;\n"
        "/* \xC3\xA9te\xCC\x81 */\n";
    RunResult r = run_pdf({"--pdf", "/S", "/NORMAL", "prog.c"}, {{"prog.c", source}});
    ASSERT_EQ(r.code, 0) << r.err;
    const Lines expected = {header("prog.c", 1), "prog.c", "int e\xCC\x81t\xC3\xA9 = 1;",
                            "/* \xC3\xA9te\xCC\x81 */", "\f"};
    EXPECT_EQ(pdf_lines(r.out), expected);
}

TEST(PdfPrintout, ALineLongerThanTheRowGoesOnInTheNext) {
    // The side-bar printout breaks no line; a row of A4 holds 83 cells.
    std::string line;
    for (int i = 0; i < 10; ++i) line += "abcdefghi" + std::to_string(i);
    RunResult r = run_pdf({"--pdf", "/S", "/SIDE", "prog.c"}, {{"prog.c", line + "\n"}});
    ASSERT_EQ(r.code, 0) << r.err;
    const Lines expected = {header("prog.c", 1), "prog.c", line.substr(0, 83), line.substr(83), "\f"};
    EXPECT_EQ(pdf_lines(r.out), expected);
}

TEST(PdfPrintout, TheBoxEdgesAreDrawnInTheirCells) {
    // At 144 dots an inch a point is two pixels. The printout is 80 cells
    // of 6.02 points from 56.82 points in; its rows are 12 points from 60
    // points down. Row 6 holds the top edge, row 7 the text between the
    // function's double edges, row 8 the bottom edge; the double lines
    // stand a point either side of their cells' middles. The box reaches
    // to column 13, one past the code (the comment after it is outside).
    RunResult r = run_pdf({"--pdf", "/S", "/PRINT", "prog.c"}, {{"prog.c", kSource}});
    ASSERT_EQ(r.code, 0) << r.err;
    Picture page = pdf_picture(r.out, 1, 144);
    ASSERT_GT(page.width, 0);
    auto x_of = [](int column) { return static_cast<int>((56.82 + 6.0205 * column + 3.01) * 2); };
    auto y_of = [](int row) { return static_cast<int>((60 + 12 * row + 6) * 2); };
    // The left edge beside the text: two lines with white between them.
    int x = x_of(0);
    int y = y_of(7);
    EXPECT_LT(page.darkest(x - 3, y, x - 1, y), 160);
    EXPECT_LT(page.darkest(x + 1, y, x + 3, y), 160);
    EXPECT_GT(page.at(x, y), 200);
    // The top and bottom edges along the box, the left edge down its rows.
    for (int column : {4, 8, 11}) {
        EXPECT_LT(page.darkest(x_of(column), y_of(6) - 4, x_of(column), y_of(6) + 4), 160) << column;
        EXPECT_LT(page.darkest(x_of(column), y_of(8) - 4, x_of(column), y_of(8) + 4), 160) << column;
    }
    for (int row = 6; row <= 8; ++row) EXPECT_LT(page.darkest(x - 4, y_of(row), x + 4, y_of(row)), 160) << row;
    // Nothing in a row without text or edges.
    EXPECT_EQ(page.darkest(x_of(0), y_of(10) - 8, x_of(60), y_of(10) + 8), 255);
}

TEST(PdfPrintout, TheDocumentsFile) {
    // /F writes kav.pdf, -o FILE the file named; no text output is made.
    struct Case {
        std::vector<std::string> options;
        std::string file;
    };
    const Case cases[] = {
        {{"--pdf", "/F"}, "kav.pdf"},
        {{"--pdf", "-o", "out.pdf"}, "out.pdf"},
        {{"/F", "--pdf", "--output=listing.pdf"}, "listing.pdf"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("/PRINT");
        args.push_back("prog.c");
        RunResult r = run_pdf(args, {{"prog.c", kSource}});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_TRUE(r.files.count(c.file)) << c.file;
        EXPECT_TRUE(is_pdf(r.files[c.file]));
        EXPECT_EQ(r.files.count("kav.txt"), 0u);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(pdf_lines(r.files[c.file])[0], header("prog.c", 1));
    }
}

TEST(PdfPrintout, NoDocumentWhenNothingIsPrinted) {
    RunResult r = run_pdf({"--pdf", "-o", "out.pdf", "/PRINT", "missing.c"}, {});
    EXPECT_EQ(r.files.count("out.pdf"), 0u);
    EXPECT_TRUE(contains(r.err, "I can't find \"missing.c\"")) << r.err;
}

TEST(PdfPrintout, TheDocumentNeverOverwritesAnInput) {
    RunResult r = run_pdf({"--pdf", "-o", "prog.c", "/PRINT", "prog.c"}, {{"prog.c", kSource}});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "I couldn't open the output file \"prog.c\"")) << r.err;
    EXPECT_EQ(r.files["prog.c"], kSource);
}

TEST(PdfPrintout, AnUnknownPaperIsReported) {
    RunResult r = run_pdf({"--pdf", "/S", "--paper=a5", "/PRINT", "prog.c"}, {{"prog.c", kSource}});
    EXPECT_TRUE(contains(r.err, "I don't recognise option '--paper=a5'.")) << r.err;
    EXPECT_EQ(pdf_info(r.out, "Page size"), "595.276 x 841.89 pts (A4)");
}

TEST(PdfPrintout, ThePaperOfTheSystem) {
    RunResult r = run_pdf({"--pdf", "/S", "/PRINT", "prog.c"}, {{"prog.c", kSource}}, {{"PAPERSIZE", "letter"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdf_info(r.out, "Page size"), "612 x 792 pts (letter)");
}

TEST(PdfPrintout, TheReformattedTextPrinted) {
    // The reformatted text goes through kav.tmp to the printout, whose pages
    // name the source.
    RunResult r = run_pdf({"--pdf", "-o", "out.pdf", "/FORMAT", "/NORMAL", "prog.c"},
                          {{"prog.c", "int f(void){return 0;}\n"}});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(is_pdf(r.files["out.pdf"]));
    Lines lines = pdf_lines(r.files["out.pdf"]);
    EXPECT_EQ(lines[0], header("prog.c", 1));
    bool returned = false;
    for (const std::string& l : lines) returned = returned || l == "return 0;";
    EXPECT_TRUE(returned);
    EXPECT_EQ(r.files["prog.c"], "int f(void){return 0;}\n");
}

TEST(PdfPrintout, TheReformattedTextShownIsADocumentToo) {
    // Reformatted to the screen, the text is the printout.
    RunResult r = run_pdf({"--pdf", "/S", "/FORMAT", "prog.c"}, {{"prog.c", "int f(void){return 0;}\n"}});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(is_pdf(r.out));
    Lines lines = pdf_lines(r.out);
    EXPECT_EQ(lines[0], header("prog.c", 1));
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "return 0;") != lines.end());
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
}

TEST(PdfPrintout, AReformattedFileIsShownAsItsText) {
    // Reformatting alone with a document: the document shows the new text
    // as its plain printout, and nothing offers to put a kav.txt in place of
    // the source.
    RunSpec spec;
    spec.args = {"--pdf", "/F", "/FORMAT", "prog.c"};
    spec.files = {{"prog.c", "int f(void){return 0;}\n"}};
    spec.env = {{"SOURCE_DATE_EPOCH", "0"}, {"PAPERSIZE", "a4"}};
    RunResult r = run_tarvelon(spec);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["prog.c"], "int f(void){return 0;}\n");
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
    ASSERT_TRUE(is_pdf(r.files["kav.pdf"]));
    Lines lines = pdf_lines(r.files["kav.pdf"]);
    EXPECT_EQ(lines[0], header("prog.c", 1));
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "return 0;") != lines.end());
}

// A stand-in for CUPS's lp: it keeps what it is given.
RunSpec with_lp(std::vector<std::string> args) {
    RunSpec spec;
    spec.args = std::move(args);
    spec.files = {{"prog.c", kSource}, {"bin/lp", "#!/bin/sh\ncat > lp.out\n"}};
    spec.executables = {"bin/lp"};
    spec.env = {{"PATH", "bin:/usr/bin:/bin"}, {"SOURCE_DATE_EPOCH", "0"}, {"PAPERSIZE", "a4"}};
    spec.unset_env = {"TARVELON_PRINTER"};
    return spec;
}

TEST(PdfPrinting, TheLpCommandReceivesThePdfWhenNoPrinterIsNamed) {
    for (const char* printout : {"/PRINT", "/SIDE", "/NORMAL"}) {
        RunResult r = run_tarvelon(with_lp({printout, "prog.c"}));
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_TRUE(is_pdf(r.files["lp.out"])) << printout << visible(r.files["lp.out"].substr(0, 40));
        EXPECT_EQ(pdf_lines(r.files["lp.out"])[0], header("prog.c", 1));
        EXPECT_EQ(r.out, "");
    }
}

TEST(PdfPrinting, TheLpCommandGetsNothingWhenNothingIsPrinted) {
    RunSpec spec = with_lp({"/PRINT", "missing.c"});
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.files.count("lp.out"), 0u);
}

TEST(PdfPrinting, ANamedPrinterGetsTheBytesOfTheDesign) {
    // TARVELON_PRINTER names a raw printer: code page 437 and its line ends,
    // unless a PDF is asked for.
    RunSpec spec = with_lp({"/PRINT", "prog.c"});
    spec.unset_env.clear();
    spec.env.emplace_back("TARVELON_PRINTER", "printer.out");
    RunResult r = run_tarvelon(spec);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files.count("lp.out"), 0u);
    EXPECT_EQ(r.files["printer.out"].substr(0, 4), "\r\n\xC4\xC4");
    spec.args.insert(spec.args.begin(), "--pdf");
    r = run_tarvelon(spec);
    EXPECT_TRUE(is_pdf(r.files["printer.out"]));
}

TEST(PdfPrinting, ThePrintSpoolerSendsThePdfToLp) {
    // The dialog's spooler choice (the PRINT line of KAV.BAT), run with ESC
    // and ENTER: the printout goes to kav.pdf, which lp then receives.
    RunSpec spec = with_lp({});
    spec.own_copy = true;
    spec.stdin_text = "\x1b\r";
    spec.files["bin/KAV.BAT"] = "tarvelon/F/INDEX PROG\nPRINT KAV.TXT\n";
    spec.files["prog.c"] = "int zeta;\n";
    RunResult r = run_tarvelon(spec);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
    ASSERT_TRUE(is_pdf(r.files["kav.pdf"]));
    EXPECT_TRUE(r.files["lp.out"] == r.files["kav.pdf"]);
    Lines lines = pdf_lines(r.files["lp.out"]);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), header("Index", 1)) != lines.end());
}

}  // namespace
}  // namespace tarvelon::test
