/*
 * Matches one command-line word against a table of the reformatter's mode words and writes the
 * result straight into the global settings. A table name only has to be a prefix of the word; what
 * remains after it decides whether the entry applies.
 */
#include "options/reformat_options.h"

#include <string>

#include "options/parser.h"
#include "options/settings.h"

namespace tarvelon::options {

namespace {

void set_mode(ReformatMode mode) { settings.reformat_mode = mode; }

struct ReformatOption {
    std::string_view name;          // the whole word, or the word before "=VALUE"
    bool takes_value;
    void (*apply)(std::string_view value);
};

constexpr ReformatOption kOptions[] = {
    {"--check", false, [](std::string_view) { set_mode(ReformatMode::Check); }},
    {"--diff", false, [](std::string_view) { set_mode(ReformatMode::Diff); }},
    {"--in-place", false, [](std::string_view) { set_mode(ReformatMode::InPlace); }},
    {"-i", false, [](std::string_view) { set_mode(ReformatMode::InPlace); }},
    {"--no-backup", false, [](std::string_view) { settings.keep_backup = 0; }},
    {"--no-banner", false, [](std::string_view) { settings.write_banner = 0; }},
    {"--stdin-name", true, [](std::string_view value) { settings.stdin_name = std::string(value); }},
};

}  // namespace

bool apply_reformat_option(std::string_view word) {
    for (const ReformatOption& option : kOptions) {
        if (!word.starts_with(option.name)) continue;
        std::string_view rest = word.substr(option.name.size());
        if (!option.takes_value) {
            // A longer word that merely begins with the name is refused: "--diffs" leaves "s", so
            // the search goes on and ends in false.
            if (!rest.empty()) continue;
            option.apply({});
            return true;
        }
        if (rest.starts_with("=") && rest.size() > 1) {
            option.apply(rest.substr(1));
            return true;
        }
        // "--stdin-name=" with nothing after the sign leaves "=" and is refused here, as is a bare
        // name with no word left.
        if (!rest.empty() || source.words_left == 0) continue;
        // This replaces source.text, which `word` may be a view of, so neither `word` nor `rest`
        // is read afterwards.
        take_next_word();
        option.apply(source.text);
        return true;
    }
    return false;
}

}  // namespace tarvelon::options
