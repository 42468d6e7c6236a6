#include "run/driver.h"

#include <string_view>

#include "menu/menu.h"
#include "options/config.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "print/printouts.h"
#include "reformat/reformat.h"
#include "run/channel.h"
#include "run/file_list.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::run {

namespace {

using options::OutputTarget;
using options::settings;

struct RunState {
    int module = 0;
};

RunState run_state;

bool printing_requested() {
    return settings.print_boxes || settings.print_normal || settings.print_side_bar;
}

// The word starts with "." or ".." of a relative path: the extension is looked
// for from its third character on. Only the last path component counts.
std::size_t extension_dot(std::string_view word) {
    std::size_t last = word.find_last_of("/\\");
    std::size_t start = last == std::string_view::npos ? 0 : last + 1;
    std::size_t from = start;
    if (from < word.size() && word[from] == '.') from += 2;
    if (from >= word.size()) return std::string_view::npos;
    return word.find('.', from);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int x = static_cast<unsigned char>(a[i]);
        int y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

void add_to_list(std::string name) {
    set_file_name(file_list.count, std::move(name));
    file_list.count += 1;
}

// A linker response file: the first object name of each line, as a C file,
// up to the first line that holds no '+'.
void read_response_file(const std::string& word) {
    platform::InputFile in;
    if (!platform::open_input(in, word)) {
        add_to_list(word);
        return;
    }
    bool more = true;
    while (more) {
        std::string line;
        int c;
        while ((c = platform::read_byte(in)) >= 0 && c != '\n') line += static_cast<char>(c);
        if (c < 0 && line.empty()) break;
        more = line.find('+') != std::string::npos;
        std::size_t first = line.find_first_not_of(" \t");
        std::string name = first == std::string::npos ? std::string() : line.substr(first);
        std::size_t dot = extension_dot(name);
        if (dot != std::string::npos) {
            name.resize(dot + 1);
            name += 'C';
            add_to_list(name);
        }
        if (c < 0) break;
    }
}

void add_word(const std::string& word) {
    if (word.empty()) return;
    std::size_t dot = extension_dot(word);
    if (dot == std::string::npos) {
        add_to_list(add_default_extension(word));
    } else if (!equals_ignoring_case(std::string_view(word).substr(dot), ".LNK")) {
        add_to_list(word);
    } else {
        read_response_file(word);
    }
}

void print_cross_reference() {
    if (comment_font()) comment_font_off();
    if (settings.tree_before_index) {
        if (settings.make_tree) xref::print_call_tree();
        if (settings.make_index) xref::print_index();
    } else {
        if (settings.make_index) xref::print_index();
        if (settings.make_tree) xref::print_call_tree();
    }
}

void take_environment_lists() {
    std::string value;
    if (platform::get_environment("EXCLIST", value)) settings.exclusion_list = value;
    if (platform::get_environment("OPRLIST", value)) settings.operator_words = value;
}

// The dialog path: KAV.BAT, the dialog, KAV.BAT written again. Leaves the
// option parser on the written command line.
void run_dialog_path() {
    options::read_config_file();
    int key = menu::run_dialog();
    options::write_config_file();
    // Leaving the dialog's screen has given the user's screen back: it is
    // not wiped.
    if (key == 27) platform::end_run(3);
}

void print_file() {
    if (settings.print_boxes) {
        print::reset_printout();
        print::box_printout();
    } else if (settings.print_side_bar) {
        print::sidebar_printout();
    } else if (settings.print_normal || settings.make_tree || settings.make_index) {
        print::reset_printout();
        print::normal_printout();
    }
}

// Reformats the open file; when a printout follows, the reformatted text in
// kav.tmp becomes the input.
void reformat_open_file() {
    reformat::reformat_file(settings.format_text);
    settings.reformat = 2;
    if (printing_requested()) {
        settings.output_target = settings.print_target;
        // The intermediate text counted no page lines: the printout pages on.
        int page_line_kept = page_line();
        options::complete_settings();
        set_page_line(page_line_kept);
        close_input_file();
        if (!open_file_and_output(kTempFileSlot)) platform::end_run(1);
    } else if (settings.make_tree || settings.make_index) {
        // The reformatter has read the file to its end; the scan reads it again.
        rewind_input();
    }
    settings.reformat = 1;
}

int drive_run(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    options::set_up_config_path();
    options::set_defaults();
    if (words.empty()) {
        run_dialog_path();
    } else {
        if (words[0] == "--help" || words[0] == "--version") {
            options::print_usage(words[0] == "--version");
            return 0;
        }
        options::use_command_line(words);
        settings.use_italics = 1;
        settings.output_choice = options::kChoiceNone;
        take_environment_lists();
    }
    options::parse_options();
    options::complete_settings();
    platform::console_set_text_colour(7);
    platform::console_clear();
    if (options::at_text_end() && options::source.words_left == 0) return 0;
    platform::write_error("\nHit ESC to abort it.\n");
    if (!settings.profile.init_codes.empty() && output_is_open()) {
        send_code(settings.profile.init_codes);
    }
    build_file_list();
    for (int i = 0; i < file_list.count; ++i) {
        run_state.module = i;
        process_file(i);
    }
    print_cross_reference();
    send_code(settings.profile.final_codes);
    if (!close_all_outputs()) {
        platform::write_error("\nI had trouble closing the files.\n");
        return 1;
    }
    if (settings.output_choice == options::kChoiceSpooler) platform::run_command("PRINT KAV.TXT");
    return 0;
}

}  // namespace

int current_module() { return run_state.module; }

void build_file_list() {
    options::OptionSource& src = options::source;
    file_list.count = 0;
    if (src.from_command_line) {
        // Every command-line word is one whole name, blanks included.
        if (!options::at_text_end()) add_word(src.text.substr(src.option_cursor));
        src.option_cursor = src.text.size();
        while (src.words_left > 0) {
            options::take_next_word();
            add_word(src.text);
            src.option_cursor = src.text.size();
        }
        return;
    }
    while (!options::at_text_end()) {
        std::size_t end = src.text.find(' ', src.option_cursor);
        if (end == std::string::npos) end = src.text.size();
        std::string word = src.text.substr(src.option_cursor, end - src.option_cursor);
        src.option_cursor = end < src.text.size() ? end + 1 : end;
        add_word(word);
    }
}

void process_file(int slot) {
    if (settings.reformat == 1 && printing_requested()) {
        // Every file reformatted for a printout goes to a new kav.tmp first.
        settings.output_target = OutputTarget::File;
    }
    if (!open_file_and_output(slot)) return;
    scan::start_input();
    reset_line_counters();
    if (settings.reformat == 1) {
        reformat_open_file();
        scan::start_input();
    }
    print_file();
    close_input_file();
}

int run_program(int argc, char** argv) {
    platform::start_process(argc, argv);
    int code = 0;
    try {
        code = drive_run(argc, argv);
    } catch (const platform::ExitRequest& request) {
        code = request.code;
    }
    platform::finish_process();
    return code;
}

}  // namespace tarvelon::run
