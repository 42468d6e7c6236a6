/*
 * Checks how the choices of the Format Style screen travel between a short text and the screen.
 * load_format_choices turns settings.format_text into format_choices and settings.indent_size,
 * store_format_choices writes them back as text, and show_format_screen draws them on the console.
 * These globals are shared, so fresh_format runs before each test and again before each case of
 * the tables, ahead of setting the inputs. A group's choice is a field number, for example 58 to
 * 60 for brace, and the drawing test uses the same numbers to find where a star belongs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "menu/dialog.h"
#include "options/parser.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "options/settings.h"
#include "options/file_list.h"
#include "platform/platform.h"

namespace tarvelon::test {
namespace {

using menu::format_choices;
using options::settings;

// The Format Style screen as its designer drew it, before the marks.
const char* const kPictures[20] = {
    "Select your options, and hit ESC to finish: < >",
    "──────────────────────────────────────────────┬────────────────────────────────",
    "if (cond)      if (cond) {      if (cond) {   │ else            else dothat();",
    "{                 dothis();        dothis();  │     dothat();",
    "  dothis();    }                } else {      ├────────────────────────────────",
    "}              else ...            dothat();  │ func ( );    func( );/*spaces*/",
    "──────────────────────────────────────────────┴────────────────────────────────",
    "{   decs here;   { decs here;    {              {              {",
    "                                    decs here;    decs here;   decs here;",
    "    code(here);      code(here);",
    "                                    code(here);      code(here);   code(here);",
    "───────────────────────────────────────────────────────────────────────────────",
    "switch (ch) {        switch (ch) {       switch(ch) {       switch(ch) {",
    "  case 'A': code;        case 'A': code;     case 'A':      case 'A': code;",
    "     /* TAB─^aligned */  case 'B': code;         code;      case 'B': code;",
    "──────────────────────────────────────────┬────────────────────────────────────",
    "Copy Blank Lines from input file:    [ ]  │ code();           code();",
    "Remove leading blanks from comments: [ ]  │                   while (cond) {",
    "                                          │ while (cond) {        ....",
    "Indentation Size: __                      │     ....          /* Blank lines */",
};

// Puts back the state that one case could leave to the next. The indent becomes 4, which the cases
// without a digit depend on. Callers set their own input afterwards, so that the reset cannot undo
// it.
void fresh_format() {
    platform::console_use_memory_only(true);
    options::set_defaults();
    menu::set_up_field_table();
    menu::dialog_mode = menu::kModeNormal;
    format_choices = menu::FormatChoices{};
}

class FormatScreen : public ::testing::Test {
protected:
    void SetUp() override { fresh_format(); }
    void TearDown() override { leave_dialog_state(); }
};

// A copy of the choices that can be compared and printed. The first six members hold field
// numbers, the last two 0 or 1. The tables fill it by position, so a new order here would change
// their meaning.
struct Choices {
    int brace, declaration, case_label, call_spacing, else_choice, blank_line, remove, copy;
};

Choices current() {
    const menu::FormatChoices& c = format_choices;
    // The check boxes are reduced to 0 or 1, so that another nonzero value still equals the true
    // in the tables.
    return {c.brace, c.declaration, c.case_label, c.call_spacing, c.else_choice, c.blank_line,
            c.remove_blanks != 0, c.copy_blanks != 0};
}

bool operator==(const Choices& a, const Choices& b) {
    return a.brace == b.brace && a.declaration == b.declaration && a.case_label == b.case_label &&
           a.call_spacing == b.call_spacing && a.else_choice == b.else_choice &&
           a.blank_line == b.blank_line && a.remove == b.remove && a.copy == b.copy;
}

// GoogleTest uses this to print both sides of a failed EXPECT_EQ; without it a failure would show
// only raw bytes.
std::ostream& operator<<(std::ostream& out, const Choices& c) {
    return out << c.brace << " " << c.declaration << " " << c.case_label << " " << c.call_spacing << " "
               << c.else_choice << " " << c.blank_line << " " << c.remove << " " << c.copy;
}

// Three letters carry the choices, and a digit after them the indent; a fourth character that is
// no digit leaves the 4, as in "da`x". With "d" alone the missing letters give 61 and 66. A first
// letter '4' (0x34) loads the choices that the store test writes as 't' (0x74): the low five bits,
// 0x14, are the same.
TEST_F(FormatScreen, LoadFromTheFormatText) {
    struct Case {
        std::string text;
        Choices expected;
        int indent;   // 4 before loading
    };
    // The third letter can be followed through the cases. 'b' is 0x62, and its bit 1 goes with
    // remove. 'o' is 0x6F: bits 0 and 1 go with copy and remove, and bits 2 and 3 make 3, which
    // gives 66 + 3 = 69. 'x' is 0x78, where the same two bits make 2, hence 68.
    const Case cases[] = {
        {"da`", {58, 61, 66, 71, 73, 75, false, false}, 4},
        {"sio3", {60, 63, 69, 70, 72, 74, true, true}, 3},
        {"4Ax", {60, 61, 68, 71, 73, 75, false, false}, 4},
        {"`e`4", {58, 62, 66, 71, 73, 74, false, false}, 4},
        {"hub7", {59, 65, 66, 71, 73, 74, true, false}, 7},
        {"d", {58, 61, 66, 71, 73, 75, false, false}, 4},
        {"", {58, 61, 66, 71, 73, 74, false, false}, 4},
        {"da`0", {58, 61, 66, 71, 73, 75, false, false}, 0},
        {"da`x", {58, 61, 66, 71, 73, 75, false, false}, 4},
    };
    for (const Case& c : cases) {
        fresh_format();
        settings.format_text = c.text;
        menu::load_format_choices();
        EXPECT_EQ(current(), c.expected) << c.text;
        EXPECT_EQ(settings.indent_size, c.indent) << c.text;
    }
}

// An indent of 4 adds no digit, while 2 gives "tah2" and 0 gives "da`0", so zero does not count as
// absent. Above 9 the setting itself is cut too: 12 becomes 9, in step with the stored digit.
TEST_F(FormatScreen, StoreIntoTheFormatText) {
    struct Case {
        Choices choices;
        int indent;
        std::string expected;
        int indent_after;
    };
    const Case cases[] = {
        {{58, 61, 66, 71, 73, 75, false, false}, 4, "da`", 4},
        {{60, 63, 69, 70, 72, 74, true, true}, 3, "sio3", 3},
        {{60, 61, 68, 71, 73, 75, false, false}, 4, "tah", 4},
        {{60, 61, 68, 71, 73, 75, false, false}, 2, "tah2", 2},
        {{58, 61, 66, 71, 73, 75, false, false}, 0, "da`0", 0},
        {{59, 65, 67, 71, 73, 74, false, true}, 4, "hue", 4},
        // Two digits cannot be carried by the one digit of the text.
        {{58, 61, 66, 71, 73, 75, false, false}, 12, "da`9", 9},
        {{58, 61, 66, 71, 73, 75, false, false}, 99, "da`9", 9},
    };
    for (const Case& c : cases) {
        fresh_format();
        // Filled by position, so the order has to follow the members of FormatChoices; two ints
        // swapped here would still compile.
        format_choices = {c.choices.brace,        c.choices.declaration, c.choices.case_label,
                          c.choices.call_spacing, c.choices.else_choice, c.choices.blank_line,
                          c.choices.remove,       c.choices.copy};
        settings.indent_size = c.indent;
        menu::store_format_choices();
        EXPECT_EQ(settings.format_text, c.expected) << c.expected;
        EXPECT_EQ(settings.indent_size, c.indent_after) << c.expected;
    }
}

// Loading accepts several spellings of the same choices, storing writes one: "4Ax" comes back as
// "tah", and "`e`4" loses its digit because 4 is the size that goes unwritten.
TEST_F(FormatScreen, LoadThenStoreIsCanonical) {
    const std::pair<const char*, const char*> cases[] = {
        {"da`", "da`"}, {"4Ax", "tah"}, {"sio3", "sio3"}, {"`e`4", "`e`"}, {"dA`", "da`"},
    };
    for (const auto& [text, stored] : cases) {
        fresh_format();
        settings.format_text = text;
        menu::load_format_choices();
        menu::store_format_choices();
        EXPECT_EQ(settings.format_text, stored) << text;
    }
}

// Makes one element of each character, so that an index is a screen column. The lead byte gives
// the length; sequences of four bytes are not handled, and the pictures have none. '─' is E2 94
// 80: 2, then 2 * 64 + 0x14 = 0x94, then 0x94 * 64 + 0 = 0x2500.
std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : (c & 0x0F);
        for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += v;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// The console cells hold lines as code page 437 bytes, the pictures as Unicode. The default passes
// a byte on unchanged, which is right for ASCII; a new kind of line character in a picture needs
// its own case here.
char32_t shown(unsigned char c) {
    switch (c) {
        case 0xC4: return U'─';
        case 0xB3: return U'│';
        case 0xC2: return U'┬';
        case 0xC1: return U'┴';
        case 0xC3: return U'├';
        default: return c;
    }
}

// The fields of the screen: where the cursor stands on them.
struct Place {
    // Columns and rows count from 1, and the column is the middle of a mark of three characters.
    int field, column, row;
};
const Place kChoicePlaces[] = {
    {58, 8, 6},   {59, 25, 6},  {60, 32, 6},  {61, 13, 11}, {62, 29, 11}, {63, 44, 8},
    {64, 58, 8},  {65, 73, 8},  {66, 17, 13}, {67, 38, 13}, {68, 55, 13}, {69, 75, 13},
    {70, 55, 6},  {71, 67, 6},  {72, 50, 4},  {73, 67, 4},  {74, 56, 17}, {75, 74, 17},
};

TEST_F(FormatScreen, DrawnWithItsMarks) {
    settings.format_text = "sio3";
    menu::load_format_choices();
    menu::show_format_screen();
    std::vector<std::u32string> rows;
    for (const char* line : kPictures) rows.push_back(decode(line));
    // The five rows below the pictures must be blank, and padding to 80 columns makes stray
    // characters at the end of a row fail as well.
    rows.resize(25);
    for (std::u32string& row : rows) row.resize(80, U' ');
    const std::vector<int> chosen = {60, 63, 69, 70, 72, 74};
    for (const Place& p : kChoicePlaces) {
        std::u32string& row = rows[static_cast<std::size_t>(p.row - 1)];
        bool on = std::find(chosen.begin(), chosen.end(), p.field) != chosen.end();
        // The mark begins one column before its middle and the index counts from 0, hence minus 2:
        // column 8 fills indexes 6 to 8, which are columns 7 to 9. Choices that are off get an
        // empty mark, so a second star in a group would fail.
        row.replace(static_cast<std::size_t>(p.column - 2), 3, on ? U"(*)" : U"( )");
    }
    rows[16][38] = U'*';   // copy blank lines
    rows[17][38] = U'*';   // remove leading blanks
    // The two underscores in columns 19 and 20 give way to the size, set to the right behind a
    // blank.
    rows[19].replace(18, 2, U" 3");
    for (int r = 1; r <= 25; ++r) {
        std::u32string got;
        for (int c = 1; c <= 80; ++c) got += shown(platform::console_cell(r, c).ch);
        EXPECT_TRUE(got == rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
    }
    struct Colour {
        int row, column, text;
    };
    // 7 is plain text, 4 a line character, even the one within the words at (15, 12), and 3 a mark
    // or an entry. (6, 7) and (6, 8) belong to the mark of field 58, where the picture is blank,
    // and (20, 19) is the blank before the indent's 3.
    const Colour colours[] = {
        {1, 1, 7}, {1, 45, 3}, {1, 47, 3}, {2, 1, 4}, {2, 47, 4}, {3, 47, 4}, {6, 54, 3},
        {6, 56, 3}, {6, 50, 7}, {6, 7, 3}, {6, 8, 3}, {15, 12, 4}, {17, 38, 3}, {20, 19, 3},
    };
    for (const Colour& c : colours) {
        EXPECT_EQ(platform::console_cell(c.row, c.column).text, c.text) << c.row << "," << c.column;
        EXPECT_EQ(platform::console_cell(c.row, c.column).back, 0) << c.row << "," << c.column;
    }
}

}  // namespace
}  // namespace tarvelon::test
