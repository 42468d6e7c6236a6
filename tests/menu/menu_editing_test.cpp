/*
 * Drives the menu's key reader, field drawing and field editing through a simulated console. Each
 * test puts values into the shared settings or the field table, queues key bytes, calls the
 * function under test and then compares the returned key code, the stored value, and the
 * characters and colours left on the screen. Keys have to be queued before the edit call, because
 * the edit consumes them until one of them ends it. Most cases sit in tables that a single test
 * walks through.
 */
#include "menu/editing.h"

#include <functional>

#include "menu_console.h"
#include "platform/internal.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::menu;
using options::settings;

// Googletest builds the fixture once per TEST_F and not once per table row, so the table loops
// that change settings call reset() themselves before each case. Without it a value set by one row
// would carry over into the next.
class EditingTest : public MenuTest {
protected:
    static void keys(std::string_view k) { platform::console_push_keys(k); }
    // Names for the first file entries, as the configuration file leaves them.
    static void file_names(const std::vector<std::string>& names) {
        // File entry i is field 40 + i. The name is written straight through the field's text
        // pointer, so it gets no upper case and no suffix, and nothing is drawn.
        for (std::size_t i = 0; i < names.size(); ++i) *field_table[40 + i].text = names[i];
    }
    static std::string name(int entry) { return *field_table[40 + entry].text; }
};

// ---- read_key ------------------------------------------------------------

struct KeyCase {
    const char* name;
    std::string bytes;
    bool terminal;   // terminal bytes rather than DOS key bytes
    // Codes expected from successive read_key calls. The queue must be empty after the last one.
    std::vector<int> codes;
};

// An extended DOS key is a zero byte followed by a scan code, and read_key returns the scan code
// plus 128: 'H' is 72 and gives 200, ';' is 59 and gives 187. Strings with a zero byte need an
// explicit length, or they would end at the zero. The terminal sequences for the same keys must
// arrive at the same codes. In "alt 1" the literal is split so that the digit is not read as part
// of the hexadecimal escape.
const KeyCase key_cases[] = {
    {"letter", "a", false, {97}},
    {"extended up", std::string("\0H", 2), false, {200}},
    {"extended F1", std::string("\0;", 2), false, {187}},
    {"extended shift tab", std::string("\0\x0f", 2), false, {143}},
    {"escape", "\x1b", false, {27}},
    {"csi up", "\x1b[A", true, {200}},
    {"ss3 down", "\x1bOB", true, {208}},
    {"csi right", "\x1b[C", true, {205}},
    {"ss3 left", "\x1bOD", true, {203}},
    {"ss3 F1", "\x1bOP", true, {187}},
    {"tilde F1", "\x1b[11~", true, {187}},
    {"linux console F1", "\x1b[[A", true, {187}},
    {"F1 with control", "\x1b[1;5P", true, {187}},
    {"back tab", "\x1b[Z", true, {143}},
    {"page up", "\x1b[5~", true, {201}},
    {"alt q is cursor down", "\x1bq", true, {208}},
    {"alt Q", "\x1bQ", true, {208}},
    {"alt 1", "\x1b" "1", true, {56}},
    {"alt up", "\x1b[1;3A", true, {8}},
    {"delete key is backspace", "\x7f", true, {8}},
    {"enter", "\r", true, {13}},
    {"tab", "\t", true, {9}},
    {"lone escape", "\x1b", true, {27}},
    {"sequence then key", "\x1b[Ax", true, {200, 'x'}},
    {"unknown sequence dropped", "\x1b[99Xz", true, {'z'}},
};

TEST_F(EditingTest, ReadKeyCodes) {
    for (const KeyCase& k : key_cases) {
        SCOPED_TRACE(k.name);
        if (k.terminal) {
            platform::console_push_terminal_bytes(k.bytes);
        } else {
            keys(k.bytes);
        }
        for (int code : k.codes) EXPECT_EQ(read_key(), code);
        // Shows that a sequence was consumed whole. A leftover byte would also be read by the next
        // case, since this loop does not reset.
        EXPECT_FALSE(platform::key_waiting());
    }
}

// The bytes E2 94 80 are one character, the horizontal box line, and come back as the single code
// C4. The euro sign's three bytes must disappear together, so the second read already returns the
// letter.
TEST_F(EditingTest, ReadKeyTakesAWholeUtf8CharacterAsItsCodePageByte) {
    // The flag is global, so its old value is put back at the end. The checks use EXPECT, which
    // carries on after a failure and so still reaches that line.
    bool was = platform::detail::terminal.utf8;
    platform::detail::terminal.utf8 = true;
    platform::console_push_terminal_bytes("\xe2\x94\x80" "\xe2\x82\xac" "a");
    EXPECT_EQ(read_key(), 0xC4);
    EXPECT_EQ(read_key(), 'a');   // the euro sign has no code page byte
    platform::detail::terminal.utf8 = was;
}

// ---- draw_field ------------------------------------------------------------

struct DrawCase {
    const char* name;
    int field;
    // Run after reset(), which is why the row holds a function instead of a value set up in
    // advance.
    std::function<void()> set;
    // Any trailing x's are background that the field must leave alone.
    std::string shown;   // from the field's column on
};

// The rows fix the widths and the padding. Numbers are right aligned, and 0 or 999 reads N/A in
// the three-digit field, while the narrower fields show 0 as a digit. Text that does not fit shows
// its end: the 24-character path keeps its last 19 characters, and the codes 100 to 106 make 27
// characters, of which the last 20 remain. A short file name is not padded, but a code list is
// blank-filled to 20.
const DrawCase draw_cases[] = {
    {"check box on", 0, [] { settings.reformat = 1; }, "*x"},
    {"check box off", 0, [] { settings.reformat = 0; }, " x"},
    {"choice chosen", 13, [] { settings.output_choice = 13; }, "*x"},
    {"choice not chosen", 13, [] { settings.output_choice = 11; }, " x"},
    {"number 0 of width 3", 10, [] { settings.page_length = 0; }, "N/Ax"},
    {"number 999", 10, [] { settings.page_length = 999; }, "N/Ax"},
    {"number right aligned", 10, [] { settings.page_length = 66; }, " 66x"},
    {"digit 0 of width 1", 30, [] { settings.printer_subtype = 0; }, "0x"},
    {"number 0 of width 2", 78, [] { settings.indent_size = 0; }, " 0x"},
    {"empty text", 40, [] {}, ">" + std::string(18, ' ') + "x"},
    {"short text", 41, [] { *field_table[41].text = "PROG.C"; }, "PROG.Cxxxxxxxxxxxxxx"},
    {"long text shows its end", 42, [] { *field_table[42].text = "..\\..\\SOURCES\\LONGNAME.C"; },
     "\\SOURCES\\LONGNAME.Cx"},
    {"code list", 20, [] { settings.profile.init_codes = "\x1b\x34"; }, "27,52" + std::string(15, ' ') + "x"},
    {"empty code list", 21, [] { settings.profile.final_codes.clear(); }, std::string(20, ' ') + "x"},
    {"long code list shows its end", 22, [] { settings.profile.comment_on_codes = "defghij"; },
     ",102,103,104,105,106x"},
    {"word list once shown", 38, [] {
         // The word list is drawn only once it has a column; HiddenFieldIsNotDrawn covers the
         // state before that.
         field_table[38].column = 3;
         // 80 characters in a 75-column field: the first five a's drop out, leaving 73 of them and
         // "yz".
         settings.operator_words = std::string(78, 'a') + "yz";
     }, std::string(73, 'a') + "yzx"},
};

TEST_F(EditingTest, DrawFieldShowsTheValueInCyan) {
    for (const DrawCase& d : draw_cases) {
        SCOPED_TRACE(d.name);
        reset();
        d.set();
        const DialogField& f = field_table[d.field];
        int n = static_cast<int>(d.shown.size());
        platform::console_set_cursor(f.row, f.column);
        // The x's make any column written beyond the field visible. They also leave the cursor
        // behind the field, so draw_field has to position it itself.
        platform::console_write(repeat('x', n));
        draw_field(d.field);
        EXPECT_EQ(chars(f.row, f.column, n), d.shown);
        // What the field wrote is cyan; the x's behind it were not touched.
        int written = static_cast<int>(d.shown.find_last_not_of('x')) + 1;
        EXPECT_EQ(colours(f.row, f.column, written), repeat('3', written));
        // Writes one more character to see which colour is left active. It must be 7 again, or
        // text printed after a field would turn cyan.
        platform::console_write("q");
        int r = 0, c = 0;
        platform::console_cursor(r, c);
        EXPECT_EQ(colours(r, c - 1, 1), "7");
    }
}

TEST_F(EditingTest, HiddenFieldIsNotDrawn) {
    settings.operator_words = "or,and";
    draw_field(38);
    EXPECT_EQ(chars(24, 1, 10), repeat(' ', 10));
}

// The file name disappears from the label only when reformat is set without boxes or index. The
// comparison covers all 18 columns, so the blanks in place of the name are checked too.
TEST_F(EditingTest, FileChoiceLabelSaysWhereAReformatGoes) {
    const struct {
        const char* name;
        std::function<void()> set;
        std::string label;
    } cases[] = {
        {"reformat alone", [] { settings.reformat = 1; }, "(*) File          "},
        {"reformat and boxes", [] { settings.reformat = 1; settings.print_boxes = 1; }, "(*) File 'kav.txt'"},
        {"reformat and index", [] { settings.reformat = 1; settings.make_index = 1; }, "(*) File 'kav.txt'"},
        {"no reformat", [] {}, "(*) File 'kav.txt'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // output_choice holds the number of the chosen field, so 12 puts the asterisk into field
        // 12.
        settings.output_choice = 12;
        c.set();
        draw_field(12);
        EXPECT_EQ(chars(3, 37, 18), c.label);
        EXPECT_EQ(colours(3, 37, 4), "3333");
        EXPECT_EQ(colours(3, 41, 4), "7777");
    }
}

// ---- edit_number -------------------------------------------------------------

struct NumberCase {
    const char* name;
    int mode;
    int field;
    int before;
    std::string keys;
    int after;
    std::string shown;
    // Code of the key that ended the edit, which edit_field returns.
    int end_key;
};

// Only the last digits that fit the width count: 1327 in three columns becomes 327, and 45 in one
// column becomes 5. A backspace before any digit clears the way for a new number, but ending there
// brings the old value back. A typed 0 stays visible as 0 even in a field that draws a stored 0 as
// N/A. An indentation above 9 ends as 9.
const NumberCase number_cases[] = {
    {"typed over N/A", kModeNormal, 10, 0, "132\r", 132, "132", 13},
    {"excess leading digits dropped", kModeNormal, 10, 0, "1327\r", 327, "327", 13},
    {"backspace alone is dropped", kModeNormal, 10, 132, "\b\r", 132, "132", 13},
    {"backspace alone brings N/A back", kModeNormal, 10, 0, "\b\r", 0, "N/A", 13},
    {"first digit after backspace starts afresh", kModeNormal, 10, 132, "\b5\r", 5, "  5", 13},
    {"backspace after digits", kModeNormal, 10, 0, "12\b\r", 1, "  1", 13},
    {"a typed 0 is shown as a number", kModeNormal, 10, 66, "0\r", 0, "  0", 13},
    {"one digit wide", kModeNormal, 30, 1, "45\r", 5, "5", 13},
    {"arrow key leaves it unchanged", kModeNormal, 24, 79, std::string("\0H", 2), 79, " 79", 200},
    {"arrow key ends typing", kModeNormal, 24, 79, std::string("8\0P", 3), 8, "  8", 208},
    {"999 shows N/A again", kModeNormal, 27, 999, "\t", 999, "N/A", 9},
    {"indentation of one digit", kModeFormatScreen, 78, 4, "7\r", 7, " 7", 13},
    {"indentation of two digits is 9", kModeFormatScreen, 78, 4, "12\r", 9, " 9", 13},
    {"indentation cut to two digits first", kModeFormatScreen, 78, 4, "123\r", 9, " 9", 13},
};

TEST_F(EditingTest, EditNumber) {
    for (const NumberCase& c : number_cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.printer_kind = options::kPrinterLaser;
        dialog_mode = c.mode;
        current_field = c.field;
        *field_table[c.field].number = c.before;
        keys(c.keys);
        EXPECT_EQ(edit_field(c.field), c.end_key);
        EXPECT_EQ(*field_table[c.field].number, c.after);
        const DialogField& f = field_table[c.field];
        EXPECT_EQ(chars(f.row, f.column, f.width), c.shown);
        EXPECT_EQ(colours(f.row, f.column, f.width), repeat('3', f.width));
        // A number edit stays on its field, unlike a file entry edit, which may move to another
        // one.
        EXPECT_EQ(current_field, c.field);
    }
}

// edit_number takes its field from current_field. Field 10 covers columns 30 to 32, and digits
// enter at the right and push earlier ones left, so the cursor rests on column 32.
TEST_F(EditingTest, NumberEditKeepsTheCursorOnTheLastColumn) {
    current_field = 10;
    keys("13\r");
    edit_number();
    expect_cursor(7, 32);
    EXPECT_EQ(chars(7, 30, 3), " 13");
}

// ---- file entries ----------------------------------------------------------------

struct FileCase {
    const char* name;
    std::vector<std::string> before;
    int field;
    std::string keys;
    std::vector<std::string> after;   // the first entries
    // Field that is current after the edit; it differs from the starting field when the entry
    // moved up.
    int ends_on;
    int end_key;
};

// Typing into an empty entry moves the edit to the first empty one: with three names present, a
// letter typed in field 46 lands in field 43. The move comes with the first character, so "x"
// followed by a backspace still ends on 41, while a lone backspace stays on 45. An entry that held
// a name when the edit began keeps its place even after being emptied. A name without an extension
// gets .C, and the dots of a directory part do not count as one. Escape keeps what was typed.
const FileCase file_cases[] = {
    {"moves up past empty entries", {"A.C", "B.C", "C.C"}, 46, "a\r",
     {"A.C", "B.C", "C.C", "A.C", "", "", ""}, 43, 13},
    {"upper case and suffix", {}, 40, "prog\r", {"PROG.C"}, 40, 13},
    {"parent directory", {}, 40, "..\\prog\r", {"..\\PROG.C"}, 40, 13},
    {"own extension", {}, 40, "prog.h\r", {"PROG.H"}, 40, 13},
    {"current directory", {}, 40, ".\\x\r", {".\\X.C"}, 40, 13},
    {"left empty", {}, 40, "\x1b", {""}, 40, 27},
    {"escape keeps the name", {}, 40, "ab\x1b", {"AB.C"}, 40, 27},
    {"arrow keeps the name", {}, 40, std::string("ab\0P", 4), {"AB.C"}, 40, 208},
    {"blank ignored", {}, 40, "pr og\r", {"PROG.C"}, 40, 13},
    {"a filled entry stays put", {"A.C", "", "Q.C"}, 42, "\b\b\bz\r", {"A.C", "", "Z.C"}, 42, 13},
    {"nothing typed into an empty entry", {"A.C"}, 45, "\b\r", {"A.C", "", "", "", "", ""}, 45, 13},
    {"moved and emptied again", {"A.C"}, 45, "x\b\r", {"A.C", "", "", "", "", ""}, 41, 13},
    {"unchanged name", {"X.C"}, 40, "\r", {"X.C"}, 40, 13},
    {"longer than the entry", {}, 40, "abcdefghijklmnopqrstu\r", {"ABCDEFGHIJKLMNOPQRSTU.C"}, 40, 13},
    {"first entry never moves", {}, 40, "k\r", {"K.C"}, 40, 13},
};

TEST_F(EditingTest, EditFileEntries) {
    for (const FileCase& c : file_cases) {
        SCOPED_TRACE(c.name);
        reset();
        file_names(c.before);
        for (int i = 40; i <= 56; ++i) draw_field(i);
        current_field = c.field;
        keys(c.keys);
        EXPECT_EQ(edit_field(c.field), c.end_key);
        EXPECT_EQ(current_field, c.ends_on);
        // Only the entries listed in the row are compared; the index is printed on failure.
        for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(name(static_cast<int>(i)), c.after[i]) << i;
    }
}

TEST_F(EditingTest, FileEntryScreenAfterMovingUp) {
    file_names({"A.C", "B.C", "C.C"});
    for (int i = 40; i <= 56; ++i) draw_field(i);
    current_field = 46;
    keys("a");
    // The down arrow ends the edit. It needs the explicit length because its first byte is zero.
    keys(std::string("\0P", 2));
    edit_field(46);
    // The letter went to entry 4, one row below the last name; entry 7
    // shows its empty mark again.
    EXPECT_EQ(chars(6, 59, 4), "A.C ");
    EXPECT_EQ(colours(6, 59, 3), "333");
    EXPECT_EQ(chars(9, 59, 19), ">" + repeat(' ', 18));
}

TEST_F(EditingTest, FileEntryScreenWhileTypingAndAfter) {
    draw_field(40);
    current_field = 40;
    keys("ab");
    keys("\x1b");
    // While typing the rest of the empty mark stays blank.
    edit_field(40);
    EXPECT_EQ(chars(3, 59, 19), "AB.C" + repeat(' ', 15));
}

// 21 letters and ".C" make 23 characters, so the 19 visible columns begin at the fifth letter. The
// twentieth column checked lies outside the entry and must stay blank.
TEST_F(EditingTest, LongFileNameScrolls) {
    draw_field(40);
    current_field = 40;
    keys("abcdefghijklmnopqrstu\x1b");
    edit_field(40);
    EXPECT_EQ(chars(3, 59, 20), "EFGHIJKLMNOPQRSTU.C ");
}

TEST_F(EditingTest, EmptyFileEntryShowsItsMark) {
    platform::console_set_cursor(3, 59);
    platform::console_write("PROG.C");
    current_field = 40;
    file_names({"PROG.C"});
    // Six backspaces remove all of PROG.C. An empty name gets no suffix, and the entry shows its
    // mark again.
    keys("\b\b\b\b\b\b\r");
    edit_field(40);
    EXPECT_EQ(name(0), "");
    EXPECT_EQ(chars(3, 59, 19), ">" + repeat(' ', 18));
}

// ---- word lists ---------------------------------------------------------------------

TEST_F(EditingTest, WordListKeepsCaseAndBlanks) {
    field_table[38].column = 3;
    current_field = 38;
    keys("Or, And\r");
    EXPECT_EQ(edit_field(38), 13);
    // Unlike a file name, the list is stored exactly as typed, with its blank and its mixed case.
    EXPECT_EQ(settings.operator_words, "Or, And");
    EXPECT_EQ(chars(24, 3, 8), "Or, And ");
}

// Of 85 typed letters the last five are refused. The visible part fills columns 3 to 77, so
// columns 1, 2 and 78 must still be blank.
TEST_F(EditingTest, WordListTakesEightyCharactersAndShowsSeventyFive) {
    field_table[39].column = 3;
    current_field = 39;
    keys(repeat('w', 85) + "\r");
    edit_field(39);
    EXPECT_EQ(settings.exclusion_list, repeat('w', 80));
    EXPECT_EQ(chars(24, 3, 75), repeat('w', 75));
    EXPECT_EQ(chars(24, 78, 1), " ");
    EXPECT_EQ(chars(24, 1, 2), "  ");
}

TEST_F(EditingTest, BackspaceScrollsTheEndBackIntoView) {
    field_table[38].column = 3;
    current_field = 38;
    // 77 characters, two more than fit, so the start is scrolled out of view. Three backspaces
    // leave 74, and the whole list shows with one blank behind it.
    settings.operator_words = repeat('a', 74) + "xyz";
    keys("\b");
    keys("\b");
    keys("\b\r");
    edit_field(38);
    EXPECT_EQ(settings.operator_words, repeat('a', 74));
    EXPECT_EQ(chars(24, 3, 75), repeat('a', 74) + " ");
}

// The limit of 80 applies to typing only. A list already longer refuses the new letter but is not
// cut down to 80.
TEST_F(EditingTest, ALongerListFromTheFileIsKeptWhole) {
    field_table[38].column = 3;
    current_field = 38;
    settings.operator_words = repeat('a', 100);
    keys("b\r");
    edit_field(38);
    EXPECT_EQ(settings.operator_words, repeat('a', 100));
}

// ---- code lists -----------------------------------------------------------------------

struct CodeCase {
    const char* name;
    // The stored codes as raw bytes, whereas the keys edit their text form: the bytes 1B 34 are
    // edited as "27,52".
    std::string before;
    std::string keys;
    std::string after;
    int end_key;
};

// Typing continues the existing text, and the list is read back up to the first item that is not a
// number. So ",x9" after "27,52" leaves 27 and 52, and ", 7" after "27" leaves only 27. Five
// backspaces clear "27,52". A leading h in either case marks a hexadecimal number, so h1b is 27.
// Escape stores the result just as Enter does.
const CodeCase code_cases[] = {
    {"stops at the first bad number", "\x1b\x34", ",x9\r", "\x1b\x34", 13},
    {"hexadecimal", "\x1b\x34", "\b\b\b\b\bh1b,H3a\r", "\x1b\x3a", 13},
    {"nothing valid", "\x1b\x34", "\b\b\b\b\bxyz\r", "", 13},
    {"a blank ends the list", "\x1b", ", 7\r", "\x1b", 13},
    {"escape keeps the typing", "\x1b\x34", ",9\x1b", "\x1b\x34\x09", 27},
    {"typed into an empty list", "", "12,13\t", "\x0c\x0d", 9},
};

TEST_F(EditingTest, EditCodeList) {
    for (const CodeCase& c : code_cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings.profile.init_codes = c.before;
        current_field = 20;
        keys(c.keys);
        EXPECT_EQ(edit_field(20), c.end_key);
        EXPECT_EQ(settings.profile.init_codes, c.after);
    }
}

TEST_F(EditingTest, CodeListIsTypedAtTheEndOfItsText) {
    settings.profile.init_codes = "\x1b\x34";
    current_field = 20;
    keys(",x9\r");
    edit_field(20);
    // The field shows what was kept, not what was typed after it.
    EXPECT_EQ(chars(17, 15, 20), "27,52" + repeat(' ', 15));
    // The blanks that replace the rejected typing are part of the field and so are cyan as well.
    EXPECT_EQ(colours(17, 15, 20), repeat('3', 20));
}

TEST_F(EditingTest, CodeListShowsWhatABlankLeftOfIt) {
    settings.profile.init_codes.clear();
    current_field = 20;
    keys("h1b, 52\x1b");
    EXPECT_EQ(edit_field(20), 27);
    EXPECT_EQ(settings.profile.init_codes, "\x1b");
    // The field is redrawn from the stored bytes: h1b comes back as decimal 27, and the 52 behind
    // the blank is gone.
    EXPECT_EQ(chars(17, 15, 20), "27" + repeat(' ', 18));
}

TEST_F(EditingTest, CodeListLeavesTheOptionTextAlone) {
    // Sets a known text and cursor in the shared option source, so that the checks below can tell
    // whether reading the code list disturbed either.
    options::use_option_text("/S prog", 3);
    settings.profile.final_codes = "\x07";
    current_field = 21;
    keys(",8\r");
    edit_field(21);
    EXPECT_EQ(settings.profile.final_codes, "\x07\x08");
    EXPECT_EQ(options::source.text, "/S prog");
    EXPECT_EQ(options::source.option_cursor, 3u);
    // The source is global and outlives this test, so its text is replaced before leaving.
    options::use_option_text("");
}

}  // namespace
}  // namespace tarvelon::test
