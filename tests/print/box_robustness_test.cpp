// Box and side-bar printouts on bad and unusual input: no crash, and every
// source character comes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_support.h"

namespace tarvelon::test {
namespace {

std::string rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The function's own brace stands in column 0 and each `if` four blanks deeper, so the text holds
// depth + 1 pairs of braces: nested_kr(25) nests 26 blocks. The two loops must run in opposite
// directions for every closing brace to stand in the column of its `if`.
std::string nested_kr(int depth) {
    std::string s = "void f(void)\n{\n";
    for (int d = 1; d <= depth; ++d) s += std::string(static_cast<std::size_t>(4 * d), ' ') + "if (x) {\n";
    s += std::string(static_cast<std::size_t>(4 * depth + 4), ' ') + "y;\n";
    for (int d = depth; d >= 1; --d) s += std::string(static_cast<std::size_t>(4 * d), ' ') + "}\n";
    return s + "}\n";
}

// Every brace has a line to itself in column 0, and there are exactly depth pairs with no other
// brace in the text. The count of 25 - boxes in BoxesBeyondNineteenLevelsArePrintedAsText rests on
// this.
std::string nested_alone(int depth) {
    std::string s = "f()\n";
    for (int d = 0; d < depth; ++d) s += "{\n";
    s += "x;\n";
    for (int d = 0; d < depth; ++d) s += "}\n";
    return s;
}

struct BadInput {
    const char* name;
    // A std::string and not a C string, because one input holds NUL bytes. That entry passes its
    // length, 11, to the constructor; without it the text would end at the first NUL.
    std::string source;
};

const std::vector<BadInput>& bad_inputs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every test.
    static const std::vector<BadInput> inputs = {
        {"more closing than opening", "}}}\nx;\n}\n{\n"},
        {"ends inside a block", "f()\n{\n    if (x) {\n        y;\n"},
        {"ends inside a string", "x = \"abc {\n"},
        {"ends inside a string without newline", "s = \"abc"},
        {"ends inside a comment", "/* { \n abc"},
        {"very long line", rep("a = b + c; ", 300) + "\n"},
        {"very long line in a box", "f()\n{\n    " + rep("a = b + c; ", 300) + "\n}\n"},
        {"lines of only tabs", "\t\t\t\n\t\n{\n\t\t\n}\n"},
        {"CR LF line ends", "f()\r\n{\r\n    if (x) {\r\n        y;\r\n    }\r\n}\r\n"},
        {"K&R nesting 25 deep", nested_kr(25)},
        {"braces alone nesting 25 deep", nested_alone(25)},
        {"one-line nesting", "{{{{{{{{{{{{{{{{{{{{{{{{ x; }}}}}}}}}}}}}}}}}}}}}}}}\n"},
        {"control bytes and 255", "x = '\x02'; y = \"\x03\"; \x01 \xFF\n{\n\x02\x03 a;\n}\n"},
        {"NUL bytes", std::string("a\0b;\n{\n\0\n}\n", 11)},
        {"dropped brace on a line of blanks", "f()\n{\n  if (x) {\n     \n      y;\n  }\n}\n"},
        {"dropped brace closed at once", "void f() {\n  if (x) {\n     }\n      y;\n}\n"},
        {"closing brace after a very long blank run", "f()\n{\n" + std::string(1300, ' ') + "}\n"},
        {"backslash newlines", "a \\\n{ b }\n#define M(x) { \\\n  x; }\nx\\"},
        {"look-ahead meets the end of the file", "f() { x;\n"},
        {"look-ahead meets the end after blanks", "f() { x;\n   "},
        {"many lines in nested boxes", "f()\n{\n    while (x) {\n" + rep("        a;\n", 300) + "    }\n}\n"},
        {"brace after text with a comment", "if (x) { /* } */\n    y;\n}\nif (y) { // }\n    z;\n}\n"},
        {"else chains", "f()\n{\n if (a) { b; } else if (c) {\n  d;\n } else { e;\n  f; }\n}\n"},
        {"opening brace before a line longer than the ring",
         "f()\n{\n    {  " + rep("abc ", 400) + "\n    }\n}\n"},
        {"old-style definition", "int f(a, b)\nint a;\nchar *b;\n{\n    return a;\n}\n"},
    };
    return inputs;
}

bool is_box_byte(unsigned char c) {
    static const std::string box = "\xDA\xBF\xC0\xD9\xC4\xB3\xC9\xBB\xC8\xBC\xCD\xBA\xC3";
    // The cast back to char matters where char is signed: the bytes of the table are negative
    // there, and c has to be compared in the same form.
    return box.find(static_cast<char>(c)) != std::string::npos;
}

// The text that no layout may lose: every character but blanks, line ends,
// braces (which may stand in the edges) and the CR of a CR LF.
std::string kept_text(const std::string& s, bool drop_box_bytes) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '{' || c == '}') continue;
        // Only a CR directly before a line end is dropped. A CR anywhere else counts as text and
        // has to come out.
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        // Used for the printed side only. None of the inputs holds a byte of this table; one that
        // did would lose it here but keep it in the expected text, and the comparison would fail.
        if (drop_box_bytes && is_box_byte(c)) continue;
        out += static_cast<char>(c);
    }
    return out;
}

TEST(BoxRobustness, EverySourceCharacterIsPrinted) {
    for (const BadInput& in : bad_inputs()) {
        for (const char* quick : {"/Q", "/!"}) {
            RunResult r = run_on_source({"/S", "/PRINT", quick}, in.source);
            EXPECT_EQ(r.code, 0) << in.name;
            // Blanks and line ends are gone from both sides, so wrapping and padding make no
            // difference, but the order of the characters does. Braces are gone too, so a lost
            // brace does not show here; the nesting tests below count them.
            EXPECT_EQ(kept_text(body_of(r.out), true), kept_text(in.source, false)) << in.name;
        }
    }
}

TEST(BoxRobustness, NumbersExtraLinesAndNarrowLinesNeverCrash) {
    for (const BadInput& in : bad_inputs()) {
        // The printed text is not compared in this test: kept_text would keep the digits of the
        // line numbers, which the source does not have.
        RunResult r = run_on_source({"/S", "/PRINT", "/NUMBER", "/X", "/Pw21"}, in.source);
        EXPECT_EQ(r.code, 0) << in.name;
        EXPECT_FALSE(r.out.empty()) << in.name;
    }
}

TEST(BoxRobustness, BoxesBeyondNineteenLevelsArePrintedAsText) {
    std::string out = body_of(run_on_source({"/S", "/PRINT", "/{"}, nested_alone(25)).out);
    int boxes = count(out, "\xDA") + count(out, "\xC9");
    EXPECT_EQ(boxes, count(out, "\xC0") + count(out, "\xC8"));
    // Needed beside the sums below: a printout with no box at all would show all 25 pairs as text
    // and pass them. At the upper limit of 19 boxes, 6 opening and 6 closing braces are left as
    // text.
    EXPECT_GE(boxes, 1);
    EXPECT_LE(boxes, 19);
    // With the braces left out of the edges, only the braces printed as
    // text remain, paired.
    EXPECT_EQ(count(out, "{"), 25 - boxes);
    EXPECT_EQ(count(out, "}"), 25 - boxes);
}

TEST(BoxRobustness, BalancedNestingClosesEveryBox) {
    // With the function's own block these depths give 2, 6, 20 and 26 levels, so the last two go
    // past nineteen. The inner corners are therefore only compared with each other and not with
    // the depth, while the outer pair is expected once, for the single function.
    for (int depth : {1, 5, 19, 25}) {
        std::string out = body_of(run_on_source({"/S", "/PRINT"}, nested_kr(depth)).out);
        EXPECT_EQ(count(out, "\xDA"), count(out, "\xC0")) << depth;
        EXPECT_EQ(count(out, "\xC9"), 1) << depth;
        EXPECT_EQ(count(out, "\xC8"), 1) << depth;
    }
}

// A side-bar line is the source line with its tabs expanded and bars in
// some of its blanks; control bytes are not printed. The channel writes a
// tab for blanks that reach its tab stop (column 999 here).
std::vector<std::string> sidebar_text(const std::string& s, bool from_output) {
    int tab = from_output ? 999 : 8;
    // Starts with one empty line, so that out.back() is valid before the first character.
    std::vector<std::string> out(1);
    int column = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            out.emplace_back();
            column = 0;
        } else if (c == '\t') {
            // The body runs before the test, so a tab that already stands on a stop still moves on
            // a full step: in the source, column 3 goes to 8 and column 8 goes to 16.
            do {
                out.back() += ' ';
                ++column;
            } while (column % tab != 0);
        } else {
            // Counted before control bytes are skipped: such a byte adds no text but still takes a
            // column, which moves the next tab stop.
            ++column;
            if (c < 32) continue;
            out.back() += from_output && is_box_byte(c) ? ' ' : static_cast<char>(c);
        }
    }
    // A last line without a line end is a line too.
    if (!s.empty() && s.back() == '\n') out.pop_back();
    // A bar on an otherwise blank line has become a blank at the line's end, so trailing blanks
    // are cut on both sides before the comparison.
    for (std::string& line : out) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    return out;
}

TEST(SidebarRobustness, EveryLineIsPrintedUnchanged) {
    for (const BadInput& in : bad_inputs()) {
        std::string source = in.source;
        // Despite its name, this holds the source with the CR of each CR LF taken out, since the
        // expected lines end in a bare line end.
        std::string crlf;
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
            crlf += source[i];
        }
        RunResult r = run_on_source({"/S", "/SIDE"}, crlf == source ? source : in.source);
        EXPECT_EQ(r.code, 0) << in.name;
        std::string body = body_of(r.out);
        // Has to stop the test here, because substr(1) throws on an empty string. The character it
        // skips is the line end of the empty line that opens a side-bar printout.
        ASSERT_FALSE(body.empty()) << in.name;
        EXPECT_EQ(sidebar_text(body.substr(1), true), sidebar_text(crlf, false)) << in.name;
    }
}

TEST(SidebarRobustness, BarsBeyondTheMarginAreNotDrawn) {
    std::string deep = std::string(250, ' ') + "if (x) {\n" + std::string(254, ' ') + "y;\n" +
                       std::string(250, ' ') + "}\n";
    std::string source = "f()\n{\n" + deep + "    z;\n}\n";
    std::string out = body_of(run_on_source({"/S", "/SIDE", "/A"}, source).out);
    // The function's bar in column 0 and 249 blanks make up the 250 columns before the deep `if`.
    // At a shallow depth the two columns before an `if` would hold its corner, as in "| +-if (x)
    // {"; here they stay blank.
    std::string bar_and_blanks = std::string(1, '|').append(249, ' ');
    std::string expected = lines({"", "f()", "{", bar_and_blanks + "if (x) {",
                                  bar_and_blanks + "    y;", bar_and_blanks + "}", "|   z;", "}"});
    EXPECT_EQ(out, expected);
}

TEST(SidebarRobustness, ClosingCornerBeyondAShortLineLeavesNoTrace) {
    // The misplaced closing brace stands left of its bar: the corner it
    // would get is never printed, and the next line shows no trace of it.
    std::string source = "f()\n{\n    if (x) {\n        y;\n}\n    z;\n}\n";
    // The inner bar stands in column 2, but the line of the misplaced brace is one character long.
    // The line of z then has only the function's bar, with column 2 blank again.
    EXPECT_EQ(body_of(run_on_source({"/S", "/SIDE", "/A"}, source).out),
              lines({"", "f()", "{", "| +-if (x) {", "| |     y;", "}", "|   z;", "}"}));
}

}  // namespace
}  // namespace tarvelon::test
