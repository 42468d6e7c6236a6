/*
 * Checks how the reformatter writes comments and preprocessor directives, comparing whole output
 * texts. Most tests feed an input through a small layout loop. Where a comment depends on layout
 * state, they instead put the first tokens by hand, set the state, and only then read on, because
 * comments and directives are written while the next token is being read. Setting the state after
 * that read would come too late. The last test runs the whole program and compares the file it
 * leaves, banner included.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

// The loop in lines() sees neither comments nor directives as tokens: for "#endif\n" its body does
// not run at all, yet the line is in the output. They reach the text inside read_token(), and only
// the tokens between them are laid out here.
class Comments : public ReformatFixture {
protected:
    // Lays the tokens out as the input lines hold them: a token after a
    // line end, a comment or a directive starts a new line at column 0,
    // others follow after a blank (none before punctuation).
    std::string lines(const std::string& input, const std::string& format = "da`",
                      int width = 80) {
        out.clear();
        start(input, format, width);
        bool first = true;
        for (int kind = read_token(0); kind != TOK_END; kind = read_token(0)) {
            // Worked out after read_token(), when line_state tells what was last written: if a
            // comment or directive came before this token, its line is already closed and the
            // token cannot follow on it.
            bool new_line = first || rf.tok.newline_count > 0 || rf.layout.line_state != kLineCode;
            put_token(new_line || kind == TOK_PUNCT ? 0 : 1, new_line);
            first = false;
        }
        // Comments and directives end their own lines, so only an open code line needs closing.
        // For "#if A" without a line end, a newline put here regardless would leave an empty line
        // at the end.
        if (rf.layout.line_state == kLineCode) put_char('\n');
        return out;
    }
};

const std::string kRule = "/*=====================*/";   // 25 characters

struct LineCase {
    const char* what;
    std::string input;
    std::string output;
};

TEST_F(Comments, DirectivesAndOwnLineComments) {
    // Empty lines depend on the neighbours: a decorative comment is set apart from code on both
    // sides, but not from a comment line next to it. In the tab case "#define X 1" takes 11
    // columns and the next stop is at 16, hence five blanks.
    const LineCase cases[] = {
        {"only the first two runs of blanks shrink", "#  define   X   1\n", "\n# define X   1\n"},
        {"directive without arguments", "#endif\n", "\n#endif\n"},
        {"no blank after the last word", "#include <a.h>   \n", "\n#include <a.h>\n"},
        {"a blank line ends an include group before another directive",
         "#include <a.h>\n#include <b.h>\n#define X 1\n",
         "\n#include <a.h>\n#include <b.h>\n\n#define X 1\n"},
        {"an include group before code", "#include <a.h>\nx", "\n#include <a.h>\nx\n"},
        {"a directive closes the code line", "x\n#if A\ny", "\nx\n#if A\ny\n"},
        {"after a comment line a directive gets an empty line", "/* c */\n#if A\n",
         "\n/* c */\n\n#if A\n"},
        {"continued directive", "#define X \\\n  Y\nz", "\n#define X \\\n  Y\nz\n"},
        {"blanks after the backslash", "#define X \\  \n  Y\n", "\n#define X \\\n  Y\n"},
        {"a form feed and a vertical tab after the backslash", "#define X \\\f\v\n  Y\n",
         "\n#define X \\\n  Y\n"},
        {"blanks after a backslash inside quotes", "#define S \"a\\  \nb\"\nint",
         "\n#define S \"a\\\nb\"\nint\n"},
        {"a continued line that begins with '#' stays in its directive",
         "#include <a.h> \\\n#d   x\n", "\n#include <a.h> \\\n#d   x\n"},
        {"a block comment goes on over the line end", "#define X 1 /* a\n b */\nint",
         "\n#define X 1 /* a\n b */\nint\n"},
        {"a tab in quotes stays", "#define S \"a\tb\"\n", "\n#define S \"a\tb\"\n"},
        {"a tab that begins a line inside quotes stays", "#define S \"a\\\n\tb\"\nint",
         "\n#define S \"a\\\n\tb\"\nint\n"},
        {"a tab elsewhere is expanded", "#define X 1\t/* c */\n", "\n#define X 1     /* c */\n"},
        {"end of input inside a directive", "#if A", "\n#if A\n"},
        {"decorative after code", "x = 1;\n" + kRule + "\ny",
         "\nx = 1;\n\n" + kRule + "\n\ny\n"},
        {"two decorative lines stay together", "x;\n" + kRule + "\n" + kRule + "\ny",
         "\nx;\n\n" + kRule + "\n" + kRule + "\n\ny\n"},
        {"a box of comment lines", kRule + "\n/* text */\n" + kRule + "\nx",
         "\n" + kRule + "\n/* text */\n" + kRule + "\n\nx\n"},
        {"ten characters are not decorative", "x;\n/*======*/\ny", "\nx;\n/*======*/\ny\n"},
        {"eleven characters are", "x;\n/*=======*/\ny", "\nx;\n\n/*=======*/\n\ny\n"},
        {"unfinished comment", "x\n/* open", "\nx\n/* open\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(lines(c.input), c.output) << c.what;
    }
}

// The same input as the "decorative after code" case, which gets empty lines round the rule. The
// flag is set once ";" is put and before the read that passes over the comment.
TEST_F(Comments, NotDecorativeInParameterDeclarations) {
    start("x;\n" + kRule + "\ny");
    next(0, true);
    next(0, false);
    rf.layout.in_parameter_declarations = true;
    next(0, true);
    put_char('\n');
    EXPECT_EQ(out, "\nx;\n" + kRule + "\ny\n");
}

// The lines put one after another as a statement writer would.
TEST_F(Comments, TrailingComments) {
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"flush right at the width", "x = 1; /* set */\ny",
         "\nx = 1;" + blanks(64) + "/* set */\ny\n"},
        {"line comment", "x = 1; // note\ny", "\nx = 1;" + blanks(66) + "// note\ny\n"},
        {"never touching the code", std::string(75, 'a') + " /* c */\ny",
         "\n" + std::string(75, 'a') + " /* c */\ny\n"},
        // A comment that goes on stands flush right, under its first line.
        {"further lines under the first", "x; /* one\n   two */\ny",
         "\nx;" + blanks(71) + "/* one\n" + blanks(71) + "   two*/\ny\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines(c.input), c.output) << c.what;
    }
}

TEST_F(Comments, TrailingCommentTooLongGoesOnItsOwnLine) {
    std::string comment = "/* " + std::string(30, 'a') + " */";   // 36 characters
    start("x; " + comment + "\ny", "da`", 40);
    next(0, true);
    next(0, false);
    // After a ";" a comment takes the block's indentation.
    rf.layout.block_indent = 4;
    // Writes the comment, so block_indent has to be set by now. An indentation of 4 would bring
    // the 36 characters to column 40; with the 3 blanks expected they end at 39, again one short
    // of the width.
    read_token(4);
    put_token(0, true);
    put_char('\n');
    EXPECT_EQ(out, "\nx;\n" + blanks(3) + comment + "\ny\n");
}

TEST_F(Comments, ConsecutiveLinesMatchTheirLength) {
    const std::string l1 = "/*" + std::string(36, 'a') + "*/";
    const std::string l2 = "/*" + std::string(34, 'b') + blanks(6) + "*/";
    const std::string l3 = "/*" + std::string(32, 'c') + "*/";
    const std::string l2_short = "/*" + std::string(38, 'b') + blanks(2) + "*/";
    ASSERT_EQ(l1.size(), 40u);
    ASSERT_EQ(l2.size(), 44u);
    ASSERT_EQ(l3.size(), 36u);
    // The first line sets the length of 40. The second has 44 and loses four of its six blanks,
    // the third has 36 and gains four.
    EXPECT_EQ(lines(l1 + "\n" + l2 + "\n" + l3 + "\n"),
              "\n" + l1 + "\n/*" + std::string(34, 'b') + blanks(2) + "*/\n/*" +
                  std::string(32, 'c') + blanks(4) + "*/\n");
    // Only blanks before the closing mark may go, not text: 44 characters with two blanks to spare
    // come down to 42, not 40.
    EXPECT_EQ(lines(l1 + "\n" + l2_short + "\n"),
              "\n" + l1 + "\n/*" + std::string(38, 'b') + "*/\n");
}

TEST_F(Comments, AfterACaseLabel) {
    start("case 1: /* c */\nx");
    next(0, true);
    next(1);
    next(0);
    rf.layout.in_case_labels = true;
    // "case 1:" takes 7 columns, so nine blanks bring the comment to column 16, on the label's own
    // line. It is not moved flush right as after other code.
    read_token(16);
    put_token(16, true);
    put_char('\n');
    EXPECT_EQ(out, "\ncase 1:" + blanks(9) + "/* c */\n" + blanks(16) + "x\n");
}

TEST_F(Comments, LeadingBlanksOfFurtherLines) {
    const std::string input = "/* a long first line here\n      end */\nx";
    struct Case {
        const char* format;
        std::string output;
    };
    // The formats differ in their last character only. With "dab" the second line loses its own
    // six blanks and takes the comment's indentation of 4; with "da`" it keeps them after the 4,
    // which makes ten.
    const Case cases[] = {
        {"dab", "\n    /* a long first line here\n    end */\n    x\n"},
        {"da`", "\n    /* a long first line here\n          end */\n    x\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        start(input, c.format);
        read_token(4);
        put_token(4, true);
        put_char('\n');
        EXPECT_EQ(out, c.output) << c.format;
    }
}

// A comment that interrupts a statement leaves the next line indented one
// step past the continuation column.
TEST_F(Comments, InterruptedStatement) {
    struct Case {
        bool new_line;
        std::string output;
    };
    // Without a new line, b gets five blanks: four held since the comment broke the statement, and
    // the one asked for in put_token(). A new line at column 0 drops the held ones.
    const Case cases[] = {
        {false, "\nx = a +" + blanks(65) + "/* c */\n     b;\n"},
        {true, "\nx = a +" + blanks(65) + "/* c */\nb;\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        start("x = a + /* c */\nb;");
        next(0, true);
        next(1);
        next(1);
        next(1);
        read_token(0);
        put_token(c.new_line ? 0 : 1, c.new_line);
        next(0);
        put_char('\n');
        EXPECT_EQ(out, c.output) << c.new_line;
    }
}

// Here only the single blank asked for stands before b, not five as in the test above, because the
// directive in between has used up the held ones. The empty line is the one a directive gets after
// a comment line.
TEST_F(Comments, HeldBlanksGoBeforeADirective) {
    start("x = a + /* c */\n#if A\nb;");
    next(0, true);
    next(1);
    next(1);
    next(1);
    next(1);
    next(0);
    put_char('\n');
    EXPECT_EQ(out, "\nx = a +" + blanks(65) + "/* c */\n\n#if A\n b;\n");
}

TEST_F(Comments, DirectiveLineStates) {
    struct Case {
        const char* line;
        int state;
    };
    // The last directive decides the state, and a continued line is not a directive of its own,
    // even if it begins with "#define" or holds a comment. Blanks between "#" and "define" make it
    // a plain directive.
    const Case cases[] = {
        {"#define X 1\n", kLineDefine},       {"#include <a.h>\n", kLineInclude},
        {"#  define X 1\n", kLineDirective},  {"#if A\n", kLineDirective},
        {"#include <a.h>\n#if A\n", kLineDirective},
        {"#include <a.h> \\\n  /* b */\n", kLineInclude},
        {"#include <a.h> \\\n#define X\n", kLineInclude},
    };
    for (const Case& c : cases) {
        start(c.line);
        read_token(0);
        EXPECT_EQ(rf.layout.line_state, c.state) << c.line;
    }
}

TEST_F(Comments, OwnLineInAConditionTakesTheContinuationColumn) {
    start("a\n/* c */\nx");
    next(0, true);
    rf.layout.after_condition = true;
    rf.out.continuation_column = 8;
    // The comment goes to column 8, the continuation column, and not to the 4 passed here. The
    // flag is cleared before put_token(), so x takes its own column 4.
    read_token(4);
    rf.layout.after_condition = false;
    put_token(4, true);
    put_char('\n');
    EXPECT_EQ(out, "\na\n" + blanks(8) + "/* c */\n    x\n");
}

// Width 40: block comment lines are cut at 70 characters, never inside
// the closing mark; a line comment is never cut.
TEST_F(Comments, OverlongLines) {
    const LineCase cases[] = {
        {"cut", "/*" + std::string(96, 'a') + "*/",
         "\n/*" + std::string(68, 'a') + "\n" + std::string(28, 'a') + "*/\n"},
        {"the closing mark stays whole", "/*" + std::string(67, 'a') + "*/",
         "\n/*" + std::string(67, 'a') + "*/\n"},
        // The euro sign is three bytes: the cut waits for its last one.
        {"a character stays whole", "/*" + std::string(67, 'a') + "\xE2\x82\xAC" + std::string(26, 'a') + "*/",
         "\n/*" + std::string(67, 'a') + "\xE2\x82\xAC\n" + std::string(26, 'a') + "*/\n"},
        {"a character that begins at the cut", "/*" + std::string(68, 'a') + "\xE2\x82\xAC*/",
         "\n/*" + std::string(68, 'a') + "\n\xE2\x82\xAC*/\n"},
        {"line comment", "// " + std::string(70, 'a'), "\n// " + std::string(70, 'a') + "\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(lines(c.input, "da`", 40), c.output) << c.what;
    }
}

// The backslash joins the next line to the comment, so "int x;" is comment text and y is the first
// token read.
TEST_F(Comments, LineCommentEndingInABackslashTakesTheNextLine) {
    EXPECT_EQ(lines("// a \\\nint x;\ny"), "\n// a \\\nint x;\ny\n");
}

TEST_F(Comments, BlankLineRequests) {
    start("");
    rf.layout.line_state = kLineCode;
    request_blank_line();
    // A code line is still open, so the empty line is counted for after it. A comment line has
    // already ended, so there the request counts as one before what comes next.
    EXPECT_EQ(rf.out.blank_after, 1);
    EXPECT_EQ(rf.out.blank_before, 0);
    rf.layout.line_state = kLineComment;
    request_blank_line();
    EXPECT_EQ(rf.out.blank_before, 1);
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// The whole program on files of nothing but directives and comments: the
// banner, the empty first line, the lines, and the closing empty lines.
TEST(ReformatEndToEnd, DirectivesAndCommentsOnly) {
    // The name takes 6 of the 72 columns between the marks, which leaves 33 on either side. A
    // source name of another length would need other counts. The three rows are indented by 2, 1
    // and 0.
    const std::string banner = "\n  /*" + std::string(33, '=') + "prog.c" + std::string(33, '=') +
                               "*/\n /*" + blanks(72) + "*/\n/*" + std::string(72, '=') + "*/\n";
    struct Case {
        const char* what;
        std::string source;
        std::string text;
    };
    // Byte 255 stored in a signed char equals the usual EOF value of -1, so the second directive
    // must still appear after it. Ctrl-Z does end the input, and "int x;" is not written.
    const Case cases[] = {
        {"an include group", "#include <a.h>\n#define X 1\n",
         "\n#include <a.h>\n\n#define X 1\n\n\n\n"},
        {"Ctrl-Z ends the input", "/* a */\x1Aint x;\n", "\n/* a */\n\n\n\n"},
        {"byte 255 does not", "#define Y 1 /* \xFF */\n#define Z 2\n",
         "\n#define Y 1 /* \xFF */\n#define Z 2\n\n\n\n"},
    };
    for (const Case& c : cases) {
        RunResult r = run_tarvelon(
            {.args = {"/F", "/FORMAT", "prog.c"}, .files = {{"prog.c", c.source}}, .stdin_text = "n"});
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.files["kav.txt"], banner + c.text) << c.what << "\n" << visible(r.files["kav.txt"]);
    }
}

}  // namespace
}  // namespace tarvelon::test
