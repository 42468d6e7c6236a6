/*
 * Runs the dialog inside the test process on a console kept in memory: a script of keys is queued,
 * run_dialog uses it up, and the settings, screen cells and cursor it leaves are compared with
 * what is expected. Settings, field table and console are shared by the whole process, so
 * fresh_dialog must come before each script and leave_dialog_state after each test. Screen cells
 * hold single bytes, which are turned into UTF-8 so that they can be compared with the picture.
 * One test starts the whole program instead and checks the files it writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "dialog_state.h"
#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "menu/help.h"
#include "menu/menu.h"
#include "options/cmdline.h"
#include "options/config.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "options/file_list.h"

namespace tarvelon::test {
namespace {

using options::settings;

// The main screen as the dialog's designer drew it, before any value is
// shown in the fields.
const char* const kPicture[25] = {
    "┌───────────Commands────────────┐ ┌──────Goes to──────┐ ┌────────Files────────┐",
    "│ ( ) Format       F1=Help      │ │ ( ) Screen        │ │    Clear Files      │",
    "│ ( ) SidePrint                 │ │ ( ) File 'kav.txt'│ │                     │",
    "│ ( ) Tree....[ ] with modules  │ │ ( ) Printer       │ │                     │",
    "│ ( ) Index                     │ │ ( ) Print Spooler │ │                     │",
    "│ ( ) Tarvelon..[ ] QuickPrint  │ └───────────────────┘ │                     │",
    "│ [ ] Pause   ─┬─Page Length:   │ ┌──Format options───┐ │                     │",
    "│ [ ] Page    ─┘                │ │ Change     ┌─────┐│ │                     │",
    "│ [ ] Number                    │ │ options    │ENTER││ │                     │",
    "└───────────────────────────────┘ │ for source-└─────┘│ │                     │",
    "┌───────Printer Configuration───┐ │ code reformatting │ │                     │",
    "│ Laser       ( )    Type:   _  │ └───────────────────┘ │                     │",
    "│ Dot Matrix  ( )               └───┐ ┌─────Misc.─────┐ │                     │",
    "│ ASCII codes ( )    Use italics:[ ]│ │ TAB sizes:    │ │                     │",
    "│ ANSI colour ( )    Extra Lines:[ ]│ │   Input:      │ │                     │",
    "│ Default     ( )    Line Width:___ │ │   Output:     │ │                     │",
    "│ Initialise:                       │ │               │ │                     │",
    "│ Terminate:                        │ │ #def Operators│ │                     │",
    "│ Italics on:                       │ │ Exclusion List│ │                     │",
    "│ Italics off:                      │ │ Vintal Soft   │ │ Hit ESC to finish   │",
    "└───────────────────────────────────┘ └───────────────┘ └─────────────────────┘",
    "┌──────────────────────────Equivalent Command Line───────────────────────────┐",
    "│                                                                            │",
    "│                                                                            │",
    "└────────────────────────────────────────────────────────────────────────────┘",
};

// Extended keys as the keyboard gives them: a 0 and the scan code.
const std::string kUp("\0H", 2);
// The length has to be given: taken from the literal alone, the string would end at the leading
// zero byte and be empty.
const std::string kDown("\0P", 2);
const std::string kRight("\0M", 2);
const std::string kF1("\0;", 2);
// ESC is code 27 and ENTER code 13, the same numbers that run_dialog returns for the key that
// ended it.
const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

// What read_config_file leaves when there is no KAV.BAT.
void fresh_dialog() {
    // No terminal is touched from here on, and console_cell can read back what was drawn.
    platform::console_use_memory_only(true);
    run::reset_run();
    options::set_up_config_path();
    options::set_defaults();
    // Set on top of the defaults, so it has to follow set_defaults.
    settings.output_choice = options::kChoiceScreen;
    for (int slot = 0; slot < options::kDialogFileEntries; ++slot) options::set_file_name(slot, "");
    menu::set_up_field_table();
    // Comes last, when the settings are in place. A test that changes format_text afterwards must
    // call it again, as Actions does.
    menu::load_format_choices();
}

class Dialog : public ::testing::Test {
protected:
    void SetUp() override { fresh_dialog(); }
    // Runs after a failed test too, so its settings do not reach the tests that follow in the
    // process.
    void TearDown() override { leave_dialog_state(); }
};

// Every script ends the dialog itself and uses all its keys.
int run_keys(const std::string& keys) {
    // The whole script is queued before the dialog starts, because nothing can be pushed while
    // run_dialog has control.
    platform::console_push_keys(keys);
    int result = menu::run_dialog();
    // Keys left over mean that the dialog ended earlier than the script expected, and the next
    // script would read them first. The check is an EXPECT because an ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_FALSE(platform::key_waiting()) << "keys left over";
    return result;
}

// A shadow cell as the character a UTF-8 terminal shows.
std::string shown(unsigned char c) {
    // The bytes are the single-line frame characters of code page 437. Any other byte is passed on
    // unchanged, so ASCII text stays as it is.
    switch (c) {
        case 0xC4: return "─";
        case 0xB3: return "│";
        case 0xDA: return "┌";
        case 0xBF: return "┐";
        case 0xC0: return "└";
        case 0xD9: return "┘";
        case 0xC2: return "┬";
        case 0xC1: return "┴";
        case 0xC3: return "├";
        default: return std::string(1, static_cast<char>(c));
    }
}

// The result has 80 characters but more bytes where frames stand, since each frame character takes
// three in UTF-8.
std::string screen_row(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += shown(platform::console_cell(row, column).ch);
    return text;
}

// The count is in cells, not in bytes of the result; rows and columns start at 1.
std::string cells(int row, int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) text += shown(platform::console_cell(row, c).ch);
    return text;
}

// Puts a text into a picture row at a column (1-based; picture rows are
// UTF-8, so the columns are counted in characters).
void put(std::vector<std::u32string>& rows, int row, int column, const std::u32string& text) {
    // Overwrites and never lengthens the row, so the text must fit in it. " 79" at column 33
    // replaces the characters at indices 32 to 34.
    std::u32string& r = rows[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < text.size(); ++i) r[static_cast<std::size_t>(column - 1) + i] = text[i];
}

// The lead byte gives the length and the first bits, and each further byte adds six. "─" is E2 94
// 80: three bytes, 2, then 94 hex, then 2500 hex. The input must be well-formed, as nothing here
// checks it.
std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += v;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// The way back from decode, for code points up to FFFF hex, which covers ASCII and the frame
// characters: 2500 hex gives E2 94 80 again.
std::string encode(const std::u32string& text) {
    std::string out;
    for (char32_t v : text) {
        if (v < 0x80) {
            out += static_cast<char>(v);
        } else if (v < 0x800) {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        }
    }
    return out;
}

// Widens byte by byte, which is right only for ASCII; the bytes of a longer UTF-8 character would
// each become a character.
std::u32string ascii(const std::string& text) { return std::u32string(text.begin(), text.end()); }

TEST_F(Dialog, MainScreenCellByCell) {
    std::vector<std::u32string> rows;
    for (const char* line : kPicture) {
        std::u32string row = decode(line);
        // The picture is narrower than the screen. Padding it to 80 makes the test also demand
        // blanks to the right of the frames.
        row.resize(80, U' ');
        rows.push_back(row);
    }
    // The values of a first run: output to the screen, the Default printer
    // with its italics codes, tabs of 8, no page length, no file names.
    put(rows, 2, 38, U"*");
    put(rows, 16, 16, U"*");
    put(rows, 7, 30, U"N/A");
    put(rows, 12, 30, U"0");
    put(rows, 16, 33, U" 79");
    put(rows, 15, 51, U"  8");
    put(rows, 16, 51, U"N/A");
    put(rows, 19, 15, U"27,52");
    put(rows, 20, 15, U"27,53");
    // The 17 file entries stand on rows 3 to 19, slot 0 on row 3 and slot 16 on row 19.
    for (int row = 3; row <= 19; ++row) put(rows, row, 59, U">");
    // /S is the output to the screen, the one choice of a first run that the command line
    // mentions.
    put(rows, 23, 3, ascii(options::program_name() + "/S"));

    // Drawn without run_dialog, so no key has moved the cursor or changed a value.
    menu::draw_main_screen();
    menu::show_command_line();
    for (int row = 1; row <= 25; ++row) {
        // EXPECT lets one run report every row that differs, and the UTF-8 form keeps the message
        // readable.
        EXPECT_EQ(screen_row(row), encode(rows[static_cast<std::size_t>(row - 1)])) << "row " << row;
    }
}

TEST_F(Dialog, MainScreenColours) {
    menu::draw_main_screen();
    menu::show_command_line();
    struct Colour {
        int row, column, text, back;
    };
    // Some cells are picked at the edges of a field. On row 2 the F1=Help button covers columns 20
    // to 26, so 20 and 26 have the button's colours and 27 is plain again.
    const Colour colours[] = {
        {1, 1, 4, 0},     // frames are red
        {1, 13, 4, 0},    // titles too
        {2, 3, 3, 0},     // markers cyan
        {2, 4, 3, 0},
        {2, 7, 7, 0},     // labels light grey
        {2, 20, 0, 7},    // buttons black on grey
        {2, 26, 0, 7},
        {2, 27, 7, 0},
        {7, 15, 7, 0},    // the lines beside Page Length are plain text
        {7, 16, 7, 0},
        {7, 30, 3, 0},    // values cyan
        {12, 33, 4, 0},   // the lines of the Printer Configuration frame
        {13, 37, 4, 0},
        {14, 35, 3, 0},
        {14, 41, 7, 0},
        {19, 15, 3, 0},
        {20, 59, 0, 7},
        {23, 3, 3, 0},    // the command line
        {24, 77, 3, 0},
        {3, 59, 3, 0},    // file entries
    };
    for (const Colour& c : colours) {
        const platform::ScreenCell& cell = platform::console_cell(c.row, c.column);
        EXPECT_EQ(cell.text, c.text) << c.row << "," << c.column;
        EXPECT_EQ(cell.back, c.back) << c.row << "," << c.column;
    }
}

TEST_F(Dialog, EndingKeys) {
    // Each script with the result it must give: 13 when ENTER answers the exit prompt, 27 when ESC
    // does.
    const std::pair<std::string, int> cases[] = {
        {kEsc + kEnter, 13},
        {kEsc + kEsc, 27},
        {"EE" + kEnter + kEnter, 13},     // ENTER on the finish button, then ENTER
        {"EE" + kEnter + kEsc, 27},
        {kEsc + "x" + kEsc + kEsc, 27},  // another key leaves the prompt
        {kF1 + kEsc + kEnter + "x" + kEsc + kEsc, 27},   // ESC only closes the help page
    };
    for (const auto& [keys, result] : cases) {
        // SetUp runs once for the whole test, so each case has to start the dialog afresh itself.
        fresh_dialog();
        EXPECT_EQ(run_keys(keys), result);
        // The mode is still that of the prompt after the return, which shows that the dialog was
        // left through it.
        EXPECT_EQ(menu::dialog_mode, menu::kModeExitPrompt);
    }
}

// A name typed and ended with ESC is part of what the exit prompt asks
// about, so the command line above it says so.
TEST_F(Dialog, ExitPromptAfterAnEditShowsItsCommandLine) {
    const std::string right("\0M", 2);
    // The first ESC ends the typing and brings the prompt, the second answers it.
    EXPECT_EQ(run_keys(right + right + right + kDown + "prog" + kEsc + kEsc), 27);
    const std::string expected = options::program_name() + "/S PROG";
    // One cell more than the text is read, so a command line that goes on after PROG fails.
    EXPECT_EQ(cells(23, 3, static_cast<int>(expected.size()) + 1), expected + " ");
    EXPECT_EQ(cells(20, 59, 19), "ESC=Exit, RETURN=Do");
    int row = 0, column = 0;
    platform::console_cursor(row, column);
    EXPECT_EQ(row, 21);
    EXPECT_EQ(column, 76);
}

// The whole road as a user takes it: the box printout and the File output
// chosen, a name typed into the emptied Files frame, ESC and ENTER. KAV.BAT
// keeps the choices and the run prints the file with its boxes into kav.txt.
TEST(DialogRun, BoxPrintoutOfATypedFileIntoKavTxt) {
    // No fixture is used, because the dialog runs in a process of its own and leaves this one's
    // settings alone.
    RunSpec spec;
    // The program runs from its own copy, so KAV.BAT is written beside that copy, in the bin
    // directory of the run.
    spec.own_copy = true;
    spec.files["prog.c"] = "int main(void)\n{\n    return 0;\n}\n";
    // B and SPACE: the box printout; F and SPACE: the File output; C C: over
    // ANSI colour to Clear Files, which leaves the cursor on the first entry.
    spec.stdin_text = "B F CC" + kEnter + "prog" + kEnter + kEsc + kEnter;
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    // A batch file passes over the REM line, which holds the options the command line does not
    // use; the second line is the command itself.
    EXPECT_EQ(r.files["bin/KAV.BAT"],
              "REM Leftover options: /Pi/Pf/P/*27,52/P*/27,53\ntarvelon/F/P/*/P*//PRINT PROG\n");
    // With the File output chosen, nothing of the source may appear on standard output.
    EXPECT_EQ(r.out.find("return"), std::string::npos) << visible(r.out);
    const std::string& text = r.files["kav.txt"];
    EXPECT_NE(text.find("PROG.C"), std::string::npos) << visible(text);
    // The function body stands in a double box.
    bool in_double_box = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The line holds the statement, so it is not empty and its first byte can be read. BA is
        // the double vertical line of code page 437, where a single one would be B3.
        if (line.find("return 0;") != std::string::npos) in_double_box = line[0] == '\xBA';
    }
    EXPECT_TRUE(in_double_box) << visible(text);
}

TEST_F(Dialog, ExitPromptLooks) {
    run_keys(kEsc + kEsc);
    EXPECT_EQ(cells(20, 59, 19), "ESC=Exit, RETURN=Do");
    // As a button the same cell has background 7, so 0 shows that the prompt has replaced it.
    EXPECT_EQ(platform::console_cell(20, 59).back, 0);
    // The cursor waits at column 76, between the two brackets.
    EXPECT_EQ(cells(21, 75, 3), "< >");
    int row, column;
    platform::console_cursor(row, column);
    EXPECT_EQ(row, 21);
    EXPECT_EQ(column, 76);
}

// An arrow key at the exit prompt goes back to the dialog and moves the
// cursor from the finish button: Up reaches the last file entry, where
// typing starts in the first empty entry.
TEST_F(Dialog, ArrowAtExitPromptMovesFromTheFinishButton) {
    // The first ESC brings the prompt and Up leaves it for the last entry. The x still goes into
    // slot 0, the first empty one, and the last two ESC end the dialog.
    EXPECT_EQ(run_keys(kEsc + kUp + "x" + kEsc + kEsc), 27);
    // A name typed without an extension is stored in capitals with .C added, though the command
    // line shows such a name without it.
    EXPECT_EQ(options::file_name(0), "X.C");
}

// One run of the dialog: before changes the fresh settings, the keys are played, and check looks
// at what the ended dialog left. The text in what names the case when it fails.
struct ScriptCase {
    const char* what;
    std::function<void()> before;
    std::string keys;
    std::function<void()> check;
};

TEST_F(Dialog, Actions) {
    // A capital letter moves to the next field that answers to it, so repeating it goes on to a
    // later one, and SPACE marks the field reached. Each script ends with an ESC for the prompt
    // and one to leave, so each returns 27.
    const ScriptCase cases[] = {
        {"Format alone sends the output to a file", [] {}, " " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.reformat, 1);
             EXPECT_EQ(settings.output_choice, options::kChoiceFile);
             // With Format alone the label loses the name 'kav.txt' that the next case brings
             // back, and the blanks show that the old label was wiped.
             EXPECT_EQ(cells(3, 37, 18), "(*) File          ");
             EXPECT_EQ(platform::console_cell(3, 38).ch, '*');
             // Only one output can be chosen, so the star given to File is taken from Screen.
             EXPECT_EQ(platform::console_cell(2, 38).ch, ' ');
         }},
        {"Format with the tree names kav.txt", [] {}, " T " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.make_tree, 1);
             EXPECT_EQ(cells(3, 37, 18), "(*) File 'kav.txt'");
         }},
        {"Printer sets italics", [] {}, "PPP " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.output_choice, options::kChoicePrinter);
             EXPECT_EQ(settings.use_italics, 1);
             EXPECT_EQ(platform::console_cell(14, 35).ch, '*');
         }},
        {"Screen clears italics", [] { settings.use_italics = 1; }, "PPP SS " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.output_choice, options::kChoiceScreen);
             EXPECT_EQ(settings.use_italics, 0);
             // The first S only passes over a field. SPACE acts where the cursor stops, so
             // print_side_bar stays 0.
             EXPECT_EQ(settings.print_side_bar, 0);
         }},
        {"Dot Matrix installs sub-type 1", [] {}, "D " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.printer_kind, options::kPrinterDotMatrix);
             EXPECT_EQ(settings.printer_subtype, 1);
             EXPECT_EQ(settings.extra_lines, 1);
             // The literal is split because A is a hexadecimal digit and would otherwise be read
             // as part of the escape. The three bytes are shown in decimal on the screen, as
             // 27,65,8.
             EXPECT_EQ(settings.profile.init_codes, "\x1b" "A\x08");
             EXPECT_EQ(cells(17, 15, 8), "27,65,8 ");
             EXPECT_EQ(platform::console_cell(12, 30).ch, '1');
             EXPECT_EQ(platform::console_cell(13, 16).ch, '*');
             // The printer kinds share one star, which has left Default on row 16 for Dot Matrix
             // on row 13.
             EXPECT_EQ(platform::console_cell(16, 16).ch, ' ');
             EXPECT_EQ(platform::console_cell(15, 35).ch, '*');
         }},
        {"Laser with sub-type 5 is the Default type without codes", [] {},
         "LL " + kRight + "5" + kEnter + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.printer_subtype, 5);
             // Choosing Laser and then sub-type 5 changes the kind as well, so the star ends on
             // the Default row and not on the Laser row where it was set.
             EXPECT_EQ(settings.printer_kind, options::kPrinterDefault);
             EXPECT_EQ(settings.profile.init_codes, "");
             EXPECT_EQ(settings.profile.comment_on_codes, "");
             EXPECT_EQ(platform::console_cell(16, 16).ch, '*');
             EXPECT_EQ(platform::console_cell(12, 16).ch, ' ');
         }},
        {"ANSI colour goes to the screen, its digit picks the colour",
         [] { settings.output_choice = options::kChoiceFile; },
         "C " + kUp + kUp + kUp + kRight + "4" + kEnter + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.printer_kind, options::kPrinterAnsi);
             // The case starts with the File output, so this shows that choosing ANSI colour
             // changes the output too.
             EXPECT_EQ(settings.output_choice, options::kChoiceScreen);
             EXPECT_EQ(settings.use_italics, 1);
             // The typed 4 becomes the second digit of the colour code: 30 + 4 gives 34, blue text
             // in the ANSI sequences.
             EXPECT_EQ(settings.profile.comment_on_codes, "\x1b[34m");
             EXPECT_EQ(platform::console_cell(2, 38).ch, '*');
             EXPECT_EQ(platform::console_cell(3, 38).ch, ' ');
         }},
        {"Index alone: numbers, and the tree first should it come",
         [] {}, "I " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.make_index, 1);
             EXPECT_EQ(settings.number_lines, 1);
             // The flag becomes 1 when the index is marked while no tree is chosen; the next case
             // marks the tree first and gets 0.
             EXPECT_EQ(settings.tree_before_index, 1);
             EXPECT_EQ(platform::console_cell(9, 4).ch, '*');
         }},
        {"Index after the tree", [] {}, "T I " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.tree_before_index, 0);
             // The text compared is the program name and the 13 characters of /S/INDEX/TREE.
             EXPECT_EQ(cells(23, 3, 40).substr(0, options::program_name().size() + 13),
                       options::program_name() + "/S/INDEX/TREE");
         }},
        {"the command line follows every change", [] {}, "T " + kEsc + kEsc,
         [] {
             std::string expected = options::program_name() + "/S/TREE";
             // Padded to the full width of the field, columns 3 to 77, so that remains of an
             // earlier, longer line would be noticed.
             expected.resize(75, ' ');
             EXPECT_EQ(cells(23, 3, 75), expected);
         }},
        {"Clear Files empties every entry",
         [] {
             options::set_file_name(0, "A.C");
             // Slots 0 and 16 are the first and last rows of the frame, so clearing must reach
             // both ends.
             options::set_file_name(16, "Q.C");
         },
         "CC" + kEnter + kEsc + kEsc,
         [] {
             for (int slot = 0; slot < options::kDialogFileEntries; ++slot) {
                 EXPECT_EQ(options::file_name(slot), "") << slot;
                 EXPECT_EQ(cells(slot + 3, 59, 19), ">                  ") << slot;
             }
         }},
        {"#def Operators edits the list on row 24", [] {},
         "EEE" + kUp + kUp + kEnter + "or,and" + kEnter + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.operator_words, "or,and");
             // Entry 38 starts at column 3, where row 24 shows the list.
             EXPECT_EQ(menu::field_table[38].column, 3);
             // While a list is edited, the question takes the place of the command line on row 23.
             EXPECT_EQ(cells(23, 3, 46), "Enter the defined operators, e.g. \"or,and,not\"");
             EXPECT_EQ(cells(24, 3, 6), "or,and");
             // ENTER moved down from the button, as Down does.
             EXPECT_EQ(settings.make_tree, 0);
         }},
        {"Exclusion List, then a key reaches the list again", [] {},
         "EEEE" + kEnter + "w1" + kEnter + "EE" + ",w2" + kEnter + kEsc + kEsc,
         [] {
             // On the second visit typing goes on behind the text already there, so ",w2" is added
             // to w1 and does not replace it.
             EXPECT_EQ(settings.exclusion_list, "w1,w2");
             EXPECT_EQ(cells(23, 3, 61), "Enter the Index/Tree exclusion list, e.g. \"word1,word2,word3\"");
             EXPECT_EQ(cells(24, 3, 6), "w1,w2 ");
         }},
        {"a page length typed", [] {}, "L60" + kEnter + kEsc + kEsc,
         [] { EXPECT_EQ(settings.page_length, 60); }},
        {"help closed by a cursor key leaves the cursor on its button", [] {},
         kF1 + kDown + kDown + " " + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.tree_modules, 1);
             // The first Down only closes the help page and the second moves to the box beside
             // Tree. The 0 here shows that the first did not move the cursor as well.
             EXPECT_EQ(settings.quick_boxes, 0);
         }},
        {"the notice page comes back to its button", [] {},
         "EEE" + kEnter + "x" + kRight + kEnter + "x" + kEsc + kEsc,
         [] { EXPECT_EQ(cells(1, 1, 3), "┌──"); }},
        {"ESC on the Format Style screen returns to its button", [] {},
         "FF" + kEnter + kEsc + " " + kDown + " " + kEsc + kEsc + kEsc,
         [] {
             // Back on its button after the first ESC, SPACE opens the screen again, and Down and
             // SPACE change a choice there. The last three ESC leave that screen, bring the prompt
             // and end the dialog.
             EXPECT_EQ(settings.format_text, "fa`");
             EXPECT_EQ(menu::format_choices.else_choice, 72);
         }},
        {"F1 on the Format Style screen returns to it", [] {},
         "FF" + kEnter + kDown + kF1 + "x" + " " + "E" + kEsc + kEsc + kEsc,
         [] {
             EXPECT_EQ(settings.format_text, "fa`");
             EXPECT_EQ(cells(1, 1, 3), "┌──");
         }},
        {"leaving the Format Style screen unchanged keeps the text", [] { settings.format_text = "4Ax"; },
         "FF" + kEnter + kEsc + kEsc + kEsc,
         [] { EXPECT_EQ(settings.format_text, "tah"); }},
    };
    for (const ScriptCase& c : cases) {
        fresh_dialog();
        c.before();
        // The case may have changed format_text since fresh_dialog loaded the choices, so they are
        // loaded again.
        menu::load_format_choices();
        EXPECT_EQ(run_keys(c.keys), 27) << c.what;
        c.check();
        // A failed check does not tell which case it belongs to, so the name is added. The loop
        // then stops, because HasFailure stays true and would blame each later case too.
        if (HasFailure()) {
            ADD_FAILURE() << c.what;
            return;
        }
    }
}

TEST_F(Dialog, HelpPage) {
    const char* const lines[] = {
        "                H E L P",
        "                =======",
        "The menu you saw is an alternative to the command-line interface. It is a",
        "dialog box which enables you to perform any commands, select any options, and",
        "define your personal layout style for the reformatting feature. You move about",
        "using the cursor keys, jumping from one field to the nearest in any given",
        "direction. You either type in information or press the <SPACE> bar to toggle",
        "boolean fields, or hit <ENTER> on top of buttons to go ahead with your ",
        "selection, obtain Help/Information, or go into the Format Style screen.",
        "Your selection is stored in the 'KAV.BAT' file, which is both a valid batch",
        "file and the TARVELON configuration file.",
        "",
        "In the 'Files' box, you enter a list of files which are either C source files",
        "or Linker (.LNK) files which are equivalent to a list of C files.",
        "",
        "Tarvelon can do all its operations without the need to open up #include",
        "files. However, if you have #define macros which are equivalent to operators,",
        "you should enter them in the \"#def operators\" field. This is to avoid an",
        "extra space in the formatting of e.g. \"if (not *s)\". Also, if you want",
        "these & other words suppressed from the Index, enter them in the \"ExcList\"",
        "field.",
        "",
        "Hit any key.",
    };
    // Puts something on the screen first, so that a help page which does not wipe it is found out.
    menu::draw_main_screen();
    platform::console_push_keys(kUp);   // both bytes of the key close the page
    menu::show_help();
    EXPECT_FALSE(platform::key_waiting());
    for (int row = 1; row <= 25; ++row) {
        // The page has 23 lines, so rows 24 and 25 must be blank and the array is not read beyond
        // its end.
        std::string expected = row <= 23 ? lines[row - 1] : "";
        expected.resize(80, ' ');
        EXPECT_EQ(screen_row(row), expected) << "row " << row;
        for (int column = 1; column <= 80; ++column) {
            // ASSERT stops at the first wrong cell; otherwise a page in the wrong colour would
            // give up to 2000 reports.
            ASSERT_EQ(platform::console_cell(row, column).text, 7) << row << "," << column;
            ASSERT_EQ(platform::console_cell(row, column).back, 0) << row << "," << column;
        }
    }
}

TEST_F(Dialog, NoticePage) {
    // The key that closes the page has to be waiting already, since show_about keeps control until
    // it returns.
    platform::console_push_keys("x");
    menu::show_about();
    std::string first = "                TARVELON  -  Vintal Soft";
    std::string second = "A C source printer, cross-referencer and reformatter.";
    first.resize(80, ' ');
    second.resize(80, ' ');
    EXPECT_EQ(screen_row(1), first);
    EXPECT_EQ(screen_row(2), second);
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
}

}  // namespace
}  // namespace tarvelon::test
