/*
 * Checks the dialog's table of fields and the ways the cursor travels over it: arrow and Tab keys,
 * scored moves and hot keys. The table-driven tests set dialog_mode or current_field, call one
 * function and look at current_field again; the key tests also check the console cursor.
 * field_table, current_field and the settings are globals changed in place, and set_up_field_table
 * brings back hidden columns and the start field. A column of -1 takes a field out of moves and
 * hot keys until it gets a real column.
 */
#include "menu/fields.h"

#include "menu_console.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::menu;
using options::settings;

class FieldsTest : public MenuTest {};

// Expected values for one entry of field_table, with field as its index there. Columns and rows
// count from 1, apart from the column -1 of a hidden entry.
struct EntryCase {
    int field;
    int kind, width, hot_key, column, row;
};

const EntryCase entries[] = {
    {0, kCheckBox, 0, 'F', 4, 2},   {7, kCheckBox, 3, 'N', 4, 9},   {9, kCheckBox, 0, 'C', -1, 5},
    {10, kNumber, 3, 'L', 30, 7},   {12, kChoice, 0, 'F', 38, 3},   {19, kChoice, 0, 'D', 16, 16},
    {23, kCodeList, 20, 'I', 15, 20}, {30, kNumber, 1, 'T', 30, 12}, {36, kButton, 0, '#', 41, 18},
    {38, kText, 80, 'O', -1, 24},   {39, kText, 80, 'E', -1, 24},   {40, kText, 19, 0, 59, 3},
    {56, kText, 19, 0, 59, 19},     {57, kButton, 0, 'E', 46, 1},   {65, kChoice, 0, ' ', 73, 8},
    {69, kChoice, 0, ' ', 75, 13},  {75, kChoice, 0, ' ', 74, 17},  {77, kCheckBox, 0, 'C', 39, 17},
    {78, kNumber, 2, 'I', 19, 20},
};

TEST_F(FieldsTest, EntriesStandWhereTheScreenHasThem) {
    for (const EntryCase& e : entries) {
        SCOPED_TRACE(e.field);
        const DialogField& f = field_table[e.field];
        EXPECT_EQ(f.kind, e.kind);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.hot_key, e.hot_key);
        EXPECT_EQ(f.column, e.column);
        EXPECT_EQ(f.row, e.row);
    }
}

TEST_F(FieldsTest, EntriesAreLinkedToTheirSettings) {
    EXPECT_EQ(field_table[0].number, &settings.reformat);
    EXPECT_EQ(field_table[4].number, &settings.print_boxes);
    EXPECT_EQ(field_table[9].number, &settings.use_exclusions);
    // The entries of one choice group share a single int, so picking one replaces the pick of
    // another. The format groups below work the same way.
    for (int i = 11; i <= 14; ++i) EXPECT_EQ(field_table[i].number, &settings.output_choice) << i;
    for (int i = 15; i <= 19; ++i) EXPECT_EQ(field_table[i].number, &settings.printer_kind) << i;
    EXPECT_EQ(field_table[20].text, &settings.profile.init_codes);
    EXPECT_EQ(field_table[23].text, &settings.profile.comment_off_codes);
    EXPECT_EQ(field_table[30].number, &settings.printer_subtype);
    // Field 31 has neither a number nor a text behind it, so code that follows these pointers has
    // to test them first.
    EXPECT_EQ(field_table[31].number, nullptr);
    EXPECT_EQ(field_table[31].text, nullptr);
    EXPECT_EQ(field_table[38].text, &settings.operator_words);
    EXPECT_EQ(field_table[39].text, &settings.exclusion_list);
    for (int i = 58; i <= 60; ++i) EXPECT_EQ(field_table[i].number, &format_choices.brace) << i;
    for (int i = 61; i <= 65; ++i) EXPECT_EQ(field_table[i].number, &format_choices.declaration) << i;
    for (int i = 66; i <= 69; ++i) EXPECT_EQ(field_table[i].number, &format_choices.case_label) << i;
    EXPECT_EQ(field_table[71].number, &format_choices.call_spacing);
    EXPECT_EQ(field_table[72].number, &format_choices.else_choice);
    EXPECT_EQ(field_table[74].number, &format_choices.blank_line);
    EXPECT_EQ(field_table[76].number, &format_choices.remove_blanks);
    EXPECT_EQ(field_table[77].number, &format_choices.copy_blanks);
    EXPECT_EQ(field_table[78].number, &settings.indent_size);
}

// The entries show the names that KAV.BAT was read into.
TEST_F(FieldsTest, FileEntriesAreTheFirstSeventeenNames) {
    options::set_file_name(0, "OLD.C");
    // Fields 40 to 56 map to names 0 to 16, so name 20 lies past the shown ones and must turn up
    // in no entry.
    options::set_file_name(20, "FAR.C");
    set_up_field_table();
    for (int i = 40; i <= 56; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field_table[i].text, &options::file_list.names[static_cast<std::size_t>(i - 40)]);
        EXPECT_EQ(*field_table[i].text, i == 40 ? "OLD.C" : "");
    }
    // The entries point at the names and hold no copies, so a later change shows without setting
    // up the table again.
    options::set_file_name(1, "NEW.C");
    EXPECT_EQ(*field_table[41].text, "NEW.C");
}

TEST_F(FieldsTest, SettingUpAgainHidesTheWordListsAgain) {
    // Reveals a word list and leaves field 0, so that both resets can be seen.
    field_table[38].column = 3;
    current_field = 20;
    set_up_field_table();
    EXPECT_EQ(field_table[38].column, -1);
    EXPECT_EQ(current_field, 0);
}

// One key press: navigate(key) from field `from` in `mode` must end on field `to`. Where the two
// are equal, the cursor has to stay.
struct MoveCase {
    int mode;
    int from;
    int key;
    int to;
};

// From 57 (46, 1), Left scores 100 less the columns and eight times the rows. Field 60 (32, 6)
// gets 100 - 14 - 40 = 46 and field 63 (44, 8) gets 100 - 2 - 56 = 42. The main screen's 11 (38,
// 2) would get 100 - 8 - 8 = 84, so the format mode has to leave the main fields out of the
// search.
const MoveCase moves[] = {
    {kModeNormal, 0, kKeyDown, 1},
    {kModeNormal, 1, kKeyUp, 0},
    {kModeNormal, 0, kKeyUp, 0},          // nothing above the top row
    {kModeNormal, 14, kKeyDown, 31},
    {kModeNormal, 14, kKeyTab, 31},
    {kModeNormal, 31, kKeyUp, 14},
    {kModeNormal, 31, kKeyShiftTab, 14},
    {kModeNormal, 28, kKeyDown, 36},
    {kModeNormal, 26, kKeyDown, 24},
    {kModeNormal, 27, kKeyUp, 31},
    {kModeNormal, 5, kKeyRight, 10},
    {kModeNormal, 6, kKeyRight, 10},
    {kModeNormal, 10, kKeyRight, 31},
    {kModeNormal, 2, kKeyRight, 8},
    {kModeNormal, 8, kKeyLeft, 2},
    {kModeNormal, 7, kKeyDown, 15},
    {kModeNormal, 34, kKeyDown, 34},      // the word lists are still hidden
    {kModeNormal, 40, kKeyDown, 41},
    {kModeNormal, 56, kKeyDown, 33},
    {kModeFormatScreen, 60, kKeyRight, 72},
    {kModeFormatScreen, 72, kKeyLeft, 60},
    {kModeFormatScreen, 57, kKeyDown, 72},
    {kModeFormatScreen, 57, kKeyUp, 57},
    {kModeFormatScreen, 57, kKeyLeft, 60},  // the main screen's 11 would win
    {kModeFormatScreen, 76, kKeyUp, 77},
};

TEST_F(FieldsTest, NavigationKeys) {
    for (const MoveCase& m : moves) {
        SCOPED_TRACE(testing::Message() << "from " << m.from << " key " << m.key);
        dialog_mode = m.mode;
        current_field = m.from;
        navigate(m.key);
        EXPECT_EQ(current_field, m.to);
        // The cursor must be placed even when the key changes nothing: the case that stays on 34
        // follows one that ended on 15.
        expect_cursor(field_table[m.to].row, field_table[m.to].column);
    }
}

TEST_F(FieldsTest, WordListsOnceShownAreReachable) {
    // In the table above, Down from 34 stays put while 38 is hidden; the column alone makes it a
    // target.
    field_table[38].column = 3;
    current_field = 34;
    navigate(kKeyDown);
    EXPECT_EQ(current_field, 38);
}

TEST_F(FieldsTest, RowsWeighEightColumnsAcross) {
    // Field 35 (column 62, row 2) moving left: the file entry 40 (59, 3)
    // scores 100 - 3 - 8 = 89 and beats 11 (38, 2) on the same row with 76.
    current_field = 35;
    // The first argument is the direction, -1 for left; the second is false for moves across and
    // true for moves between rows.
    move_cursor(-1, false);
    EXPECT_EQ(current_field, 40);
    // From field 33 (59, 20) to the right nothing lies ahead at all.
    current_field = 33;
    move_cursor(+1, false);
    EXPECT_EQ(current_field, 33);
}

// At a score of zero the index decides. With field 3 current, field 1 takes the cursor and field 5
// does not, so a change to the comparison or the scan order in move_cursor would show here.
TEST_F(FieldsTest, AFieldAheadScoringZeroWinsOnlyFromBelowTheCurrentIndex) {
    const struct {
        int other;
        int to;
    } cases[] = {{1, 1}, {5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        set_up_field_table();
        // Only fields 0 to 56 are hidden. Field 59 (25, 6) keeps its place and would score 100 -
        // 15 - 1 = 84 from (10, 5), so the test also relies on the search leaving out the format
        // fields.
        for (int i = 0; i <= 56; ++i) field_table[i].column = -1;
        field_table[3].column = 10;
        field_table[3].row = 5;
        // One row down and 99 columns across: 100 - 99 - 1 = 0.
        field_table[c.other].column = 109;
        field_table[c.other].row = 6;
        current_field = 3;
        move_cursor(+1, true);
        EXPECT_EQ(current_field, c.to);
    }
}

// Keys typed one after another without resetting the field. visits[i] is the field expected after
// keys[i], so visits needs at least as many elements as keys.
struct HotKeyCase {
    int mode;
    int from;
    std::string keys;
    std::vector<int> visits;
};

// The search starts behind the current field and wraps: P goes 5, 6, 13, 14 and back to 5. Small
// letters count as capitals. '#' is the hot key of field 36, yet typing it leaves field 0 current,
// as a digit or a blank does.
const HotKeyCase hot_keys[] = {
    {kModeNormal, 0, "PPPPP", {5, 6, 13, 14, 5}},
    {kModeNormal, 0, "ppp", {5, 6, 13}},
    {kModeNormal, 0, "CCC", {18, 35, 18}},
    {kModeNormal, 0, "EEEEE", {26, 33, 34, 37, 26}},
    {kModeNormal, 0, "F", {12}},
    {kModeNormal, 12, "F", {31}},
    {kModeNormal, 31, "F", {0}},
    {kModeNormal, 0, "5#", {0, 0}},
    {kModeNormal, 0, " x", {0, 0}},
    {kModeNormal, 0, "H", {32}},
    {kModeFormatScreen, 57, "E", {57}},
    {kModeFormatScreen, 57, "CRI", {77, 76, 78}},
    {kModeFormatScreen, 60, "S", {60}},
};

TEST_F(FieldsTest, HotKeys) {
    for (const HotKeyCase& h : hot_keys) {
        SCOPED_TRACE(h.keys);
        dialog_mode = h.mode;
        current_field = h.from;
        for (std::size_t i = 0; i < h.keys.size(); ++i) {
            find_hot_key(static_cast<unsigned char>(h.keys[i]));
            EXPECT_EQ(current_field, h.visits[i]) << "key " << i;
            expect_cursor(field_table[current_field].row, field_table[current_field].column);
        }
    }
}

TEST_F(FieldsTest, HotKeyCodesAbove208AreShiftedDown) {
    const struct {
        int key;
        int to;
    } cases[] = {{229, 17}, {208, 0}, {209, 0}, {230, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starting again at field 0 keeps the cases independent, since a search goes on from where
        // the last one ended. Codes 208 and 209 leave field 0 current, while 229 and 230 reach 17
        // and 4.
        current_field = 0;
        find_hot_key(c.key);
        EXPECT_EQ(current_field, c.to);
    }
}

TEST_F(FieldsTest, HotKeysSkipWordListsUntilShown) {
    current_field = 0;
    find_hot_key('O');
    EXPECT_EQ(current_field, 28);
    // The second O comes round to 28 again, because 38 has the same letter but is still hidden.
    find_hot_key('O');
    EXPECT_EQ(current_field, 28);
    field_table[38].column = 3;
    find_hot_key('O');
    EXPECT_EQ(current_field, 38);
}

}  // namespace
}  // namespace tarvelon::test
