/*
 * Checks the menu's drawing helpers cell by cell: frames, marked lines, blanks, buttons, labels
 * and cursor moves. A test draws at a known place, then reads characters, text colours and
 * backgrounds back as strings, with one character or colour digit to a cell. The helpers work
 * through the console's cursor and current colours, so several tests also check what is left
 * behind for the next write.
 */
#include "menu/screen.h"

#include "menu_console.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::menu;

// Line characters of code page 437; a frame is compared as these single bytes, not as UTF-8.
constexpr char H = '\xC4';
constexpr char V = '\xB3';

class ScreenTest : public MenuTest {};

struct FrameCase {
    const char* name;
    int left, top, right, bottom;
    const char* title;
    std::string top_row;      // from `left` to `right`
    std::string bottom_row;
};

// Builds the expected top edge. The line cells on either side of the title are given as plain
// numbers, so the centring in draw_frame is checked and not repeated.
std::string top_row(int before, const std::string& title, int after) {
    std::string s = "\xDA";
    s.append(static_cast<std::size_t>(before), H).append(title).append(static_cast<std::size_t>(after), H);
    return s.append("\xBF");
}

std::string bottom_row(int inside) {
    std::string s = "\xC0";
    return s.append(static_cast<std::size_t>(inside), H).append("\xD9");
}

// The title is centred between the corners. From 1 to 33 there are 31 cells, and a title of 8
// leaves 23: 11 on the left, 12 on the right. "abcd" between 10 and 15 leaves none.
const FrameCase frames[] = {
    {"commands", 1, 1, 33, 10, "Commands", top_row(11, "Commands", 12), bottom_row(31)},
    {"empty title", 48, 8, 54, 10, "", top_row(5, "", 0), bottom_row(5)},
    {"even room either side", 57, 1, 79, 21, "Files", top_row(8, "Files", 8), bottom_row(21)},
    {"odd room gives the right one more", 35, 7, 55, 12, "Format options", top_row(2, "Format options", 3),
     bottom_row(19)},
    {"title filling the top", 10, 3, 15, 5, "abcd", top_row(0, "abcd", 0), bottom_row(4)},
};

TEST_F(ScreenTest, FramesCellByCell) {
    for (const FrameCase& f : frames) {
        SCOPED_TRACE(f.name);
        // An earlier frame could cover the cells just outside this one, which are expected to be
        // blank at the end of the loop.
        reset();
        // The inside must survive: a frame never clears it.
        for (int row = f.top; row <= f.bottom; ++row) {
            platform::console_set_cursor(row, f.left);
            platform::console_write(repeat('x', f.right - f.left + 1));
        }
        draw_frame(f.left, f.top, f.right, f.bottom, f.title);
        int width = f.right - f.left + 1;
        EXPECT_EQ(chars(f.top, f.left, width), f.top_row);
        EXPECT_EQ(chars(f.bottom, f.left, width), f.bottom_row);
        EXPECT_EQ(colours(f.top, f.left, width), repeat('4', width));
        EXPECT_EQ(colours(f.bottom, f.left, width), repeat('4', width));
        for (int row = f.top + 1; row < f.bottom; ++row) {
            std::string inside = repeat('x', width - 2);
            EXPECT_EQ(chars(row, f.left, width), std::string(1, V).append(inside).append(1, V));
            EXPECT_EQ(colours(row, f.left, width), std::string("4").append(repeat('7', width - 2)).append("4"));
        }
        EXPECT_EQ(chars(f.top, f.right + 1, 1), " ");
        EXPECT_EQ(chars(f.bottom + 1, f.left, 1), " ");
    }
}

// With top equal to bottom there are no corners and the title is dropped: columns 10 to 20 hold
// eleven line characters.
TEST_F(ScreenTest, FrameOfOneRowIsALineWithoutTitle) {
    draw_frame(10, 5, 20, 5, "lost");
    EXPECT_EQ(chars(5, 9, 13), std::string(" ").append(repeat(H, 11)).append(" "));
    EXPECT_EQ(colours(5, 10, 11), repeat('4', 11));
}

TEST_F(ScreenTest, FrameOfOneColumnIsAVerticalLine) {
    draw_frame(3, 2, 3, 4, "");
    for (int row = 1; row <= 5; ++row) {
        std::string expected = row >= 2 && row <= 4 ? std::string(1, V) : " ";
        EXPECT_EQ(chars(row, 3, 1), expected) << row;
    }
    EXPECT_EQ(colours(3, 3, 1), "4");
}

// Frames are drawn in colour 4, so draw_frame has to put 7 back or the next text would come out in
// 4.
TEST_F(ScreenTest, FrameLeavesTheRestingColour) {
    draw_frame(1, 1, 33, 10, "Commands");
    platform::console_set_cursor(12, 1);
    platform::console_write("ab");
    EXPECT_EQ(colours(12, 1, 2), "77");
}

// text_colours holds one digit for each character of text, so the two must be equally long.
struct MarkedCase {
    const char* name;
    int colour_before;
    std::string text;
    std::string text_colours;
};

// A group is (, [ or < with a blank after it, and takes colour 3 for three cells: in "<  >" the >
// is 7 again. After a group or a line character the colour is 7 and not the earlier one, as "a(
// )b" shows with 5 before and 7 behind. "a\xC4" and "b" are separate literals because b is a hex
// digit and would join the escape.
const MarkedCase marked[] = {
    {"frame line", 7, "\xB3 ASCII codes ( )    Use italics:[ ]", "4" "7777777777777" "333" "7777777777777777" "333"},
    {"bracket without blank is plain", 5, "if (cond)", "555555555"},
    {"graphics return to grey", 5, "a\xC4" "b", "547"},
    {"group is three characters", 7, "<  >[ x]", "3337" "3337"},
    {"128 is not graphics", 2, "\x80" "z", "22"},
    {"group returns to grey", 5, "a( )b", "53337"},
};

TEST_F(ScreenTest, MarkedLineColours) {
    for (const MarkedCase& m : marked) {
        SCOPED_TRACE(m.name);
        reset();
        platform::console_set_cursor(14, 1);
        platform::console_set_text_colour(m.colour_before);
        write_marked_line(m.text);
        int n = static_cast<int>(m.text.size());
        EXPECT_EQ(chars(14, 1, n), m.text);
        EXPECT_EQ(colours(14, 1, n), m.text_colours);
        expect_cursor(15, 1);
    }
}

// The second line begins at column 1 and not at 10, since write_marked_line ends at the start of
// the next row.
TEST_F(ScreenTest, MarkedLinesFillConsecutiveRows) {
    platform::console_set_cursor(3, 10);
    write_marked_line("one");
    write_marked_line("two");
    EXPECT_EQ(chars(3, 10, 3), "one");
    EXPECT_EQ(chars(4, 1, 3), "two");
}

TEST_F(ScreenTest, Blanks) {
    const struct {
        int count;
        std::string expected;
        int cursor_column;
    } cases[] = {{-3, "xxxxx", 1}, {0, "xxxxx", 1}, {3, "   xx", 4}};
    // A negative count has to act like 0, writing nothing and leaving the cursor where it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        platform::console_set_cursor(2, 1);
        platform::console_write("xxxxx");
        platform::console_set_cursor(2, 1);
        write_blanks(c.count);
        EXPECT_EQ(chars(2, 1, 5), c.expected);
        expect_cursor(2, c.cursor_column);
    }
}

TEST_F(ScreenTest, ButtonIsBlackOnGreyAndPlainTextAfterIsGreyOnBlack) {
    draw_button(20, 2, "F1=Help");
    // draw_button leaves the cursor right behind its text, with the colours already back at 7 on
    // 0.
    platform::console_write("ab");
    EXPECT_EQ(chars(2, 20, 9), "F1=Helpab");
    EXPECT_EQ(colours(2, 20, 9), "000000077");
    EXPECT_EQ(backgrounds(2, 20, 9), "777777700");
}

// The slot decides both place and mark. Slots 1, 5, 6 and 8 stand in column 3 at row slot + 1, so
// 6 is in row 7; 11 and 13 stand further right at row slot - 7. Slots 1 and 5 have round marks,
// the others square ones. The blank after the mark shares its colour 3.
TEST_F(ScreenTest, CommandLabelsBySlot) {
    const struct {
        int slot;
        int row, column;
        const char* marker;
    } cases[] = {
        {1, 2, 3, "( ) "}, {5, 6, 3, "( ) "}, {6, 7, 3, "[ ] "},
        {8, 9, 3, "[ ] "}, {13, 6, 17, "[ ] "}, {11, 4, 15, "[ ] "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        reset();
        draw_command_label(c.slot, "Lab");
        EXPECT_EQ(chars(c.row, c.column, 7), std::string(c.marker) + "Lab");
        EXPECT_EQ(colours(c.row, c.column, 7), "3333777");
    }
}

TEST_F(ScreenTest, OutputLabel) {
    draw_output_label(2, "File");
    EXPECT_EQ(chars(3, 37, 8), "( ) File");
    EXPECT_EQ(colours(3, 37, 8), "33337777");
}

TEST_F(ScreenTest, MoveToField) {
    // Field 10 stands at column 30, row 7 of field_table; expect_cursor takes the row first.
    move_to_field(10);
    expect_cursor(7, 30);
    move_to_field(56);
    expect_cursor(19, 59);
}

TEST_F(ScreenTest, TextWrapsAtColumn80AndNeverPassesTheLastCell) {
    platform::console_set_cursor(3, 79);
    platform::console_write("abc");
    EXPECT_EQ(chars(3, 79, 2), "ab");
    EXPECT_EQ(chars(4, 1, 1), "c");
    // Behind the last cell the text is dropped: z neither reaches the first cell nor scrolls the y
    // away.
    platform::console_set_cursor(25, 80);
    platform::console_write("yz");
    EXPECT_EQ(chars(25, 80, 1), "y");
    EXPECT_EQ(chars(1, 1, 1), " ");
    // A newline leads to column 1 of the next row, not back to the starting column 4.
    platform::console_set_cursor(5, 4);
    platform::console_write("a\nb");
    EXPECT_EQ(chars(6, 1, 1), "b");
}

}  // namespace
}  // namespace tarvelon::test
