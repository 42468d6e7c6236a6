#include "options/cmdline.h"

#include <string_view>

#include "options/config.h"
#include "options/parser.h"
#include "options/settings.h"
#include "options/file_list.h"

namespace tarvelon::options {

namespace {

struct CommandLineState {
    std::string command_line;   // begun with the program's name
    std::string leftover;       // the printer-code options only
};

CommandLineState cmd;

// Reformatting alone, into kav.txt: the run needs no /F (completion sends a
// reformat without printouts to a file by itself) and no printer codes.
bool format_only_to_file() {
    const Settings& s = settings;
    return s.output_choice == kChoiceFile && s.reformat && !printing_requested() && !s.make_index &&
           !s.make_tree;
}

std::string digit_text(int value) {
    if (value >= 0 && value <= 9) return std::string(1, static_cast<char>('0' + value));
    return std::to_string(value);
}

void append_printer_type(std::string& text) {
    switch (settings.printer_kind) {
        case kPrinterLaser: text += "/L" + digit_text(settings.printer_subtype); break;
        case kPrinterDotMatrix: text += "/E" + digit_text(settings.printer_subtype); break;
        case kPrinterAnsi: text += "/C" + digit_text(settings.printer_subtype); break;
        case kPrinterAscii: text += "/A"; break;
        default: break;
    }
}

void append_output(std::string& text) {
    int choice = settings.output_choice;
    if (choice == kChoiceScreen && settings.printer_kind != kPrinterAnsi) {
        text += "/S";
    } else if ((choice == kChoiceFile || choice == kChoiceSpooler) && !format_only_to_file()) {
        text += "/F";
    }
}

void append_tabs(std::string& text) {
    if (settings.input_tab_size == 8) return;
    text += "/T" + std::to_string(settings.input_tab_size);
    int out = settings.output_tab_size;
    if (out != 0 && out < 20) text += "," + std::to_string(out);
}

struct CodeOption {
    const char* option;
    const std::string* current;
    const std::string* profile_default;
};

// The user's lists where they differ from the lists the printer type brings;
// with every_list set all four are written, so that reading them back
// restores each list whatever the command line set it to.
void append_code_lists(std::string& text, bool every_list) {
    static const std::string kEmpty;
    const Settings& s = settings;
    bool italics = s.use_italics != 0;
    const CodeOption options[] = {
        {"/Pi", italics ? &s.profile.init_codes : &kEmpty, &s.profile_init_codes},
        {"/Pf", italics ? &s.profile.final_codes : &kEmpty, &s.profile_final_codes},
        {"/P/*", italics ? &s.profile.comment_on_codes : &kEmpty, &s.profile_comment_on_codes},
        {"/P*/", italics ? &s.profile.comment_off_codes : &kEmpty, &s.profile_comment_off_codes},
    };
    for (const CodeOption& o : options) {
        if (every_list || *o.current != *o.profile_default) {
            text += o.option;
            text += format_code_list(*o.current);
        }
    }
}

void append_commands(std::string& text) {
    const Settings& s = settings;
    if (s.print_boxes && s.quick_boxes) text += "/Q";
    if (s.print_boxes) text += "/PRINT";
    if (s.print_side_bar) text += "/SIDE";
    std::string tree = s.make_tree ? (s.tree_modules ? "/TREEM" : "/TREE") : "";
    std::string index = s.make_index ? (s.use_exclusions ? "/INDEXC" : "/INDEX") : "";
    text += s.tree_before_index ? tree + index : index + tree;
    std::string length = s.page_length != 0 ? std::to_string(s.page_length) : "";
    if (s.pause_pages) text += "/PAUSE" + length;
    if (s.form_feeds) text += "/PAGE" + length;
    if (s.number_lines && !s.make_index) text += "/NUMBER";
    if (s.reformat) {
        text += "/FORMAT";
        if (s.format_text != "da`") text += "(" + s.format_text + ")";
    }
}

// A file entry as the configuration reader and the file list will read it
// back: the default extension is left for them to add again, and a name the
// option language would take for an option or a batch parameter is kept a
// name.
std::string file_entry_word(const std::string& name) {
    std::string word = name;
    if (word.size() > 2 && word.compare(word.size() - 2, 2, ".C") == 0) {
        std::string shorter = word.substr(0, word.size() - 2);
        if (add_default_extension(shorter) == word) word = shorter;
    }
    if (word[0] == '/') {
        word[0] = '\\';
    } else if (word[0] == '-' || word[0] == '%') {
        word = ".\\" + word;
    }
    return word;
}

void append_file_entries(std::string& text) {
    for (int slot = 0; slot < kDialogFileEntries; ++slot) {
        const std::string& name = file_name(slot);
        if (!name.empty()) text += " " + file_entry_word(name);
    }
}

enum class CommandLineUse { Saved, Shown };

bool build_command_line(CommandLineUse use) {
    std::string& text = cmd.command_line;
    text = program_name();
    append_printer_type(text);
    append_output(text);
    append_tabs(text);
    if (settings.extra_lines != settings.profile_extra_lines) text += "/X";
    if (settings.line_width != 79) text += "/Pw" + std::to_string(settings.line_width + 1);
    bool italics_turned_off = false;
    if (format_only_to_file() && use == CommandLineUse::Shown) {
        if (settings.use_italics != 0) {
            settings.use_italics = 0;
            italics_turned_off = true;
        }
    } else {
        append_code_lists(text, false);
    }
    append_commands(text);
    append_file_entries(text);
    return italics_turned_off;
}

}  // namespace

// The printer type may force the output choice (ANSI colour means the
// screen), so the profile is looked at before the output is written.
void build_saved_command_line() {
    learn_profile_defaults();
    build_command_line(CommandLineUse::Saved);
}

ShownCommandLine build_shown_command_line() {
    ShownCommandLine shown;
    shown.choice = learn_profile_defaults();
    shown.italics_turned_off = build_command_line(CommandLineUse::Shown);
    return shown;
}

void build_leftover_options() {
    learn_profile_defaults();
    cmd.leftover.clear();
    append_code_lists(cmd.leftover, true);
}

const std::string& command_line_text() { return cmd.command_line; }
const std::string& leftover_text() { return cmd.leftover; }

int printer_profile_letter() {
    switch (settings.printer_kind) {
        case kPrinterLaser: return settings.printer_subtype;
        case kPrinterDotMatrix: return '0' + settings.printer_subtype;
        case kPrinterAscii: return 'A';
        case kPrinterAnsi: return 'C';
        default: return 'I';
    }
}

ChoiceForced learn_profile_defaults() {
    PrinterProfile& p = settings.profile;
    const std::string init = p.init_codes, final_ = p.final_codes;
    const std::string comment_on = p.comment_on_codes, comment_off = p.comment_off_codes;
    ChoiceForced forced;
    if (settings.printer_kind == kPrinterAnsi) {
        // The colour codes only mean something on the screen.
        forced = ChoiceForced{settings.output_choice != kChoiceScreen, settings.output_choice};
        settings.output_choice = kChoiceScreen;
    }
    select_printer_profile(printer_profile_letter(), false);
    if (settings.output_choice == kChoiceScreen) {
        settings.profile_init_codes.clear();
        settings.profile_final_codes.clear();
        settings.profile_comment_on_codes.clear();
        settings.profile_comment_off_codes.clear();
    } else {
        settings.profile_init_codes = p.init_codes;
        settings.profile_final_codes = p.final_codes;
        settings.profile_comment_on_codes = p.comment_on_codes;
        settings.profile_comment_off_codes = p.comment_off_codes;
    }
    settings.profile_extra_lines = settings.printer_kind == kPrinterDotMatrix &&
                                           (settings.printer_subtype == 1 || settings.printer_subtype == 2)
                                       ? 1
                                       : 0;
    p.init_codes = init;
    p.final_codes = final_;
    p.comment_on_codes = comment_on;
    p.comment_off_codes = comment_off;
    return forced;
}

void reset_command_line() { cmd = CommandLineState{}; }

}  // namespace tarvelon::options
