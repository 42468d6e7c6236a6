/*
 * Shows the options screen and turns keys into changes of the settings until the user leaves.
 * run_dialog fills the field table, which the handlers write through, draws the screen and enters
 * dialog_loop. Each turn there takes one key, from the field editor when the cursor stands on a
 * typed field and from read_key otherwise, and passes it to handle_key. The handlers report back
 * through a Turn whether the command line must be shown again or the dialog is over. current_field
 * and dialog_mode are shared by all of this: the first says what a key acts on, the second what
 * ESC and ENTER mean.
 */
#include "menu/dialog.h"

#include <string>

#include "menu/editing.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "menu/help.h"
#include "menu/menu.h"
#include "menu/screen.h"
#include "options/cmdline.h"
#include "options/config.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::menu {

// Changed by open_format_screen, start_exit_prompt and finish_step, and set back to normal by
// dialog_loop when another key cancels the exit prompt.
int dialog_mode = kModeNormal;

namespace {

using options::settings;

using namespace options::field;

// Strings rather than characters, so that the rows below can be joined with +, which two plain
// literals do not allow.
const std::string kBar = "\xB3";
const std::string kH = "\xC4";

std::string rule(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += kH;
    return line;
}

void write_at(int row, int column, const std::string& text) {
    platform::console_set_cursor(row, column);
    platform::console_write(text);
}

// Sets the field and the cursor together; where current_field alone is assigned, the cursor has to
// be placed by a later step.
void put_cursor_on(int field) {
    current_field = field;
    move_to_field(field);
}

// Guards the redrawing of a previous choice, whose number comes from the settings and need not be
// a field of the table.
bool valid_field(int field) { return field >= 0 && field < options::field::kFieldCount; }

// The command line is shown 75 characters a row on rows 23 and 24.
constexpr std::size_t kShownWidth = 75;

// Always returns 75 characters, so that a shorter text wipes out the longer one shown before. A
// text of 100 characters gives 75 from position 0, and from position 75 the last 25 and 50 blanks.
// What lies beyond 150 is not shown.
std::string shown_part(const std::string& text, std::size_t from) {
    std::string part = from < text.size() ? text.substr(from, kShownWidth) : "";
    part.resize(kShownWidth, ' ');
    return part;
}

// ANSI colour has made the output choice Screen: both choices are drawn again.
void draw_forced_choice(int old_choice) {
    if (old_choice == kScreenChoice) return;
    draw_field(kScreenChoice);
    if (valid_field(old_choice)) draw_field(old_choice);
}

// The note on where the choices are kept, when that is not beside the
// program, on the bottom edge of the command line's frame.
std::string config_place_note() {
    std::string path = options::config_file_path();
    std::string home;
    // The slash is part of the comparison, so that with HOME=/home/u the path /home/u2/f is left
    // alone while /home/u/f becomes ~/f.
    if (platform::get_environment("HOME", home) && home.size() > 1 && path.compare(0, home.size() + 1, home + "/") == 0) {
        path = "~" + path.substr(home.size());
    }
    switch (options::config_place()) {
        case options::ConfigPlace::BesideProgram:
            return "";
        case options::ConfigPlace::UserFolder:
            return " Choices kept in " + path + " ";
        case options::ConfigPlace::NotWritable:
            return " Choices cannot be saved: " + path + " cannot be written ";
    }
    return "";
}

void draw_config_place() {
    constexpr std::size_t kRoom = 74;
    std::string note = config_place_note();
    if (note.empty()) return;
    // Cuts from the front, so that the end of the path stays readable: a note of 90 characters
    // loses its first 20, and " ..." with the remaining 70 fills the 74 columns.
    if (note.size() > kRoom) note = " ..." + note.substr(note.size() - (kRoom - 4));
    platform::console_set_text_colour(kCyan);
    write_at(25, 3, note);
}

// Said once the user's screen is back, so that it stays in sight.
void report_unsaved_choices() {
    if (options::config_place() != options::ConfigPlace::NotWritable) return;
    std::string text = "The choices cannot be saved: KAV.BAT can be written neither beside the program (" +
                       options::config_path_beside_program() + ")";
    const std::string& user = options::config_path_for_user();
    text += user.empty() ? " nor in a folder of your own (HOME is not set).\n" : " nor in " + user + ".\n";
    platform::write_error(text);
}

// draw_frame and draw_button take the column before the row, while write_at and console_set_cursor
// take the row first.
void draw_frames() {
    draw_frame(1, 1, 33, 10, "Commands");
    draw_frame(35, 1, 55, 6, "Goes to");
    draw_frame(57, 1, 79, 21, "Files");
    draw_frame(35, 7, 55, 12, "Format options");
    draw_frame(1, 22, 78, 25, "Equivalent Command Line");
    draw_frame(1, 11, 37, 21, "Printer Configuration");
    draw_frame(39, 13, 55, 21, "Misc.");
}

void draw_commands_frame() {
    draw_command_label(1, "Format      ");
    draw_button(20, 2, "F1=Help");
    const char* labels[] = {"SidePrint", "Tree....", "Index", "Tarvelon..", "Pause", "Page", "Number"};
    for (int slot = 2; slot <= 8; ++slot) draw_command_label(slot, labels[slot - 2]);
    draw_command_label(11, "with modules");
    draw_command_label(13, "QuickPrint");
    std::string length = std::to_string(settings.page_length);
    // Right-aligns the number in three columns, 66 becoming " 66"; a longer number is written in
    // full.
    if (length.size() < 3) length.insert(0, 3 - length.size(), ' ');
    write_at(7, 15, kH + "\xC2" + kH + "Page Length:" + length);
    write_at(8, 15, kH + "\xD9");
}

void draw_output_frames() {
    draw_output_label(1, "Screen");
    // Drawn as a field because its label changes with the settings, unlike the fixed labels around
    // it.
    draw_field(kFileChoice);
    draw_output_label(3, "Printer");
    draw_output_label(4, "Print Spooler");
    write_at(8, 37, "Change");
    write_at(9, 37, "options");
    write_at(10, 37, "for source-");
    write_at(11, 36, " code reformatting");
    draw_button(49, 9, "ENTER");
    draw_frame(48, 8, 54, 10, "");
}

// Starts on the top edge of the printer frame, at row 11, so it has to come after draw_frames.
void draw_printer_frame() {
    platform::console_set_cursor(11, 33);
    write_marked_line("\xBF " + kBar);
    const std::string lines[] = {
        kBar + " Laser       ( )    Type:   _  " + kBar + " \xC0" + rule(2),
        kBar + " Dot Matrix  ( )               \xC0" + rule(3) + "\xBF",
        kBar + " ASCII codes ( )    Use italics:[ ]",
        kBar + " ANSI colour ( )    Extra Lines:[ ]",
        kBar + " Default     ( )    Line Width:___",
        kBar + " Initialise:",
        kBar + " Terminate:",
        kBar + " Italics on:",
        kBar + " Italics off:",
    };
    for (const std::string& line : lines) write_marked_line(line);
}

// Also draws the two buttons that stand inside the Files frame, at columns 59 and 62.
void draw_misc_frame() {
    platform::console_set_cursor(14, 41);
    write_marked_line("TAB sizes:");
    platform::console_set_cursor(15, 43);
    write_marked_line("Input: ");
    platform::console_set_cursor(16, 43);
    write_marked_line("Output:");
    draw_button(41, 20, "Vintal Soft");
    draw_button(41, 18, "#def Operators");
    draw_button(41, 19, "Exclusion List");
    draw_button(59, 20, "Hit ESC to finish");
    draw_button(62, 2, "Clear Files");
}

// ---- Actions ------------------------------------------------------------------

void draw_output_choices(int old_choice) {
    draw_field(kFileChoice);
    if (valid_field(old_choice)) draw_field(old_choice);
}

void act_on_check_box(int field) {
    int& value = *field_table[field].number;
    value = value ? 0 : 1;
    draw_field(field);
    switch (field) {
        case kIndexBox:
            // Numbering is made equal to the index setting, whatever the Number box held before.
            // tree_before_index becomes 1 only with the index on and the tree off; the other three
            // combinations give 0.
            settings.number_lines = settings.make_index;
            draw_field(kNumberBox);
            settings.tree_before_index = settings.make_index && !settings.make_tree ? 1 : 0;
            draw_field(kFileChoice);
            break;
        case kFormatBox: {
            // Toggling the box in either direction sends the output to File. The old choice is
            // kept so that its mark can be redrawn as cleared.
            int old_choice = settings.output_choice;
            settings.output_choice = kFileChoice;
            draw_output_choices(old_choice);
            break;
        }
        case kSidePrintBox:
        case kTreeBox:
        case kBoxesBox:
        case kPauseBox:
            // The label of the File output tells whether kav.txt is written.
            draw_field(kFileChoice);
            break;
        default:
            break;
    }
    move_to_field(field);
}

// The choices of a group share one number, which holds the field number of the chosen one, so
// storing the new number unmarks the old. The store must precede both redraws. Italics then follow
// the output: off for Screen and File, on for Printer and Spooler. A new printer type starts again
// at subtype 1.
void act_on_choice(int field) {
    int& value = *field_table[field].number;
    int old = value;
    value = field;
    if (valid_field(old)) draw_field(old);
    draw_field(field);
    if (field == kScreenChoice || field == kFileChoice) {
        settings.use_italics = 0;
        draw_field(kUseItalicsBox);
    } else if (field == kPrinterChoice || field == kSpoolerChoice) {
        settings.use_italics = 1;
        draw_field(kUseItalicsBox);
    } else if (field >= kFirstPrinterChoice && field <= kLastPrinterChoice) {
        settings.printer_subtype = 1;
        draw_field(kSubtypeDigit);
        select_printer_type(true);
    }
    move_to_field(field);
}

void clear_file_entries() {
    for (int field = kFirstFileEntry; field <= kLastFileEntry; ++field) {
        field_table[field].text->clear();
        draw_field(field);
    }
    put_cursor_on(kFirstFileEntry);
}

// The word lists are edited on the rows of the command line, under their
// prompt.
void open_word_list(int field) {
    field_table[field].column = 3;
    platform::console_set_cursor(23, 3);
    write_blanks(75);
    platform::console_set_cursor(24, 3);
    write_blanks(75);
    platform::console_set_cursor(23, 3);
    platform::console_write(field == kOperatorWords
                                ? "Enter the defined operators, e.g. \"or,and,not\""
                                : "Enter the Index/Tree exclusion list, e.g. \"word1,word2,word3\"");
    // Nothing is edited yet: the next turn of dialog_loop finds a typed field here and starts the
    // editor.
    current_field = field;
}

void back_to_main_screen(int field) {
    draw_main_screen();
    // Set before show_command_line, which ends by moving the cursor to current_field.
    current_field = field;
    show_command_line();
}

void show_help_page() {
    if (dialog_mode == kModeFormatScreen) {
        // The format choices stay as they are: the help only interrupts the
        // screen of pictures.
        int field = current_field;
        show_help();
        show_format_screen();
        put_cursor_on(field);
        return;
    }
    show_help();
    back_to_main_screen(kHelpButton);
}

// The mode set here makes the next ESC store the format choices and return to the main screen,
// instead of asking about the exit.
void open_format_screen() {
    show_format_screen();
    put_cursor_on(kLeaveFormatButton);
    dialog_mode = kModeFormatScreen;
}

// The prompt takes the place of the "Hit ESC to finish" button. Its answer mark fills columns 75
// to 77 of row 21, and the cursor waits in the middle, at 76, not on the button that current_field
// names.
void start_exit_prompt() {
    dialog_mode = kModeExitPrompt;
    platform::console_set_cursor(20, 59);
    platform::console_write("ESC=Exit, RETURN=Do");
    platform::console_bell();
    platform::console_set_cursor(21, 75);
    platform::console_write("< >");
    current_field = kFinishButton;
    platform::console_set_cursor(21, 76);
}

// ESC, or the buttons that stand for it. True when the dialog ends.
bool finish_step() {
    switch (dialog_mode) {
        case kModeFormatScreen:
            store_format_choices();
            dialog_mode = kModeNormal;
            back_to_main_screen(kFormatButton);
            return false;
        case kModeExitPrompt:
            return true;
        default:
            start_exit_prompt();
            return false;
    }
}

// Made afresh for every key, so a request never carries over into the next turn.
struct Turn {
    bool refresh_wanted = false;
    bool finished = false;
};

void act_on_button(int field, Turn& turn) {
    switch (field) {
        case kFormatButton:
            open_format_screen();
            break;
        case kHelpButton:
            show_help_page();
            break;
        case kFinishButton:
        case kLeaveFormatButton:
            turn.finished = finish_step();
            break;
        case kNoticeButton:
            show_about();
            back_to_main_screen(kNoticeButton);
            break;
        case kClearFilesButton:
            clear_file_entries();
            turn.refresh_wanted = true;
            break;
        case kOperatorsButton:
        case kExclusionsButton:
            // Each word list comes two places after its button in the field numbering.
            // edit_current_field subtracts the same 2 to return, so the two must change together.
            open_word_list(field + 2);
            break;
        default:
            break;
    }
}

// SPACE or ENTER on the current field.
void act_on_field(Turn& turn) {
    // Kept in a local, because the actions may move current_field to another field.
    int field = current_field;
    switch (field_table[field].kind) {
        case kCheckBox:
            act_on_check_box(field);
            turn.refresh_wanted = true;
            break;
        case kChoice:
            act_on_choice(field);
            turn.refresh_wanted = true;
            break;
        case kButton:
            act_on_button(field, turn);
            break;
        default:
            break;
    }
}

bool is_edited(int field) {
    int kind = field_table[field].kind;
    return kind == kNumber || kind == kText || kind == kCodeList;
}

// A typed field is being edited as soon as the cursor stands on it.
int edit_current_field(Turn& turn) {
    if (current_field == kOperatorWords || current_field == kExclusionWords) {
        // Clears the rows and writes the prompt again, so that it is in place however the cursor
        // came to the list.
        open_word_list(current_field);
    }
    int key = edit_field(current_field);
    if (current_field == kOperatorWords || current_field == kExclusionWords) {
        // Done before the closing key is handled, so that navigation starts from the button and
        // not from the list.
        put_cursor_on(current_field - 2);
    } else {
        turn.refresh_wanted = true;
    }
    // ENTER only closes the edit and moves on. Passed on as it is, it would press the button just
    // returned to and open the word list again.
    return key == kKeyEnter ? kKeyDown : key;
}

void handle_key(int key, Turn& turn) {
    switch (key) {
        case kKeyTab:
        case kKeyDown:
        case kKeyShiftTab:
        case kKeyUp:
        case kKeyRight:
        case kKeyLeft:
            navigate(key);
            break;
        case kKeyF1:
            show_help_page();
            break;
        case kKeyEnter:
            // ENTER ends the dialog here just as ESC does; the two answers differ only in the key
            // that run_dialog returns.
            if (dialog_mode == kModeExitPrompt) {
                turn.finished = true;
            } else {
                act_on_field(turn);
            }
            break;
        case kKeySpace:
            act_on_field(turn);
            break;
        case kKeyEsc:
            turn.finished = finish_step();
            break;
        default:
            find_hot_key(key);
            break;
    }
}

int dialog_loop() {
    while (true) {
        Turn turn;
        int key = is_edited(current_field) ? edit_current_field(turn) : read_key();
        // Any other key cancels the prompt but is not lost: it is still handled below, now in
        // normal mode.
        if (dialog_mode == kModeExitPrompt && key != kKeyEsc && key != kKeyEnter) {
            dialog_mode = kModeNormal;
            // This text has 19 characters, as many as "ESC=Exit, RETURN=Do", so it covers the
            // whole prompt.
            draw_button(59, 20, "Hit ESC to finish. ");
        }
        handle_key(key, turn);
        if (turn.finished) return key;
        // On the format screen the request is dropped, since rows 23 and 24 would be written over
        // that screen. back_to_main_screen shows the line on the way out.
        if (turn.refresh_wanted && dialog_mode == kModeNormal) show_command_line();
        // An edit ended by ESC still changed the choices the prompt asks
        // about; the cursor stays in the prompt's mark.
        if (turn.refresh_wanted && dialog_mode == kModeExitPrompt) {
            show_command_line();
            platform::console_set_cursor(21, 76);
        }
    }
}

}  // namespace

// Frames come first, because later steps write on their edges: the printer rows at row 11 and the
// note on the saved choices at row 25. The field values go in last.
void draw_main_screen() {
    platform::console_set_text_colour(kLightGrey);
    platform::console_set_background(kBlack);
    platform::console_clear();
    draw_frames();
    draw_commands_frame();
    draw_output_frames();
    draw_printer_frame();
    draw_misc_frame();
    draw_config_place();
    for (int field = 0; field <= kLastMainField; ++field) draw_field(field);
}

void select_printer_type(bool reset_subtype) {
    options::PrinterProfile& p = settings.profile;
    if (settings.printer_kind == options::kPrinterAnsi) {
        // The colour codes only mean something on the screen.
        int old_choice = settings.output_choice;
        // Must happen before the output choice is read below, because the italics setting is
        // worked out from it.
        settings.output_choice = kScreenChoice;
        draw_forced_choice(old_choice);
    }
    options::select_printer_profile(options::printer_profile_letter(), true);
    if (reset_subtype) settings.printer_subtype = 1;
    int choice = settings.output_choice;
    int kind = settings.printer_kind;
    // Uses the subtype after a possible reset, so a newly chosen dot matrix printer, at subtype 1,
    // gets extra lines.
    bool dot_matrix_lines = kind == options::kPrinterDotMatrix &&
                            (settings.printer_subtype == 1 || settings.printer_subtype == 2);
    // ANSI colour turns this on although its output is the Screen, for which act_on_choice turns
    // it off.
    settings.use_italics = choice == kPrinterChoice || choice == kSpoolerChoice || kind == options::kPrinterAnsi;
    settings.extra_lines = dot_matrix_lines ? 1 : 0;
    if (kind == options::kPrinterAnsi && p.comment_on_codes.size() > 3) {
        // The fourth character of the code text carries the subtype as one digit, so subtype 2
        // writes '2'. Only 0 to 9 give a digit, and the length test keeps the index inside the
        // text.
        p.comment_on_codes[3] = static_cast<char>('0' + settings.printer_subtype);
    }
    const int shown[] = {kUseItalicsBox, kExtraLinesBox, current_field, kScreenChoice, kInitCodes,
                         kFinalCodes, kCommentOnCodes, kCommentOffCodes, kSubtypeDigit};
    for (int field : shown) draw_field(field);
    for (int field = kFirstPrinterChoice; field <= kLastPrinterChoice; ++field) draw_field(field);
    move_to_field(current_field);
}

void show_command_line() {
    // Building the line can itself change settings, so the fields concerned are redrawn before the
    // text is shown.
    options::ShownCommandLine shown = options::build_shown_command_line();
    if (shown.choice.forced) draw_forced_choice(shown.choice.old_choice);
    if (shown.italics_turned_off) draw_field(kUseItalicsBox);
    const std::string& text = options::command_line_text();
    platform::console_set_text_colour(kCyan);
    platform::console_set_cursor(24, 3);
    platform::console_write(shown_part(text, kShownWidth));
    platform::console_set_cursor(23, 3);
    platform::console_write(shown_part(text, 0));
    // The light grey set here keeps fields drawn later from coming out in the cyan of the command
    // line.
    platform::console_set_text_colour(kLightGrey);
    move_to_field(current_field);
}

// Lets another run in the same process start from nothing. The field table is left empty, so
// set_up_field_table has to run before any field is drawn or changed.
void reset_menu() {
    for (DialogField& f : field_table) f = DialogField{};
    current_field = 0;
    dialog_mode = kModeNormal;
    format_choices = FormatChoices{};
}

// Returns the key that ended the dialog, ESC or ENTER. Both terminal checks stand before the first
// drawing, and end_run does not come back: it leaves by an exception. The message on unsaved
// choices waits until console_end_dialog has given the screen back.
int run_dialog() {
    set_up_field_table();
    load_format_choices();
    // Keys from a terminal mean a person waits for the screen: with the
    // output going elsewhere they would see nothing.
    if (platform::keyboard_is_terminal() && !platform::screen_is_terminal()) {
        platform::write_error("The dialog needs a terminal: standard output is not one.\n");
        platform::end_run(platform::kExitUserAbort);
    }
    if (!platform::console_begin_dialog()) {
        platform::write_error("The dialog needs a terminal of 80 columns and 25 rows.\n");
        platform::end_run(platform::kExitUserAbort);
    }
    dialog_mode = kModeNormal;
    draw_main_screen();
    current_field = 0;
    show_command_line();
    put_cursor_on(0);
    int key = dialog_loop();
    platform::console_end_dialog();
    report_unsaved_choices();
    return key;
}

}  // namespace tarvelon::menu
