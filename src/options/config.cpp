#include "options/config.h"

#include <string_view>
#include <vector>

#include "options/cmdline.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "options/file_list.h"

namespace tarvelon::options {

namespace {

struct ConfigState {
    std::string path;
    std::string name;
    ConfigPlace place = ConfigPlace::BesideProgram;
    std::string beside_program;
    std::string for_user;
};

ConfigState config;

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_control(int c) { return c < 32 || c == 127; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (upper(static_cast<unsigned char>(text[i])) != upper(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// The name heads the command line of KAV.BAT, which the reader skips by
// these characters; a name the reader would take for a remark or a SET line
// would lose the whole command line.
bool usable_program_name(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        int c = static_cast<unsigned char>(ch);
        if (!is_letter(c) && !is_digit(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return !starts_with_ignoring_case(name, "REM") && !starts_with_ignoring_case(name, "S");
}

bool is_name_char(int c) {
    return is_letter(c) || is_digit(c) || c == ':' || c == '\\' || c == '.' || c == '-' || c == '_';
}

std::size_t past_program_name(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && is_name_char(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos;
}

// ---- Reading ------------------------------------------------------------------

// The whole file as lines, their line ends removed. A line is cut at a NUL
// byte, as the text it stands for ends there.
bool read_lines(std::vector<std::string>& lines) {
    platform::InputFile in;
    if (!platform::open_input(in, config.path)) return false;
    std::string line;
    bool cut = false;
    bool pending = false;
    int c;
    while ((c = platform::read_byte(in)) >= 0) {
        pending = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            cut = false;
            pending = false;
        } else if (c == 0) {
            cut = true;
        } else if (!cut) {
            line += static_cast<char>(c);
        }
    }
    // A last line without its line end may still hold the CR of one.
    if (pending && !line.empty() && line.back() == '\r') line.pop_back();
    if (pending) lines.push_back(line);
    platform::close_input(in);
    return true;
}

struct ReadState {
    std::string leftover;
    bool command_line_read = false;
};

// "REM The format style is (...)." or "REM Leftover options: /...".
void read_remark(const std::string& line, ReadState& state) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        int c = static_cast<unsigned char>(line[i]);
        if (is_control(c)) return;
        if (c == '(') {
            std::string text;
            for (std::size_t j = i + 1; j < line.size() && text.size() < 4; ++j) {
                int t = static_cast<unsigned char>(line[j]);
                if (t == ')' || is_control(t)) break;
                text += static_cast<char>(t);
            }
            // An empty style could not be written back in /FORMAT(...).
            if (!text.empty()) settings.format_text = text;
            return;
        }
        if (c == '/') {
            state.leftover = line.substr(i);
            return;
        }
    }
}

bool is_remark(const std::string& line) { return line.compare(0, 3, "REM") == 0; }

// "SET" with the E and T in any case, any further letters stepped over as
// the option language steps over them, then one blank.
bool is_set_line(const std::string& line, std::size_t& name_start) {
    if (line.empty() || line[0] != 'S') return false;
    if (!starts_with_ignoring_case(line, "SET")) return false;
    std::size_t pos = 3;
    while (pos < line.size() && is_letter(static_cast<unsigned char>(line[pos]))) ++pos;
    if (pos >= line.size() || line[pos] != ' ') return false;
    name_start = pos + 1;
    return true;
}

void read_set_line(const std::string& line, std::size_t name_start) {
    std::size_t name_end = name_start;
    while (name_end < line.size() && line[name_end] != ' ' && line[name_end] != '=') ++name_end;
    std::string_view name = std::string_view(line).substr(name_start, name_end - name_start);
    std::size_t equals = line.find('=', name_end);
    if (equals == std::string::npos) return;
    std::size_t value = equals + 1;
    while (value < line.size() && line[value] == ' ') ++value;
    std::string text = line.substr(value);
    if (name.size() == 7 && starts_with_ignoring_case(name, "EXCLIST")) {
        settings.exclusion_list = text;
    } else if (name.size() == 7 && starts_with_ignoring_case(name, "OPRLIST")) {
        settings.operator_words = text;
    }
}

// The saved command line: options (also between the names), file names
// into the dialog's entries, the batch parameters %1 to %5 left out.
void read_command_line(const std::string& line) {
    use_option_text(line, past_program_name(line));
    int slot = 0;
    while (!at_text_end()) {
        parse_options();
        if (at_text_end()) break;
        std::size_t start = source.option_cursor;
        std::size_t end = source.text.find(' ', start);
        if (end == std::string::npos) end = source.text.size();
        std::string word = source.text.substr(start, end - start);
        source.option_cursor = end < source.text.size() ? end + 1 : end;
        if (word.empty() || word[0] == '%') continue;
        if (slot < kDialogFileEntries) {
            set_file_name(slot, add_default_extension(word));
            slot += 1;
        }
    }
}

bool reformat_only() {
    const Settings& s = settings;
    return s.reformat && !printing_requested() && !s.make_tree && !s.make_index;
}

int output_choice_of_target(bool spooler_line_follows) {
    switch (settings.output_target) {
        case OutputTarget::Screen: return kChoiceScreen;
        case OutputTarget::File: return spooler_line_follows ? kChoiceSpooler : kChoiceFile;
        case OutputTarget::Printer: return reformat_only() ? kChoiceFile : kChoicePrinter;
    }
    return kChoiceScreen;
}

void read_saved_choices(const std::vector<std::string>& lines) {
    ReadState state;
    std::size_t i = 0;
    std::size_t name_start = 0;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (is_remark(line)) {
            read_remark(line, state);
        } else if (is_set_line(line, name_start)) {
            read_set_line(line, name_start);
        } else {
            break;
        }
    }
    if (i < lines.size()) {
        read_command_line(lines[i]);
        state.command_line_read = true;
    }
    if (!state.leftover.empty()) {
        use_option_text(state.leftover);
        parse_options();
    }
    // The printer codes of a run without italics live on the leftover line.
    settings.use_italics = state.command_line_read && state.leftover.empty() ? 1 : 0;
    bool spooler = i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == 'P';
    settings.output_choice = output_choice_of_target(spooler);
    use_option_text("");
}

// ---- Writing ------------------------------------------------------------------

std::string config_text() {
    const Settings& s = settings;
    std::string text;
    if (!s.reformat && s.format_text != "da`") text += "REM The format style is (" + s.format_text + ").\n";
    if (!s.exclusion_list.empty()) text += "SET EXCLIST = " + s.exclusion_list + "\n";
    if (!s.operator_words.empty()) text += "SET OPRLIST = " + s.operator_words + "\n";
    if (s.use_italics == 0) {
        settings.use_italics = 1;
        build_leftover_options();
        text += "REM Leftover options: " + leftover_text() + "\n";
    }
    text += command_line_text();
    if (file_name(0).empty()) text += " %1 %2 %3 %4 %5";
    text += "\n";
    if (s.output_choice == kChoiceSpooler) text += "PRINT KAV.TXT\n";
    return text;
}

// The new file is written beside the old one and put in its place only
// when it is whole, so a failed write never leaves a truncated KAV.BAT; a
// KAV.BAT that is a link stays one, and the file keeps its mode.
void save_text(const std::string& text) { platform::save_text_file(platform::resolve_name(config.path), text); }

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A program installed where its user cannot write (/usr/local/bin) keeps
// the choices in the user's own folder instead, and reads them from there.
void choose_config_place() {
    std::string dir = platform::executable_dir();
    config.beside_program = dir.empty() || dir == "/" ? "/KAV.BAT" : dir + "/KAV.BAT";
    std::string user_dir = platform::user_config_dir();
    config.for_user = user_dir.empty() ? "" : user_dir + "/KAV.BAT";
    const std::string& beside = config.beside_program;
    if (platform::directory_writable(folder_of(beside))) {
        config.path = beside;
        config.place = ConfigPlace::BesideProgram;
    } else if (platform::file_exists(beside)) {
        // A KAV.BAT already there is read; it is kept only if it can be
        // written in its place.
        config.path = beside;
        config.place = platform::file_writable(beside) ? ConfigPlace::BesideProgram : ConfigPlace::NotWritable;
    } else if (!config.for_user.empty()) {
        config.path = config.for_user;
        config.place = platform::directory_writable(folder_of(config.for_user)) ? ConfigPlace::UserFolder
                                                                                : ConfigPlace::NotWritable;
    } else {
        config.path = beside;
        config.place = ConfigPlace::NotWritable;
    }
}

}  // namespace

void set_up_config_path() {
    choose_config_place();
    std::string name = platform::program_base_name();
    config.name = usable_program_name(name) ? name : "tarvelon";
    settings.operator_words.clear();
    settings.exclusion_list.clear();
}

const std::string& config_file_path() { return config.path; }
ConfigPlace config_place() { return config.place; }
const std::string& config_path_beside_program() { return config.beside_program; }
const std::string& config_path_for_user() { return config.for_user; }
const std::string& program_name() { return config.name; }

void reset_config() { config = ConfigState{}; }

void read_config_file() {
    settings.printer_subtype = 0;
    settings.printer_kind = kPrinterDefault;
    settings.output_choice = kChoiceScreen;
    use_option_text("");
    for (int slot = 0; slot < kDialogFileEntries; ++slot) set_file_name(slot, "");
    std::vector<std::string> lines;
    if (read_lines(lines)) read_saved_choices(lines);
}

void write_config_file() {
    build_saved_command_line();
    if (config.place == ConfigPlace::UserFolder) platform::make_directories(folder_of(config.path));
    save_text(config_text());
    const std::string& line = command_line_text();
    use_option_text(line, past_program_name(line));
    set_defaults();
}

}  // namespace tarvelon::options
