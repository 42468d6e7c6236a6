#include "run/files.h"

#include <string>
#include <string_view>

#include "options/file_list.h"
#include "options/parser.h"
#include "options/settings.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "run/driver.h"
#include "scan/reader.h"

namespace tarvelon::run {

namespace {

using options::OutputTarget;
using options::settings;

constexpr const char* kTempFile = "kav.tmp";

struct FilesState {
    // The file of the current slot, also while its reformatted text is read
    // back from kav.tmp: the output must never be written into it.
    std::string source_path;
    bool input_missing = false;     // a named input could not be opened
};

FilesState files;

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
    options::set_file_name(options::file_list.count, std::move(name));
    options::file_list.count += 1;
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
        std::size_t dot = options::extension_dot(name);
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
    if (word == options::kStandardInputName) {
        add_to_list(word);
        return;
    }
    std::size_t dot = options::extension_dot(word);
    if (dot == std::string::npos) {
        add_to_list(options::add_default_extension(word));
    } else if (!equals_ignoring_case(std::string_view(word).substr(dot), ".LNK")) {
        add_to_list(word);
    } else {
        read_response_file(word);
    }
}

void write_title() {
    const std::string& name = settings.current_file_name;
    int width = settings.line_width;
    int length = static_cast<int>(name.size());
    int n = length >= width ? 0 : (width - length) / 2;
    unsigned char rule = settings.profile.box_chars[options::kSingleHorizontal];
    for (int i = 0; i < n; ++i) output::emit_program_char(rule);
    output::emit_text(name);
    for (int i = 0; i < n - 1; ++i) output::emit_program_char(rule);
    output::emit_text("\n\n\n");
}

}  // namespace

void build_file_list() {
    options::OptionSource& src = options::source;
    options::file_list.count = 0;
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

bool open_file_and_output(int slot, bool line_end) {
    settings.current_file_name = slot == kTempFileSlot ? kTempFile : options::file_name(slot);
    bool opened;
    if (slot != kTempFileSlot && settings.current_file_name == options::kStandardInputName) {
        // Titles, the banner and messages call it by the name it was given.
        settings.current_file_name = settings.stdin_name;
        opened = scan::open_standard_input();
    } else {
        opened = scan::open_input_file(settings.current_file_name);
    }
    if (!opened) {
        platform::write_error("I can't find \"" + settings.current_file_name + "\"\n");
        files.input_missing = true;
        return false;
    }
    if (slot != kTempFileSlot) files.source_path = scan::input_path();
    if (output::make_output_ready(scan::input_path(), files.source_path)) settings_completed();
    if (line_end) output::emit_char('\n');
    bool to_screen = settings.output_target == OutputTarget::Screen;
    // The reformatter's modes are for scripts and editors: nothing on the
    // error stream but what goes wrong.
    bool quiet = settings.reformat && settings.reformat_mode != options::ReformatMode::Dialogue;
    if (!to_screen && !quiet) platform::write_error("\n");
    output::start_progress(!quiet && (!to_screen || (!options::printing_requested() && !settings.reformat)));
    output::tell_file_begun(settings.current_file_name);
    if (settings.reformat == 1 || settings.reformat == 2) return true;
    write_title();
    return true;
}

void reset_files() { files = FilesState{}; }

bool an_input_was_missing() { return files.input_missing; }

}  // namespace tarvelon::run
