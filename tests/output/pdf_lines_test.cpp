// The program's line characters as strokes: the arms of each code page 437
// line character, and a box's edges joined into one stroke a side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/pdf/lines.h"

namespace tarvelon::output::pdf {
namespace {

// Arms as four digits, up, down, left, right: 0 none, 1 single, 2 double.
std::string arms_of(unsigned char byte) {
    CellArms a;
    if (!line_arms(byte, a)) return "none";
    return std::string{static_cast<char>('0' + a.up), static_cast<char>('0' + a.down),
                       static_cast<char>('0' + a.left), static_cast<char>('0' + a.right)};
}

TEST(PdfLines, TheArmsOfTheLineCharacters) {
    const std::pair<unsigned char, const char*> cases[] = {
        {0xB3, "1100"},  // vertical
        {0xC4, "0011"},  // horizontal
        {0xDA, "0101"},  // single top left
        {0xBF, "0110"},  // single top right
        {0xC0, "1001"},  // single bottom left
        {0xD9, "1010"},  // single bottom right
        {0xC3, "1101"},  // junction of the tree
        {0xBA, "2200"},  // double vertical
        {0xCD, "0022"},  // double horizontal
        {0xC9, "0202"},  // double top left
        {0xBB, "0220"},  // double top right
        {0xC8, "2002"},  // double bottom left
        {0xBC, "2020"},  // double bottom right
        {0xCE, "2222"},  // double cross
        {0xD8, "1122"},  // single vertical across a double horizontal
        {0xB5, "1120"},
        {0xB2, "none"},  // a shade is filled, not stroked
        {'+', "none"},
        {0xDB, "none"},
    };
    for (auto [byte, arms] : cases) EXPECT_EQ(arms_of(byte), arms) << int(byte);
}

TEST(PdfLines, BlocksAndShadesFillTheirPartOfTheCell) {
    CellFill f;
    ASSERT_TRUE(block_fill(0xDC, f));  // lower half
    EXPECT_EQ(f.top, 0.5);
    EXPECT_EQ(f.bottom, 1);
    ASSERT_TRUE(block_fill(0xB0, f));  // light shade
    EXPECT_EQ(f.darkness, 0.25);
    EXPECT_FALSE(block_fill(0xB3, f));
}

// The strokes of a box drawn cell by cell, as a printout's rows give them.
std::vector<Stroke> strokes_of(const std::vector<std::string>& rows) {
    PageStrokes page;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            CellArms arms;
            if (line_arms(static_cast<unsigned char>(rows[r][c]), arms)) {
                add_cell_strokes(static_cast<int>(c), static_cast<int>(r), arms, page);
            }
        }
    }
    return page.strokes;
}

TEST(PdfLines, ABoxIsOneStrokeASide) {
    // Cells 0 to 4 across, rows 0 to 2 down; the half-cell grid has the
    // middles of column c and row r at 2c + 1 and 2r + 1.
    std::vector<Stroke> s = strokes_of({"\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"});
    ASSERT_EQ(s.size(), 4u);
    auto find = [&](bool vertical, int fixed) {
        for (const Stroke& t : s) {
            if (t.vertical == vertical && t.fixed == fixed) return t;
        }
        return Stroke{};
    };
    Stroke top = find(false, 1);
    EXPECT_EQ(top.from, 1);
    EXPECT_EQ(top.to, 9);
    EXPECT_EQ(top.from_end, StrokeEnd::SingleJoin);
    EXPECT_EQ(top.to_end, StrokeEnd::SingleJoin);
    Stroke bottom = find(false, 5);
    EXPECT_EQ(bottom.from, 1);
    EXPECT_EQ(bottom.to, 9);
    Stroke left = find(true, 1);
    EXPECT_EQ(left.from, 1);
    EXPECT_EQ(left.to, 5);
    Stroke right = find(true, 9);
    EXPECT_EQ(right.from, 1);
    EXPECT_EQ(right.to, 5);
}

TEST(PdfLines, DoubleCornersMeetAsDoubleJoins) {
    std::vector<Stroke> s = strokes_of({"\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"});
    ASSERT_EQ(s.size(), 4u);
    for (const Stroke& t : s) {
        EXPECT_EQ(t.weight, kDoubleLine);
        EXPECT_EQ(t.from_end, StrokeEnd::DoubleJoin);
        EXPECT_EQ(t.to_end, StrokeEnd::DoubleJoin);
    }
}

TEST(PdfLines, ASingleLineStopsAtTheDoubleLineItMeets) {
    // A single vertical across a double horizontal: its two halves stop at
    // the double line's two lines, and the double line runs on.
    std::vector<Stroke> s = strokes_of({" \xB3 ", "\xCD\xD8\xCD", " \xB3 "});
    int singles = 0;
    for (const Stroke& t : s) {
        if (t.weight == kDoubleLine) {
            EXPECT_EQ(t.from, 0);
            EXPECT_EQ(t.to, 6);
        } else {
            ++singles;
            EXPECT_TRUE(t.from_end == StrokeEnd::NearLine || t.to_end == StrokeEnd::NearLine);
        }
    }
    EXPECT_EQ(singles, 2);
}

// The corners of a page drawn cell by cell, each as "vertical end, horizontal
// end" of the strokes that meet there: 'f' or 't' for the stroke's from or
// to end, and the stroke's fixed coordinate.
std::vector<std::string> corners_of(const std::vector<std::string>& rows) {
    PageStrokes page;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            CellArms arms;
            if (line_arms(static_cast<unsigned char>(rows[r][c]), arms)) {
                add_cell_strokes(static_cast<int>(c), static_cast<int>(r), arms, page);
            }
        }
    }
    std::vector<std::string> out;
    for (const Corner& k : page.corners) {
        const Stroke& a = page.strokes[static_cast<std::size_t>(k.first)];
        const Stroke& b = page.strokes[static_cast<std::size_t>(k.second)];
        EXPECT_TRUE(a.vertical);
        EXPECT_FALSE(b.vertical);
        out.push_back(std::string(k.first_to ? "t" : "f") + std::to_string(a.fixed) + " " +
                      (k.second_to ? "t" : "f") + std::to_string(b.fixed));
    }
    return out;
}

TEST(PdfLines, TheCornersWhereTwoStrokesTurn) {
    // A box's four corners, row by row: the top left one is where the left
    // edge (x 1) and the top edge (y 1) begin; the bottom right one where
    // the right edge (x 9) and the bottom edge (y 5) end.
    const std::vector<std::string> box = {"f1 f1", "f9 t1", "t1 f5", "t9 t5"};
    EXPECT_EQ(corners_of({"\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"}), box);
    EXPECT_EQ(corners_of({"\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"}),
              (std::vector<std::string>{"f1 f1", "f5 t1", "t1 f5", "t5 t5"}));
    // A junction has three arms; a single line turning into a double one
    // is drawn in two paints: neither is a corner.
    EXPECT_TRUE(corners_of({"\xC3\xC4", "\xB3 "}).empty());
    EXPECT_TRUE(corners_of({"\xD5\xCD", "\xB3 "}).empty());
}

TEST(PdfLines, LinesInterruptedByTextAreApart) {
    std::vector<Stroke> s = strokes_of({"\xC4\xC4 \xC4\xC4"});
    EXPECT_EQ(s.size(), 2u);
    PageStrokes page;
    CellArms a;
    line_arms(0xC4, a);
    add_cell_strokes(0, 0, a, page);
    clear_strokes(page);
    EXPECT_TRUE(page.strokes.empty());
    add_cell_strokes(1, 0, a, page);
    EXPECT_EQ(page.strokes.size(), 1u);
    EXPECT_EQ(page.strokes[0].from, 2);
}

}  // namespace
}  // namespace tarvelon::output::pdf
