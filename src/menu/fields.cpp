/*
 * Builds the table that ties each dialog field to its screen place, hot key and setting, and moves
 * the cursor over it. set_up_field_table has to run first, since it joins the constant places to
 * pointers into the settings, the format choices and the file list. After that, keys change
 * current_field through fixed jumps, a nearest-field score or a hot key search, and the screen
 * cursor is then placed on the new field. dialog_mode decides which range of fields the score and
 * the search look at, so the main screen and the format screen share one table.
 */
#include "menu/fields.h"

#include <cstdlib>

#include "menu/dialog.h"
#include "menu/format_screen.h"
#include "menu/screen.h"
#include "options/settings.h"
#include "options/file_list.h"

namespace tarvelon::menu {

// Indexed by field number. The pointers are null until set_up_field_table has run, and stay null
// for fields without a value, such as buttons.
DialogField field_table[options::field::kFieldCount];
int current_field = 0;

namespace {

using options::settings;

using namespace options::field;

constexpr int kFileEntryWidth = 19;
constexpr int kFileEntryColumn = 59;

// The constant part of a DialogField. The pointers are added at run time, so the order of kPlaces
// must match the field numbers.
struct Place {
    int kind;
    int width;
    int hot_key;
    int column;
    int row;
};

// Where each field stands and how it is reached; the file entries 40 to 56
// are filled in by set_up_field_table.
constexpr Place kPlaces[options::field::kFieldCount] = {
    {kCheckBox, 0, 'F', 4, 2},    {kCheckBox, 0, 'S', 4, 3},     {kCheckBox, 0, 'T', 4, 4},
    {kCheckBox, 0, 'I', 4, 5},    {kCheckBox, 0, 'B', 4, 6},     {kCheckBox, 0, 'P', 4, 7},
    {kCheckBox, 0, 'P', 4, 8},    {kCheckBox, 3, 'N', 4, 9},     {kCheckBox, 0, 'M', 16, 4},
    {kCheckBox, 0, 'C', -1, 5},   {kNumber, 3, 'L', 30, 7},      {kChoice, 0, 'S', 38, 2},
    {kChoice, 0, 'F', 38, 3},     {kChoice, 0, 'P', 38, 4},      {kChoice, 0, 'P', 38, 5},
    {kChoice, 0, 'L', 16, 12},    {kChoice, 0, 'D', 16, 13},     {kChoice, 0, 'A', 16, 14},
    {kChoice, 0, 'C', 16, 15},    {kChoice, 0, 'D', 16, 16},     {kCodeList, 20, 'I', 15, 17},
    {kCodeList, 20, 'T', 15, 18}, {kCodeList, 20, 'I', 15, 19},  {kCodeList, 20, 'I', 15, 20},
    {kNumber, 3, 'W', 33, 16},    {kCheckBox, 0, 'U', 35, 14},   {kCheckBox, 0, 'E', 35, 15},
    {kNumber, 3, 'I', 51, 15},    {kNumber, 3, 'O', 51, 16},     {kCheckBox, 0, 'Q', 18, 6},
    {kNumber, 1, 'T', 30, 12},    {kButton, 0, 'F', 51, 9},      {kButton, 0, 'H', 23, 2},
    {kButton, 0, 'E', 59, 20},    {kButton, 0, 'E', 41, 20},     {kButton, 0, 'C', 62, 2},
    {kButton, 0, '#', 41, 18},    {kButton, 0, 'E', 41, 19},     {kText, 80, 'O', -1, 24},
    {kText, 80, 'E', -1, 24},
    // 40 to 56: the file entries.
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    // 57 to 78: the Format Style screen.
    {kButton, 0, 'E', 46, 1},     {kChoice, 0, ' ', 8, 6},       {kChoice, 0, ' ', 25, 6},
    {kChoice, 0, ' ', 32, 6},     {kChoice, 0, ' ', 13, 11},     {kChoice, 0, ' ', 29, 11},
    {kChoice, 0, ' ', 44, 8},     {kChoice, 0, ' ', 58, 8},      {kChoice, 0, ' ', 73, 8},
    {kChoice, 0, ' ', 17, 13},    {kChoice, 0, ' ', 38, 13},     {kChoice, 0, ' ', 55, 13},
    {kChoice, 0, ' ', 75, 13},    {kChoice, 0, ' ', 55, 6},      {kChoice, 0, ' ', 67, 6},
    {kChoice, 0, ' ', 50, 4},     {kChoice, 0, ' ', 67, 4},      {kChoice, 0, ' ', 56, 17},
    {kChoice, 0, ' ', 74, 17},    {kCheckBox, 0, 'R', 39, 18},   {kCheckBox, 0, 'C', 39, 17},
    {kNumber, 2, 'I', 19, 20},
};

// Fields of one choice group get the same address, which is how picking one clears the others.
// Null means that the field has no number.
int* number_setting(int field) {
    FormatChoices& f = format_choices;
    switch (field) {
        case kFormatBox: return &settings.reformat;
        case kSidePrintBox: return &settings.print_side_bar;
        case kTreeBox: return &settings.make_tree;
        case kIndexBox: return &settings.make_index;
        case kBoxesBox: return &settings.print_boxes;
        case kPauseBox: return &settings.pause_pages;
        case kPageBox: return &settings.form_feeds;
        case kNumberBox: return &settings.number_lines;
        case kModulesBox: return &settings.tree_modules;
        case kExclusionsBox: return &settings.use_exclusions;
        case kPageLength: return &settings.page_length;
        case kScreenChoice: case kFileChoice: case kPrinterChoice: case kSpoolerChoice:
            return &settings.output_choice;
        case kLaserChoice: case kDotMatrixChoice: case kAsciiChoice: case kAnsiChoice: case kDefaultChoice:
            return &settings.printer_kind;
        case kLineWidth: return &settings.line_width;
        case kUseItalicsBox: return &settings.use_italics;
        case kExtraLinesBox: return &settings.extra_lines;
        case kInputTabs: return &settings.input_tab_size;
        case kOutputTabs: return &settings.output_tab_size;
        case kQuickBox: return &settings.quick_boxes;
        case kSubtypeDigit: return &settings.printer_subtype;
        case kBracesUnder: case kBraceAtEnd: case kElseOnBraceLine: return &f.brace;
        case kCallSpace: case kCallNoSpace: return &f.call_spacing;
        case kElseBodyOwnLine: case kElseBodySameLine: return &f.else_choice;
        case kBlankLines: case kNoBlankLines: return &f.blank_line;
        case kRemoveBlanksBox: return &f.remove_blanks;
        case kCopyBlanksBox: return &f.copy_blanks;
        case kIndentSize: return &settings.indent_size;
        default: break;
    }
    // These groups are matched as ranges because the format text code works with the offset from
    // the first field; their numbers must stay consecutive.
    if (field >= kFirstDeclaration && field <= kLastDeclaration) return &f.declaration;
    if (field >= kFirstCaseLabel && field <= kLastCaseLabel) return &f.case_label;
    return nullptr;
}

std::string* text_setting(int field) {
    switch (field) {
        case kInitCodes: return &settings.profile.init_codes;
        case kFinalCodes: return &settings.profile.final_codes;
        case kCommentOnCodes: return &settings.profile.comment_on_codes;
        case kCommentOffCodes: return &settings.profile.comment_off_codes;
        case kOperatorWords: return &settings.operator_words;
        case kExclusionWords: return &settings.exclusion_list;
        default: return nullptr;
    }
}

// The file entries point into the file list's names, so the list must never
// move them while the dialog runs: it is given its full size before linking.
void link_file_entries() {
    auto& names = options::file_list.names;
    // The list is only ever lengthened here, so names already in it keep their place and a longer
    // list is not cut.
    if (names.size() < static_cast<std::size_t>(options::kDialogFileEntries)) {
        names.resize(static_cast<std::size_t>(options::kDialogFileEntries));
    }
    for (int i = kFirstFileEntry; i <= kLastFileEntry; ++i) {
        std::string& name = names[static_cast<std::size_t>(i - kFirstFileEntry)];
        // The row follows from the field number: entry 40 stands on row 3 and entry 56 on row 19.
        field_table[i] = DialogField{nullptr, &name, kFileEntryWidth, kText, 0, kFileEntryColumn, i - 37};
    }
}

int first_active() { return dialog_mode == kModeFormatScreen ? kFirstFormatField : 0; }
int last_active() { return dialog_mode == kModeFormatScreen ? kLastFormatField : kLastMainField; }

bool hidden(int field) { return field_table[field].column < 0; }

// Rates a field as the target of a move: 100 for lying in the wanted direction, less its distance.
// Sideways moves count a row as 8 columns, to stay on the line. Going right from field 0 (column
// 4, row 2), field 32 (column 23, row 2) gets 100 - 19 = 81 and field 8 (column 16, row 4) gets
// 100 - 12 - 16 = 72, so field 32 wins.
int score(int field, int direction, bool vertical) {
    const DialogField& here = field_table[current_field];
    const DialogField& there = field_table[field];
    int offset = vertical ? there.row - here.row : there.column - here.column;
    bool ahead = direction > 0 ? offset > 0 : offset < 0;
    int row_weight = vertical ? 1 : 8;
    return (ahead ? 100 : 0) - std::abs(there.column - here.column) -
           row_weight * std::abs(there.row - here.row);
}

struct Jump {
    int from;
    int to;
};

// Returns false when no entry starts at the current field, which leaves the choice to move_cursor.
// The target is taken as it is, without a test for hidden fields.
bool jump(const Jump* jumps, int count) {
    for (int i = 0; i < count; ++i) {
        if (current_field == jumps[i].from) {
            current_field = jumps[i].to;
            return true;
        }
    }
    return false;
}

// Exceptions to the score, written as field numbers, so they must follow any renumbering of the
// table. Going down from field 14, the score would pick field 10 with 100 - 8 - 2 = 90 over field
// 31 with 100 - 13 - 4 = 83.
constexpr Jump kDownJumps[] = {{14, 31}, {28, 36}, {26, 24}};
constexpr Jump kUpJumps[] = {{27, 31}, {31, 14}};
constexpr Jump kRightJumps[] = {{5, 10}, {6, 10}, {10, 31}, {60, 72}};
constexpr Jump kLeftJumps[] = {{72, 60}};

bool is_letter_or_digit(int k) {
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9');
}

}  // namespace

void set_up_field_table() {
    for (int i = 0; i < options::field::kFieldCount; ++i) {
        const Place& p = kPlaces[i];
        field_table[i] = DialogField{number_setting(i), text_setting(i), p.width, p.kind, p.hot_key, p.column, p.row};
    }
    // Must come after the loop, which fills the file entries from empty places and would wipe the
    // links.
    link_file_entries();
    current_field = 0;
}

// The current field takes part with a score of 0. With nothing ahead no field scores higher, so
// the cursor stays at that position. On equal scores the lower field number wins, because only a
// greater score replaces the best.
void move_cursor(int direction, bool vertical) {
    int best_score = -999;
    int best = -1;
    for (int i = first_active(); i <= last_active(); ++i) {
        if (hidden(i)) continue;
        int s = score(i, direction, vertical);
        if (s > best_score) {
            best_score = s;
            best = i;
        }
    }
    if (best >= 0) current_field = best;
}

void navigate(int key) {
    switch (key) {
        case kKeyDown:
        case kKeyTab:
            // The count must equal the length of the jump array, here and in the calls below.
            if (!jump(kDownJumps, 3)) move_cursor(+1, true);
            break;
        case kKeyUp:
        case kKeyShiftTab:
            if (!jump(kUpJumps, 2)) move_cursor(-1, true);
            break;
        case kKeyRight:
            if (!jump(kRightJumps, 4)) move_cursor(+1, false);
            break;
        case kKeyLeft:
            if (!jump(kLeftJumps, 1)) move_cursor(-1, false);
            break;
        default:
            break;
    }
    // Done for every key, so the screen cursor returns to the field even when the key moved
    // nothing.
    move_to_field(current_field);
}

void find_hot_key(int key) {
    // Codes above kKeyDown are shifted down into the character range: 229 becomes 65, the letter
    // 'A'.
    if (key > 208) key -= 164;
    if (is_letter_or_digit(key)) {
        // Letters in the table are capitals, so small ones are folded before comparing.
        if (key >= 'a' && key <= 'z') key -= 32;
        int first = first_active();
        int last = last_active();
        // At most one round of the active set: the search ends on the field
        // it started from when nothing matches.
        int i = current_field;
        for (int steps = last - first + 1; steps > 0; --steps) {
            // The search starts behind the current field and wraps to the first one, so repeating
            // a key walks through all fields that share it. On the main screen 'P' goes from 5 to
            // 6, 13, 14 and back to 5. A current field outside the active range also starts at the
            // first.
            i = (i < first || i >= last) ? first : i + 1;
            if (i == current_field) break;
            if (!hidden(i) && field_table[i].hot_key == key) {
                current_field = i;
                break;
            }
        }
    }
    move_to_field(current_field);
}

}  // namespace tarvelon::menu
