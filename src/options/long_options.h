// src/options/long_options.h: the options as Linux users type them, --name
// and --name=value (and the few single letters such as -o), in one table
// beside the DOS option language. Most stand for a DOS option and set
// exactly what it sets; the others set the fields that only this command
// line has. A new option is one more row of the table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"

namespace tarvelon::options {

// Whether an option takes a value: never; only as --name=value (so that the
// word after it stays a file name); or always, as --name=value or as the next
// word (--name value).
enum class Takes { Nothing, OptionalValue, Value };

// The form a value must have; any other value is not recognised.
enum class ValueForm {
    Any,      // any text but the empty one
    Number,   // decimal digits
    Width,    // decimal digits, at least 2 (a line of one column holds nothing)
    Digit,    // one decimal digit
    Tabs,     // N or N,M
    Style,    // a format text: one to four characters, no ')'
    Charset,  // the name of a character set the outputs can be written in
    Graph,    // a form of the call graph: dot or json
    Paper,    // a4 or letter
};

// What using the option does.
enum class Sets {
    ShortForm,   // parses `short_form` (the value put after it) as the DOS language does
    Flag,        // `flag` := 1
    Number,      // `number` := the value
    Text,        // `text` := the value
    Texts,       // the value joins `texts` (the option may be repeated)
    Action,      // calls `action` with the value ("" when none was given)
};

struct LongOption {
    std::string_view name = {};          // after "--"
    char letter = 0;                // its single-letter form after "-", or 0
    Takes takes = Takes::Nothing;
    ValueForm form = ValueForm::Any;
    Sets sets = Sets::ShortForm;
    // ShortForm: the DOS option; a value is written after it, between
    // `value_open` and `value_close` ("/FORMAT" "(" "2pah" ")").
    std::string_view short_form = {};
    std::string_view value_open = {};
    std::string_view value_close = {};
    int Settings::*flag = nullptr;
    int Settings::*number = nullptr;
    std::string Settings::*text = nullptr;
    std::vector<std::string> Settings::*texts = nullptr;
    void (*action)(std::string_view value) = nullptr;
    std::string_view value_name = {};    // in --help: "N", "STYLE"
    std::string_view help = {};          // "" keeps a spelling out of --help
};

std::span<const LongOption> long_options();
// The option of a name or a letter; null when there is none.
const LongOption* find_long_option(std::string_view name);
const LongOption* find_letter_option(char letter);
// Whether a value has the form the option asks for.
bool value_fits(const LongOption& option, std::string_view value);
// Does what the option sets; the value has been checked.
void apply_long_option(const LongOption& option, std::string_view value, bool has_value);
// The option's first column in --help ("-o, --output=FILE") and the DOS
// option it stands for ("/Pw N"; "" when it has none).
std::string long_option_shown(const LongOption& option);
std::string short_form_shown(const LongOption& option);

}  // namespace tarvelon::options
