/*
 * Puts choices into the global settings, has a command line built from them and compares it with
 * an exact expected text. The same settings feed three builders: the line to be saved, the line
 * drawn in the dialog, and the leftover printer lists. Settings, file entries and the in-memory
 * console are shared by the whole process, so the fixture resets them before a test and the table
 * loops reset them again before a row. A printer type is installed before single fields are
 * changed. One test closes the circle by feeding a built line to the option parser.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "dialog_state.h"
#include "menu/dialog.h"
#include "menu/format_screen.h"
#include "menu/editing.h"
#include "menu/fields.h"
#include "options/cmdline.h"
#include "options/config.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "options/file_list.h"
#include "run/driver.h"

namespace tarvelon::test {
namespace {

using options::settings;

// Defaults, the Default printer, output to the printer with italics (as
// choosing Printer in the dialog leaves them), no file entries.
void fresh_settings() {
    platform::console_use_memory_only(true);
    run::reset_run();
    options::set_up_config_path();
    // Has to come before the assignments below, which it could otherwise undo. The printer is the
    // output a row starts from, and it is written as no option at all: a row that only sets a line
    // width expects just /Pw132.
    options::set_defaults();
    settings.use_italics = 1;
    settings.output_choice = options::kChoicePrinter;
    for (int slot = 0; slot < options::kDialogFileEntries; ++slot) options::set_file_name(slot, "");
    menu::set_up_field_table();
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { fresh_settings(); }
    void TearDown() override { leave_dialog_state(); }
};

// Installs a printer type as choosing it in the dialog does.
void choose_printer(int kind, int subtype, int output) {
    // The three choices go in first because select_printer_type is not told the kind and has to
    // find it in the settings. Fields a row wants different, such as extra_lines or an init list,
    // are set after this call, so that they stand whatever the type installs.
    settings.output_choice = output;
    settings.printer_kind = kind;
    settings.printer_subtype = subtype;
    menu::select_printer_type(false);
}

// The command line as KAV.BAT keeps it, as the dialog shows it, or the
// leftover printer-code options alone.
enum class Built { Saved, Shown, Leftover };

// The saved and the shown line both end up in command_line_text(), so a later build replaces the
// earlier text; returning a copy lets a test compare the two. The leftover options have a text of
// their own, hence the direct return in that case.
std::string built(Built what) {
    switch (what) {
        case Built::Saved: options::build_saved_command_line(); break;
        case Built::Shown: menu::show_command_line(); break;
        case Built::Leftover: options::build_leftover_options(); return options::leftover_text();
    }
    return options::command_line_text();
}

struct Case {
    const char* what;
    std::function<void()> set_up;
    std::string expected;   // after the program's name
};

TEST_F(CommandLine, Cases) {
    const Case cases[] = {
        {"default printer, one file", [] { options::set_file_name(0, "prog.c"); }, " prog.c"},
        {"the default extension is left out", [] { options::set_file_name(0, "PROG.C"); }, " PROG"},
        {"screen output",
         [] {
             settings.output_choice = options::kChoiceScreen;
             settings.use_italics = 0;
         },
         "/S"},
        {"screen output with italics",
         [] { settings.output_choice = options::kChoiceScreen; }, "/S/P/*27,52/P*/27,53"},
        {"dot matrix 1 to a file, boxes with numbers",
         [] {
             choose_printer(options::kPrinterDotMatrix, 1, options::kChoiceFile);
             settings.use_italics = 1;
             settings.print_boxes = 1;
             // Numbers get /NUMBER here because no index is made. With /INDEX they are left out,
             // since reading /INDEX turns them on by itself.
             settings.number_lines = 1;
         },
         "/E1/F/PRINT/NUMBER"},
        {"page length with the pause",
         [] {
             settings.pause_pages = 1;
             settings.page_length = 60;
         },
         "/PAUSE60"},
        {"page length with form feeds",
         [] {
             settings.form_feeds = 1;
             settings.page_length = 66;
         },
         "/PAGE66"},
        {"pause without a page length", [] { settings.pause_pages = 1; }, "/PAUSE"},
        {"index before the tree, with exclusions",
         [] {
             settings.make_index = 1;
             settings.make_tree = 1;
             settings.use_exclusions = 1;
             // The order of the two words carries this flag: the parser sets it to 0 for
             // /INDEX/TREE and to 1 for /TREE/INDEX. The C on INDEXC stands for the exclusions.
             settings.tree_before_index = 0;
             settings.number_lines = 1;
         },
         "/INDEXC/TREE"},
        {"tree with modules before the index",
         [] {
             settings.make_index = 1;
             settings.make_tree = 1;
             settings.tree_modules = 1;
         },
         "/TREEM/INDEX"},
        {"line width", [] { settings.line_width = 131; }, "/Pw132"},
        {"output tabs alone are not written", [] { settings.output_tab_size = 4; }, ""},
        {"input and output tabs",
         [] {
             settings.input_tab_size = 4;
             settings.output_tab_size = 4;
         },
         "/T4,4"},
        {"input tabs, output tabs of 20 or more",
         [] {
             settings.input_tab_size = 3;
             settings.output_tab_size = 999;
         },
         "/T3"},
        {"italics off, dot matrix 1 to a file",
         [] {
             choose_printer(options::kPrinterDotMatrix, 1, options::kChoiceFile);
             settings.use_italics = 0;
         },
         "/E1/F/Pi/Pf/P/*/P*/"},
        {"reformatting only, to a file",
         [] {
             // No /F is expected: a line with /FORMAT and no other work is read back as output to
             // a file. The italics codes are missing too, because building this line switches
             // italics off.
             settings.output_choice = options::kChoiceFile;
             settings.reformat = 1;
             settings.use_italics = 1;
         },
         "/FORMAT"},
        {"a format text of its own",
         [] {
             settings.reformat = 1;
             settings.format_text = "sio3";
         },
         "/FORMAT(sio3)"},
        {"quick boxes and side bars",
         [] {
             settings.print_boxes = 1;
             settings.quick_boxes = 1;
             settings.print_side_bar = 1;
         },
         "/Q/PRINT/SIDE"},
        {"quick without boxes is not written", [] { settings.quick_boxes = 1; }, ""},
        {"numbers come with the index",
         [] {
             settings.make_index = 1;
             settings.number_lines = 1;
             settings.tree_before_index = 0;
         },
         "/INDEX"},
        {"spooler output", [] { settings.output_choice = options::kChoiceSpooler; }, "/F"},
        {"laser 2", [] { choose_printer(options::kPrinterLaser, 2, options::kChoicePrinter); }, "/L2"},
        {"ascii", [] { choose_printer(options::kPrinterAscii, 1, options::kChoicePrinter); }, "/A"},
        {"ansi colour needs no /S",
         [] { choose_printer(options::kPrinterAnsi, 4, options::kChoiceScreen); },
         "/C4/P/*27,91,51,52,109/P*/27,91,48,109"},
        {"ansi colour with the spooler chosen after it: the screen it is",
         [] {
             choose_printer(options::kPrinterAnsi, 1, options::kChoiceScreen);
             settings.output_choice = options::kChoiceSpooler;
         },
         "/C1/P/*27,91,51,49,109/P*/27,91,48,109"},
        {"extra lines against the profile",
         [] {
             // /X flips the flag, so it is written when the setting differs from the printer's own
             // value. Laser 1 starts at 0 and is set to 1 here; dot matrix 2 starts at 1 and is
             // set to 0 in the next row; both need one /X.
             choose_printer(options::kPrinterLaser, 1, options::kChoicePrinter);
             settings.extra_lines = 1;
         },
         "/L1/X"},
        {"extra lines taken off dot matrix 2",
         [] {
             choose_printer(options::kPrinterDotMatrix, 2, options::kChoicePrinter);
             settings.extra_lines = 0;
         },
         "/E2/X"},
        {"a changed initialisation list",
         [] {
             settings.use_italics = 1;
             // The literal is in two pieces because E is a hex digit and would otherwise be taken
             // into the \x1b escape. The bytes are 27 and 69, as the expected /Pi27,69 says.
             settings.profile.init_codes = "\x1b" "E";
         },
         "/Pi27,69"},
        {"a list emptied", [] {
             settings.use_italics = 1;
             settings.profile.comment_on_codes.clear();
         },
         "/P/*"},
        {"everything in its order",
         [] {
             choose_printer(options::kPrinterLaser, 1, options::kChoiceFile);
             settings.use_italics = 1;
             settings.input_tab_size = 4;
             settings.output_tab_size = 2;
             settings.extra_lines = 1;
             // line_width is held one below the number in the option, so 99 is written as /Pw100.
             settings.line_width = 99;
             settings.print_boxes = 1;
             settings.quick_boxes = 1;
             settings.print_side_bar = 1;
             settings.make_tree = 1;
             settings.make_index = 1;
             settings.pause_pages = 1;
             settings.form_feeds = 1;
             settings.page_length = 50;
             settings.number_lines = 1;
             settings.reformat = 1;
             settings.format_text = "sio";
             options::set_file_name(0, "A.C");
             options::set_file_name(3, "b.h");
         },
         "/L1/F/T4,2/X/Pw100/Q/PRINT/SIDE/TREE/INDEX/PAUSE50/PAGE50/FORMAT(sio) A b.h"},
    };
    // SetUp runs once for the whole test, so each row resets the settings itself before its own
    // changes. EXPECT_EQ lets the remaining rows run after a mismatch, and c.what names the row.
    for (const Case& c : cases) {
        fresh_settings();
        c.set_up();
        EXPECT_EQ(built(Built::Saved), options::program_name() + c.expected) << c.what;
    }
}

TEST_F(CommandLine, FileEntriesStayNamesWhenReadBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"prog.c", "prog.c"},
        {"PROG.C", "PROG"},
        {"prog.C", "prog.C"},   // without ".C" it would come back as prog.c
        {"A.B.C", "A.B.C"},
        {"..\\X.C", "..\\X"},
        {"/tmp/x.c", "\\tmp/x.c"},
        {"-x.c", ".\\-x.c"},
        {"%1.C", ".\\%1"},
    };
    for (const auto& [entry, word] : cases) {
        fresh_settings();
        options::set_file_name(0, entry);
        EXPECT_EQ(built(Built::Saved), options::program_name() + " " + word) << entry;
    }
}

TEST_F(CommandLine, EveryFileEntryInOrder) {
    for (int slot = 0; slot < options::kDialogFileEntries; ++slot) {
        if (slot % 2 == 0) options::set_file_name(slot, "F" + std::to_string(slot) + ".C");
    }
    options::set_file_name(17, "BEYOND.C");   // not a dialog entry
    EXPECT_EQ(built(Built::Saved), options::program_name() + " F0 F2 F4 F6 F8 F10 F12 F14 F16");
}

TEST_F(CommandLine, LeftoverHoldsEveryCodeList) {
    choose_printer(options::kPrinterDotMatrix, 1, options::kChoiceFile);
    settings.use_italics = 1;
    settings.extra_lines = 0;       // never part of the leftover options
    settings.line_width = 131;
    EXPECT_EQ(built(Built::Leftover), "/Pi27,65,8/Pf27,64/P/*27,52/P*/27,53");
    fresh_settings();
    settings.use_italics = 1;
    settings.profile.comment_on_codes.clear();
    EXPECT_EQ(built(Built::Leftover), "/Pi/Pf/P/*/P*/27,53");
}

TEST_F(CommandLine, ReformatOnlyDisplayTurnsItalicsOff) {
    settings.output_choice = options::kChoiceFile;
    settings.reformat = 1;
    settings.use_italics = 1;
    settings.profile.init_codes = "\x01";
    // The box is drawn while italics are still on. Without this step the blank found at the end
    // would prove nothing, as the star might never have been there.
    menu::draw_field(25);
    EXPECT_EQ(platform::console_cell(14, 35).ch, '*');
    // Building the text changes the settings as well: it turns italics off and redraws the box.
    // The init list set to \x01 above is dropped too, where other output would have needed /Pi1.
    EXPECT_EQ(built(Built::Shown), options::program_name() + "/FORMAT");
    EXPECT_EQ(settings.use_italics, 0);
    EXPECT_EQ(platform::console_cell(14, 35).ch, ' ');   // the Use italics box drawn empty
}

// The display and the saved file must say the same: the printer type that
// forces the screen does so before the output is written.
TEST_F(CommandLine, AnsiColourShowsTheOutputItForces) {
    choose_printer(options::kPrinterAnsi, 1, options::kChoiceScreen);
    // Set by hand after the type was installed, so the settings contradict each other until the
    // line is built. The build puts the screen back, and the marks in column 38 must follow.
    settings.output_choice = options::kChoiceFile;
    const std::string shown = built(Built::Shown);
    EXPECT_EQ(shown, options::program_name() + "/C1/P/*27,91,51,49,109/P*/27,91,48,109");
    EXPECT_EQ(settings.output_choice, options::kChoiceScreen);
    EXPECT_EQ(built(Built::Saved), shown);
    EXPECT_EQ(platform::console_cell(2, 38).ch, '*');
    EXPECT_EQ(platform::console_cell(3, 38).ch, ' ');
}

// Two sets of lists with similar names are at work. settings.profile holds the user's codes, which
// a build must not touch; settings.profile_init_codes and its neighbours are filled during the
// build with the chosen type's own values. The result of built() is ignored here because only
// these side effects matter.
TEST_F(CommandLine, ProfileDefaultsLeaveTheUsersLists) {
    choose_printer(options::kPrinterDotMatrix, 2, options::kChoicePrinter);
    settings.profile.init_codes = "\x05";
    built(Built::Saved);
    EXPECT_EQ(settings.profile.init_codes, "\x05");
    EXPECT_EQ(settings.profile_init_codes, "\x1b" "R\x0a\x1b" "1");
    EXPECT_EQ(settings.profile_extra_lines, 1);
    settings.output_choice = options::kChoiceScreen;
    built(Built::Saved);
    // For the screen the init list to compare with is empty, while the extra lines keep the 1 of
    // dot matrix 2.
    EXPECT_EQ(settings.profile_init_codes, "");
    EXPECT_EQ(settings.profile_extra_lines, 1);
    EXPECT_EQ(settings.profile.init_codes, "\x05");
}

std::string row_text(int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(platform::console_cell(row, c).ch);
    return text;
}

TEST_F(CommandLine, DisplayOnRows23And24) {
    settings.output_choice = options::kChoiceScreen;
    settings.use_italics = 0;
    const std::string name = options::program_name();
    std::string expected = name + "/S";
    for (int slot = 0; slot < 8; ++slot) {
        std::string file = "FILE" + std::to_string(slot) + ".H";
        options::set_file_name(slot, file);
        expected += " " + file;
    }
    // The text has to run past the 75 columns of the first row, or the second row would have
    // nothing to show. The ASSERT also keeps substr(75) from throwing on a shorter text.
    ASSERT_GT(expected.size(), 75u);
    built(Built::Shown);
    std::string first = expected.substr(0, 75);
    std::string second = expected.substr(75);
    // The rest of row 24 is expected to be drawn as blanks, so anything left from an earlier
    // display would show up here.
    second.resize(75, ' ');
    EXPECT_EQ(row_text(23, 3, 75), first);
    EXPECT_EQ(row_text(24, 3, 75), second);
    EXPECT_EQ(platform::console_cell(23, 3).text, 3);
    // Columns 3 to 77 are the 75 cells of a row; the first cell of the first row and the last of
    // the second are checked for their attribute.
    EXPECT_EQ(platform::console_cell(24, 77).text, 3);
    int row, column;
    platform::console_cursor(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 4);   // back on field 0
}

// The command line is read back by the option parser into the same settings.
TEST_F(CommandLine, ReadBackGivesTheSameSettings) {
    choose_printer(options::kPrinterLaser, 3, options::kChoiceFile);
    settings.use_italics = 1;
    settings.line_width = 131;
    settings.input_tab_size = 4;
    settings.output_tab_size = 4;
    settings.make_index = 1;
    settings.make_tree = 1;
    settings.tree_before_index = 0;
    settings.pause_pages = 1;
    settings.page_length = 60;
    settings.profile.comment_off_codes = "\x1b" "9";
    built(Built::Saved);
    std::string text = options::command_line_text();
    options::set_defaults();
    // The parser starts behind the program's name, at the first option. The text was copied before
    // set_defaults, so the settings checked below can come only from reading it.
    options::use_option_text(text, options::program_name().size());
    options::parse_options();
    EXPECT_TRUE(options::at_text_end());
    EXPECT_EQ(settings.printer_kind, options::kPrinterLaser);
    EXPECT_EQ(settings.printer_subtype, 3);
    // The parser answers in output_target, not in the output_choice that the dialog works with.
    EXPECT_EQ(settings.output_target, options::OutputTarget::File);
    EXPECT_EQ(settings.line_width, 131);
    EXPECT_EQ(settings.input_tab_size, 4);
    EXPECT_EQ(settings.output_tab_size, 4);
    EXPECT_EQ(settings.make_index, 1);
    EXPECT_EQ(settings.make_tree, 1);
    EXPECT_EQ(settings.tree_before_index, 0);
    EXPECT_EQ(settings.pause_pages, 1);
    EXPECT_EQ(settings.page_length, 60);
    EXPECT_EQ(settings.profile.comment_off_codes, "\x1b" "9");
    // This list was never set in the test. It comes with laser 3 itself, so /L3 has to install it
    // on the way back.
    EXPECT_EQ(settings.profile.init_codes, "\x1b(44X");
}

}  // namespace
}  // namespace tarvelon::test
