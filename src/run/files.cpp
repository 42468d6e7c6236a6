#include "run/files.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "options/file_list.h"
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
    bool input_missing = false;   // a named input could not be found or read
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

// The folders and files that --exclude leaves out: a pattern with a '/' is
// matched against the path (under the folder named, and as shown), one
// without against each name on the path.
bool excluded(const std::string& relative, const std::string& shown) {
    for (const std::string& pattern : settings.exclude_patterns) {
        if (pattern.find('/') != std::string::npos) {
            if (platform::pattern_matches(pattern, relative) || platform::pattern_matches(pattern, shown)) {
                return true;
            }
            continue;
        }
        std::size_t start = 0;
        while (start <= relative.size()) {
            std::size_t end = relative.find('/', start);
            if (end == std::string::npos) end = relative.size();
            if (platform::pattern_matches(pattern, relative.substr(start, end - start))) return true;
            start = end + 1;
        }
    }
    return false;
}

bool is_source_name(const std::string& name) {
    return name.size() > 2 && name[name.size() - 2] == '.' && (name.back() == 'c' || name.back() == 'h');
}

void report_unreadable(const std::string& shown, const std::string& reason) {
    platform::write_error("I can't read \"");
    platform::write_error_name(shown);
    platform::write_error("\": ");
    platform::write_error_name(reason);
    platform::write_error("\n");
    files.input_missing = true;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// The C files under a folder, as paths below it; hidden folders are passed
// over, as are links to folders (a link can lead back up the tree).
void collect_sources(const std::string& path, const std::string& shown, const std::string& relative,
                     std::vector<std::string>& found) {
    std::vector<platform::DirectoryEntry> entries;
    std::string reason;
    if (!platform::list_directory(path, entries, reason)) {
        report_unreadable(shown, reason);
        return;
    }
    for (const platform::DirectoryEntry& e : entries) {
        std::string below = relative.empty() ? e.name : relative + "/" + e.name;
        std::string shown_below = joined(shown, e.name);
        if (e.is_directory) {
            if (e.name[0] == '.' || excluded(below, shown_below)) continue;
            collect_sources(path + "/" + e.name, shown_below, below, found);
        } else if (e.is_file && is_source_name(e.name) && !excluded(below, shown_below)) {
            found.push_back(below);
        }
    }
}

// A folder stands for the .c and .h files under it, in the byte order of
// their paths.
void add_folder(const std::string& word, const std::string& path) {
    std::vector<std::string> found;
    bool missing_before = files.input_missing;
    files.input_missing = false;
    collect_sources(path, word, "", found);
    bool unreadable = files.input_missing;
    files.input_missing = missing_before || unreadable;
    std::sort(found.begin(), found.end());
    for (const std::string& relative : found) add_to_list(joined(word, relative));
    if (found.empty() && !unreadable) {
        platform::write_error("I can't find a .c or .h file in \"");
        platform::write_error_name(word);
        platform::write_error("\"\n");
        files.input_missing = true;
    }
}

// A word names a folder when a folder is there, unless the DOS rule of the
// default extension finds a file by the same name (prog for prog.c).
bool names_folder(const std::string& word, std::string& path) {
    path = platform::resolve_name(word);
    if (!platform::is_directory(path)) return false;
    if (options::extension_dot(word) != std::string::npos) return true;
    std::string with_extension = platform::resolve_name(options::add_default_extension(word));
    return !platform::file_exists(with_extension) || platform::is_directory(with_extension);
}

// A file whose name has no extension (/dev/stdin) is taken as it stands
// when no file of that name with the default extension is there.
bool keeps_its_name(const std::string& word) {
    std::string path = platform::resolve_name(word);
    if (!platform::file_exists(path) || platform::is_directory(path)) return false;
    return !platform::file_exists(platform::resolve_name(options::add_default_extension(word)));
}

bool named_file_excluded(const std::string& word) {
    if (settings.exclude_patterns.empty()) return false;
    std::size_t slash = word.find_last_of("/\\");
    std::string base = slash == std::string::npos ? word : word.substr(slash + 1);
    for (const std::string& pattern : settings.exclude_patterns) {
        if (platform::pattern_matches(pattern, base) || platform::pattern_matches(pattern, word)) return true;
    }
    return false;
}

void add_word(const std::string& word) {
    if (word.empty()) return;
    if (word == "-") {
        options::set_standard_input(options::file_list.count, settings.stdin_name);
        options::file_list.count += 1;
        return;
    }
    std::string folder;
    if (names_folder(word, folder)) {
        add_folder(word, folder);
        return;
    }
    if (named_file_excluded(word)) return;
    std::size_t dot = options::extension_dot(word);
    if (dot == std::string::npos) {
        add_to_list(keeps_its_name(word) ? word : options::add_default_extension(word));
    } else if (!equals_ignoring_case(std::string_view(word).substr(dot), ".LNK")) {
        add_to_list(word);
    } else {
        read_response_file(word);
    }
}

void write_title() {
    const std::string& name = settings.current_file_name;
    int width = settings.line_width;
    // The name is centred by the columns it takes.
    int length = output::source_in_characters() ? platform::measure_columns(name) : static_cast<int>(name.size());
    int n = length >= width ? 0 : (width - length) / 2;
    unsigned char rule = settings.profile.box_chars[options::kSingleHorizontal];
    for (int i = 0; i < n; ++i) output::emit_program_char(rule);
    output::emit_text(name);
    for (int i = 0; i < n - 1; ++i) output::emit_program_char(rule);
    output::emit_text("\n\n\n");
}

}  // namespace

void build_file_list(const std::vector<std::string>& words) {
    options::file_list.count = 0;
    for (const std::string& word : words) add_word(word);
}

bool open_file_and_output(int slot, bool line_end) {
    settings.current_file_name = slot == kTempFileSlot ? kTempFile : options::file_name(slot);
    // kav.tmp is read back through the handle its writing left, never by
    // its name, which another run in the same directory may have taken.
    bool opened = slot == kTempFileSlot           ? scan::open_kept_input_file(output::intermediate_file())
                  : options::is_standard_input(slot) ? scan::open_standard_input()
                                                     : scan::open_input_file(settings.current_file_name);
    if (!opened) {
        if (scan::input_not_found()) {
            platform::write_error("I can't find \"");
            platform::write_error_name(settings.current_file_name);
            platform::write_error("\"\n");
        } else {
            platform::write_error("I can't read \"");
            platform::write_error_name(settings.current_file_name);
            platform::write_error("\": ");
            platform::write_error_name(scan::input_refusal());
            platform::write_error("\n");
        }
        if (slot != kTempFileSlot) files.input_missing = true;
        return false;
    }
    if (slot != kTempFileSlot) files.source_path = scan::input_path();
    if (output::make_output_ready(scan::input_path(), files.source_path)) settings_completed();
    // The call graph alone is a document of its own: no line or title
    // comes before it.
    bool to_screen = settings.output_target == OutputTarget::Screen;
    // The reformatter's modes are for scripts and editors: nothing on the
    // error stream but what goes wrong.
    bool quiet = settings.reformat && settings.reformat_mode != options::ReformatMode::Dialogue;
    if (options::graph_only()) {
        if (!to_screen && !quiet) platform::write_error_hint("\n");
        output::start_progress(!quiet);
        output::tell_file_begun(settings.current_file_name);
        return true;
    }
    if (line_end) output::emit_char('\n');
    // The progress count that follows starts on a line of its own.
    if (!to_screen && !quiet) platform::write_error_hint("\n");
    output::start_progress(!quiet && (!to_screen || (!options::printing_requested() && !settings.reformat)));
    // The printout of a reformatted file is still that file's in a document.
    if (slot != kTempFileSlot) output::tell_file_begun(settings.current_file_name);
    if (settings.reformat == 1 || settings.reformat == 2) return true;
    write_title();
    return true;
}

bool input_missing() { return files.input_missing; }

void reset_files() { files = FilesState{}; }

}  // namespace tarvelon::run
