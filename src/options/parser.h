// src/options/parser.h: the option language and the command-line word source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::options {

// The option text being read and its read position. When the text is used up
// and words are left, the next command-line word becomes the text.
struct OptionSource {
    std::string text;                  // the current option text
    std::size_t option_cursor = 0;     // read position in `text`
    std::vector<std::string> words;    // the command-line words after the program's path
    std::size_t next_word = 0;         // index of the next word not yet taken
    int words_left = 0;                // words not yet taken
    bool from_command_line = false;    // the text is a command-line word
    bool options_ended = false;        // "--" was read: every word after it is a file name
};

extern OptionSource source;

// Points the parser at the command-line words (the text starts empty).
void use_command_line(const std::vector<std::string>& words);
// Points the parser at one option text (KAV.BAT, the dialog); no words left.
void use_option_text(std::string text, std::size_t cursor = 0);

// Back to the start of the run: no text, no words.
void reset_option_source();

bool at_text_end();
// The character at the read position, 0 at the end.
int current_char();
// Takes the next command-line word as the current text (words_left - 1).
void take_next_word();

// Reads the options from the read position on; stops on the first character
// of the first word that is not an option, or at the end of all text.
// Command-line words may also be long options (--name, --name=value) and the
// single letters of the long options (-o FILE, -h); "-" (standard input) and
// "--" end the options.
void parse_options();
// The words that name the files: what is left of the option text and the
// command-line words after it. Long options among the command-line words
// are applied as they are met (as GNU tools allow them after the names)
// unless they follow "--"; every other word is a name. An option text (of
// KAV.BAT or the dialog) is split at its blanks.
std::vector<std::string> take_file_words();
// Parses one option text of the DOS language on its own, leaving the
// current text and its read position as they were.
void parse_short_form(std::string_view text);
// How many options were not recognised since the parser was pointed at the
// command line.
int unrecognised_options();

bool match_keyword(std::string_view keyword);
// Reads a decimal or H-prefixed hexadecimal number; leaves `target` alone when
// no number stands at the read position.
void read_number(int& target);
std::string read_code_list();
std::string format_code_list(std::string_view codes);

// --help (the options, one line each) or --version, on standard output.
void print_usage(bool version_only);

}  // namespace tarvelon::options
