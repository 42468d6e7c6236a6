/*
 * Checks what the reformatter makes of a format text and a line width. The fixture's start() takes
 * a source, a format text and a width and sets up the shared rf; the tests then read rf.style,
 * options::settings and the scan character classes, all of which are global state. The last test
 * dirties that state with tokens and flags and calls decode_format_style directly, so the decoding
 * alone has to bring back the starting values.
 */
#include <gtest/gtest.h>

#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

class FormatStyleDecode : public ReformatFixture {};

// The rows are filled by position and nearly all members are int, so a member added in the middle
// shifts the later values without a compile error.
struct StyleCase {
    std::string text;
    int indent;
    int call_paren_space;
    int else_body_own_line;
    int no_blank_line_insertion;
    int brace_style;
    int decl_layout;
    int copy_blank_lines;
    int strip_comment_blanks;
    int case_label_mode;
};

TEST_F(FormatStyleDecode, Fields) {
    // The step digit is accepted at either end: "9da`" and "da`9" both give 9. The declaration
    // layout comes out as an upper-case letter, and as 0 when the text ends before it.
    const StyleCase cases[] = {
        {"da`", 4, 0, 0, 1, 0, 'A', 0, 0, 2},
        {"`e`4", 4, 0, 0, 0, 0, 'E', 0, 0, 2},
        {"4`e`", 4, 0, 0, 0, 0, 'E', 0, 0, 2},
        {"4Ax", 4, 1, 0, 0, 0, 'X', 0, 0, 2},
        {"9da`", 9, 0, 0, 1, 0, 'A', 0, 0, 2},
        {"da`9", 9, 0, 0, 1, 0, 'A', 0, 0, 2},
        {"", 4, 0, 0, 0, 0, 0, 0, 0, 2},
        {"b", 4, 0, 1, 0, 0, 0, 0, 0, 2},
        {"hi`", 4, 0, 0, 0, 1, 'I', 0, 0, 2},
        {"po`", 4, 0, 0, 0, 2, 'O', 0, 0, 2},
        {"xU`", 4, 0, 0, 0, 2, 'U', 0, 0, 2},
        {"@AA", 4, 0, 0, 0, 0, 'A', 1, 0, 2},
        {"`ab", 4, 0, 0, 0, 0, 'A', 0, 1, 2},
        {"`ad", 4, 0, 0, 0, 0, 'A', 0, 0, 0},
        {"`ah", 4, 0, 0, 0, 0, 'A', 0, 0, 3},
        {"`al", 4, 0, 0, 0, 0, 'A', 0, 0, 1},
        {"`a\x7F", 4, 0, 0, 0, 0, 'A', 1, 1, 1},
        {"0da`", 0, 0, 0, 1, 0, 'A', 0, 0, 2},
        {"gA`2", 2, 1, 1, 1, 0, 'A', 0, 0, 2},
    };
    for (const StyleCase& c : cases) {
        start("", c.text);
        const FormatStyle& s = rf.style;
        EXPECT_EQ(s.indent_size, c.indent) << c.text;
        EXPECT_EQ(options::settings.indent_size, c.indent) << c.text;
        EXPECT_EQ(s.call_paren_space, c.call_paren_space) << c.text;
        EXPECT_EQ(s.else_body_own_line, c.else_body_own_line) << c.text;
        EXPECT_EQ(s.no_blank_line_insertion, c.no_blank_line_insertion) << c.text;
        EXPECT_EQ(s.brace_style, c.brace_style) << c.text;
        EXPECT_EQ(s.decl_layout, c.decl_layout) << c.text;
        EXPECT_EQ(s.copy_blank_lines, c.copy_blank_lines) << c.text;
        EXPECT_EQ(s.strip_comment_blanks, c.strip_comment_blanks) << c.text;
        EXPECT_EQ(s.case_label_mode, c.case_label_mode) << c.text;
    }
}

TEST_F(FormatStyleDecode, LineWidthClamp) {
    // Pairs of requested and resulting width. 10 and 120 are both still accepted; a width outside
    // them becomes 80, not the nearer bound.
    const int cases[][2] = {{150, 80}, {5, 80}, {9, 80}, {10, 10}, {120, 120}, {121, 80}, {79, 79}};
    for (const auto& c : cases) {
        start("", "da`", c[0]);
        EXPECT_EQ(options::settings.line_width, c[1]) << c[0];
    }
}

TEST_F(FormatStyleDecode, CharacterClassesChangeForTheRun) {
    // The classes are global, so they are reset first; otherwise an earlier start() could decide
    // the two assertions below.
    scan::reset_classes();
    ASSERT_FALSE(scan::is_letter('_'));
    ASSERT_TRUE(scan::is_space('\n'));
    start("");
    EXPECT_TRUE(scan::is_letter('_'));
    EXPECT_FALSE(scan::is_space('\n'));
    EXPECT_TRUE(scan::is_space(' '));
}

TEST_F(FormatStyleDecode, ZeroIndentationNeverDivides) {
    start("", "0da`");
    EXPECT_EQ(round_down_to_step(17), 17);
    start("", "da`");
    EXPECT_EQ(round_down_to_step(17), 16);
}

TEST_F(FormatStyleDecode, EveryPartStartsAfresh) {
    start("x; y", "da`");
    next(0, true);
    next(0);
    rf.layout.after_condition = true;
    rf.layout.typedef_pending = false;
    rf.out.blank_before = 3;
    rf.tok.keyword_class = KW_ELSE;
    read_token(0);     // left unwritten
    decode_format_style("da`");
    EXPECT_EQ(rf.layout.line_state, kLineStart);
    // The last token read was not put, so the flag is true here through the reset.
    EXPECT_TRUE(rf.tok.written);
    EXPECT_EQ(rf.tok.keyword_class, KW_NONE);
    EXPECT_FALSE(rf.layout.after_condition);
    EXPECT_TRUE(rf.layout.typedef_pending);
    EXPECT_TRUE(rf.layout.function_needs_separation);
    EXPECT_FALSE(rf.layout.last_was_prototype);
    EXPECT_EQ(rf.out.blank_before, 0);
    EXPECT_EQ(output_column(), 0);
    EXPECT_TRUE(rf.out.prev_line_plain);
    EXPECT_EQ(stored_char_count(), 0);
}

}  // namespace
}  // namespace tarvelon::test
