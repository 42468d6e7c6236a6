// The option language on any text: the parser, the completion of the
// settings, the equivalent command line, and the code lists.
#include <cstdint>
#include <string>
#include <vector>

#include "options/cmdline.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "run/driver.h"
#include "support.h"

using namespace tarvelon;

namespace {

// A code list written out and read back is the same list.
void check_code_list_round_trip(std::string_view bytes) {
    std::string codes;
    for (char c : bytes) {
        if (c != 0) codes += c;
    }
    options::use_option_text(options::format_code_list(codes));
    std::string back = options::read_code_list();
    if (back != codes) fuzz::fail("a code list written and read back changed", bytes);
}

void parse_text(std::string_view bytes) {
    options::use_option_text(std::string(bytes));
    options::parse_options();
    options::complete_settings();
    options::build_saved_command_line();
    options::build_leftover_options();
    // What the parser stopped on must lie inside the text.
    if (options::source.option_cursor > options::source.text.size()) {
        fuzz::fail("the read position ran past the end of the option text", bytes);
    }
}

// The same bytes as command-line words (split at NUL bytes): long options,
// their values from the next word, and the names after them.
void parse_words(std::string_view bytes) {
    std::vector<std::string> words;
    std::string word;
    for (char c : bytes) {
        if (c == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    // Help and the version would only print their text.
    for (const std::string& w : words) {
        if (w == "-h" || w.rfind("--h", 0) == 0 || w.rfind("--v", 0) == 0) return;
    }
    options::use_command_line(words);
    options::parse_options();
    std::vector<std::string> names = options::take_file_words();
    if (names.size() > words.size() + 1) fuzz::fail("more names than words", bytes);
    if (options::source.words_left != 0) fuzz::fail("command-line words were left untaken", bytes);
    options::complete_settings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    run::reset_run();
    options::set_defaults();
    try {
        parse_text(bytes);
        check_code_list_round_trip(bytes);
    } catch (const platform::ExitRequest&) {
    }
    run::reset_run();
    options::set_defaults();
    try {
        parse_words(bytes);
    } catch (const platform::ExitRequest&) {
    }
    return 0;
}
