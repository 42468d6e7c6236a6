/*
 * Reads the options of a command line, or of a single option text, into the settings and then
 * hands out the file names that follow. All the functions share one reading position in `source`:
 * the current text, a cursor in it and the words not yet taken. A caller first chooses the source
 * with use_command_line or use_option_text, then calls parse_options, which stops at the first
 * thing that is no option, and then take_file_words, which goes on from that very place. Long
 * options are looked up in the table of the long options, and some of them come back here as DOS
 * text. Unrecognised options are reported and counted, and reading goes on after them.
 */
#include "options/parser.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "options/long_options.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::options {

OptionSource source;

namespace {

// The options that only the DOS language has; the others are listed with
// their long forms.
constexpr const char* kDosOnlyOptions =
    "Options of the DOS form, before the file names (/x or -x, any case):\n"
    "  /E d          dot-matrix printer type d\n"
    "  /L d          laser printer type d\n"
    "  /Pi list      printer initialisation codes, e.g. 27,h34\n"
    "  /Pf list      printer final codes\n"
    "  /Pn list      line-end text\n"
    "  /P/* list     comment-font codes\n"
    "  /P*/ list     codes back from the comment font\n"
    "  --            end of the options: every word after it is a file name\n";

constexpr const char* kUsageHead =
    "Usage: tarvelon [options] file...\n"
    "       tarvelon                  (no arguments: the dialog, its choices kept in KAV.BAT)\n"
    "A file may be a folder (its .c and .h files), a linker response file (.LNK)\n"
    "or - (standard input).\n"
    "\n"
    "Long options, also after the file names (--name=value or --name value),\n"
    "and the DOS options they stand for:\n";

constexpr const char* kUsageTail =
    "\n"
    "Exit codes: 0 done; 1 an output failed; 2, 3 stopped with ESC; 4 a file could\n"
    "not be found or read; 5 an option was not recognised.\n";

struct ParseReport {
    int not_recognised = 0;
};

// Kept apart from `source` on purpose: parse_short_form replaces the source for a while and puts
// it back, and errors counted in between must not be lost.
ParseReport report;

// Reading past the end gives 0, which is neither digit, letter nor option sign, so the callers can
// look ahead without testing the length. The cast keeps bytes above 127 from turning negative.
int char_at(std::size_t pos) {
    return pos < source.text.size() ? static_cast<unsigned char>(source.text[pos]) : 0;
}

// Only ASCII letters are changed, so the result does not depend on the locale, and 0 for the end
// of the text passes through.
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_xdigit(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The caller must have tested c with is_xdigit; 'b' and 'B' both give 11.
int xdigit_value(int c) {
    if (is_digit(c)) return c - '0';
    return upper(c) - 'A' + 10;
}

// Accumulates digits without ever overflowing.
void add_digit(long long& value, int base, int digit) {
    // The value is held at INT_MAX after each digit, so before the next one it is at most INT_MAX,
    // and INT_MAX * 16 + 15 still fits a long long.
    value = value * base + digit;
    if (value > INT_MAX) value = INT_MAX;
}

// match_keyword that also gives the last letter of the word it stepped over.
bool match_keyword_letter(std::string_view keyword, int& last_letter) {
    std::size_t saved = source.option_cursor;
    // The first letter of an option has already been stepped over when a keyword is tried, so the
    // comparison starts one character back. A caller that has read further must first set the
    // cursor just behind that letter.
    std::size_t pos = saved == 0 ? 0 : saved - 1;
    for (char k : keyword) {
        // A failed match leaves the cursor where it was, so the caller can try another keyword
        // from the same place.
        if (upper(char_at(pos)) != upper(static_cast<unsigned char>(k))) return false;
        ++pos;
    }
    // Letters after the keyword belong to the word and are skipped, and the last of them is handed
    // back: "/INDEXC" gives 'C', while a plain "/INDEX" gives the keyword's own 'X'.
    last_letter = static_cast<unsigned char>(keyword.back());
    while (is_ascii_letter(char_at(pos))) {
        last_letter = char_at(pos);
        ++pos;
    }
    source.option_cursor = pos;
    return true;
}

// The option's text is used up and the next command-line word begins with a
// digit: that word holds the option's number.
bool next_word_is_number() {
    // A number is looked for in the next word only when nothing is left of this one. A word such
    // as "2x.c" passes too, since just its first character is tested.
    if (!at_text_end() || source.words_left <= 0 || source.next_word >= source.words.size()) return false;
    const std::string& word = source.words[source.next_word];
    return !word.empty() && is_digit(static_cast<unsigned char>(word[0]));
}

// Stops at the end of the text, so the cursor never runs beyond it.
void step_over() {
    if (source.option_cursor < source.text.size()) ++source.option_cursor;
}

// The option at `letter_pos` is not recognised: report it and step over it.
// `before` is the part of the option that stood in the previous command-line
// word, when its number was taken from this one.
void not_recognised(std::size_t letter_pos, const std::string& before = "") {
    std::string shown = before + (letter_pos < source.text.size() ? source.text.substr(letter_pos) : "");
    platform::write_error("I don't recognise option '/");
    platform::write_error_name(shown);
    platform::write_error("'.\n");
    report.not_recognised += 1;
    std::size_t pos = letter_pos;
    // The search starts at the letter again, however far the failed option had read. The next sign
    // or blank ends it, so in "/Z/Q" the Z is reported and /Q is still applied.
    while (pos < source.text.size()) {
        int c = char_at(pos);
        if (c == '/' || c == '-' || c == ' ') break;
        ++pos;
    }
    source.option_cursor = pos;
}

void skip_to_option_end() {
    while (!at_text_end()) {
        int c = current_char();
        if (c == '/' || c == '-' || c == ' ') break;
        ++source.option_cursor;
    }
}

bool option_format() {
    int last;
    if (!match_keyword_letter("FORMAT", last)) return false;
    settings.reformat = 1;
    // Without a bracket the format text keeps its earlier value, so "/FORMAT" alone just switches
    // the reformatting on.
    if (current_char() == '(') {
        ++source.option_cursor;
        // A text shorter than four characters ends at its ')', so the file
        // name after a short "(4.)" is never taken into it.
        std::string text;
        while (text.size() < 4 && !at_text_end() && current_char() != ')') {
            text += static_cast<char>(current_char());
            ++source.option_cursor;
        }
        settings.format_text = text;
    }
    // The loop above stops in front of the ')', so this steps over it, together with whatever else
    // is attached to the option.
    skip_to_option_end();
    return true;
}

bool option_index() {
    int last;
    if (!match_keyword_letter("INDEX", last)) return false;
    settings.make_index = 1;
    settings.number_lines = 1;
    // The order of the options counts: in "/INDEX/TREE" no tree has been asked for yet, so
    // tree_before_index becomes 0; in "/TREE/INDEX" it keeps its value.
    if (!settings.make_tree) settings.tree_before_index = 0;
    if (upper(last) == 'C') settings.use_exclusions = 1;
    return true;
}

bool option_tree() {
    int last;
    if (!match_keyword_letter("TREE", last)) return false;
    settings.make_tree = 1;
    if (upper(last) == 'M') settings.tree_modules = 1;
    return true;
}

bool option_colour() {
    // The profile is selected before the digit is read, because the digit then alters one of the
    // profile's codes.
    select_printer_profile('C', true);
    int d = current_char();
    if (is_digit(d)) {
        settings.printer_subtype = d - '0';
        // The digit is stored as a character, not as a number, in place of the fourth byte: "/C3"
        // puts '3' there. The size test keeps the write inside the text when the profile has fewer
        // bytes.
        if (settings.profile.comment_on_codes.size() > 3) {
            settings.profile.comment_on_codes[3] = static_cast<char>(d);
        }
        step_over();
    }
    settings.output_target = OutputTarget::Screen;
    return true;
}

// /E and /L take the next character whatever it is; at the end of the text
// they select nothing.
bool option_printer_type(bool laser) {
    if (at_text_end()) return false;
    int d = current_char();
    step_over();
    settings.printer_subtype = d - '0';
    // The two kinds pass their type differently: "/L3" selects with the number 3, "/E3" with the
    // character '3'.
    select_printer_profile(laser ? d - '0' : d, true);
    return true;
}

// /Pw: the number is read as a signed decimal while the read position stays
// on its first character; that character and the digits after it are then
// stepped over.
bool option_width(std::size_t letter_pos) {
    std::string option_word;
    if (at_text_end() && next_word_is_number()) {
        // Taking the next word overwrites source.text, so the option's own text is saved first for
        // a possible message: for "/Pw" followed by "1" it is "Pw ".
        option_word = source.text.substr(letter_pos) + " ";
        take_next_word();
    }
    // A separate position is used for looking ahead, so a refused number leaves the cursor
    // unmoved.
    std::size_t pos = source.option_cursor;
    while (char_at(pos) == ' ' || char_at(pos) == '\t') ++pos;
    bool negative = false;
    if (char_at(pos) == '+' || char_at(pos) == '-') {
        negative = char_at(pos) == '-';
        ++pos;
    }
    if (!is_digit(char_at(pos))) return false;
    long long value = 0;
    while (is_digit(char_at(pos))) add_digit(value, 10, char_at(pos++) - '0');
    if (negative) value = -value;
    // The stored width is one less than the number typed: 80 gives 79. A typed 1 gives 0 and is
    // refused, as is anything negative.
    long long width = value - 1;
    if (width < 1) {
        // With the number in the same word, returning false lets parse_options make the report.
        // Otherwise `letter_pos` no longer fits the current text, so the report is made here, as
        // '/Pw 1', and true keeps it from being made twice.
        if (option_word.empty()) return false;
        // The message shows the option with the word that held its number.
        not_recognised(0, option_word);
        return true;
    }
    // Widths of 200 and more fall back to 79 instead of being held at the limit: a typed 200
    // stores 199, a typed 201 stores 79.
    settings.line_width = width >= 200 ? 79 : static_cast<int>(width);
    step_over();
    while (is_digit(current_char())) step_over();
    return true;
}

bool option_p(std::size_t letter_pos) {
    // At the end of the text this is 0, which matches no case, so a bare "/P" is not recognised.
    int second = upper(current_char());
    if (second != 0) step_over();
    switch (second) {
        case '/':
        case '*': {
            int third = current_char();
            step_over();
            // The comment signs must be complete: '/' needs a '*' after it and '*' needs a '/'.
            // With any other third character neither list is changed.
            int wanted = second == '/' ? '*' : '/';
            if (third != wanted) return true;
            std::string list = read_code_list();
            (second == '/' ? settings.profile.comment_on_codes : settings.profile.comment_off_codes) = list;
            return true;
        }
        case 'A': {
            // Puts the cursor just behind the P again, where match_keyword_letter expects it; the
            // A has already been stepped over.
            source.option_cursor = letter_pos + 1;
            int last;
            if (match_keyword_letter("PAUSE", last)) {
                settings.pause_pages = 1;
            } else if (match_keyword_letter("PAGE", last)) {
                settings.form_feeds = 1;
            } else {
                return false;
            }
            // Both options share the one page length. When no number follows, the earlier length
            // stays.
            read_number(settings.page_length);
            return true;
        }
        case 'F':
            settings.profile.final_codes = read_code_list();
            return true;
        case 'I':
            settings.profile.init_codes = read_code_list();
            return true;
        case 'N':
            settings.profile.line_end_text = read_code_list();
            return true;
        case 'R': {
            source.option_cursor = letter_pos + 1;
            int last;
            if (!match_keyword_letter("PRINT", last)) return false;
            settings.print_boxes = 1;
            return true;
        }
        case 'W':
            return option_width(letter_pos);
        default:
            return false;
    }
}

// The tab size was a 16-bit number: a larger one is held at its greatest
// value, so that one tab can never pour out billions of blanks.
constexpr int kLargestTabSize = 32767;

bool option_tabs() {
    // A digit is known to follow the T, so this reads a number from the current word. "/T0" then
    // gives 8, and "/T40000" is held at 32767.
    read_number(settings.input_tab_size);
    if (settings.input_tab_size == 0) settings.input_tab_size = 8;
    if (settings.input_tab_size > kLargestTabSize) settings.input_tab_size = kLargestTabSize;
    // The output tab size changes only after a comma: "/T8,4" sets both sizes, "/T8" the input
    // size alone.
    if (current_char() == ',') {
        step_over();
        read_number(settings.output_tab_size);
    }
    return true;
}

// Applies the option whose letter stood at `letter_pos`; false when it is
// not recognised.
bool apply_option(int letter, std::size_t letter_pos) {
    int last;
    switch (letter) {
        case '!':
            settings.ignore_printer_status = 1;
            return true;
        case 'A':
            select_printer_profile('A', true);
            return true;
        case 'C':
            return option_colour();
        case 'E':
            return option_printer_type(false);
        case 'L':
            return option_printer_type(true);
        case 'F':
            // An O after the F must begin FORMAT, so "/FOO" is refused and not taken as /F with
            // something after it.
            if (upper(current_char()) == 'O') return option_format();
            settings.output_target = OutputTarget::File;
            return true;
        case 'I':
            return option_index();
        case 'J':
            if (!match_keyword_letter("JOVARK", last)) return false;
            // Works as /FORMAT with a fixed format text, replacing one given earlier.
            settings.reformat = 1;
            settings.format_text = "`e`4";
            return true;
        case 'N':
            if (match_keyword_letter("NORMAL", last)) {
                settings.print_normal = 1;
                return true;
            }
            if (match_keyword_letter("NUMBER", last)) {
                settings.number_lines = 1;
                return true;
            }
            return false;
        case 'P':
            return option_p(letter_pos);
        case 'Q':
            settings.quick_boxes = 1;
            return true;
        case 'S':
            // SIDE is tried first because a plain /S is the fallback for whatever does not match
            // it.
            if (match_keyword_letter("SIDE", last)) {
                settings.print_side_bar = 1;
                return true;
            }
            settings.output_target = OutputTarget::Screen;
            // Options work in the order typed, so a /S after a /C3 removes the comment codes that
            // /C3 had set up.
            settings.profile.comment_on_codes.clear();
            settings.profile.comment_off_codes.clear();
            return true;
        case 'T':
            // A digit directly after the T means tab sizes; anything else has to spell TREE.
            if (is_digit(current_char())) return option_tabs();
            return option_tree();
        case 'X':
            // Switches between 0 and 1, so giving the option twice restores the first state. The
            // braces option below works in the same way.
            settings.extra_lines = 1 - settings.extra_lines;
            return true;
        case '{':
            settings.show_braces = 1 - settings.show_braces;
            return true;
        default:
            return false;
    }
}

// A word that begins with '/' is a path rather than options when it names
// an existing file or folder, or when its first folder exists (so that a
// missing /tmp/nope.c is a file that cannot be found).
bool names_a_path(const std::string& word) {
    if (word.empty() || word[0] != '/') return false;
    if (platform::file_exists(word)) return true;
    std::size_t slash = word.find('/', 1);
    // The second slash has to come after at least one character, so "//x" has no first folder to
    // test. "/Q" has no second slash and stays an option unless a file of that name exists.
    return slash != std::string::npos && slash > 1 && platform::is_directory(word.substr(0, slash));
}

// A command-line word taken at a word start may end the options: "--", "-"
// (standard input), or a path.
bool word_ends_options() {
    // Only a whole word of the command line can end the options this way. Inside an option text
    // '-' is simply an option sign.
    if (!source.from_command_line || source.option_cursor != 0) return false;
    if (source.text == "--") {
        // The "--" is used up here so that it is not taken for a file name. A "-" or a path stays
        // in the text, where take_file_words finds it as the first name.
        source.text.clear();
        source.option_cursor = 0;
        source.options_ended = true;
        return true;
    }
    return source.text == "-" || names_a_path(source.text);
}

void report_bad_option(const std::string& shown) {
    platform::write_error("I don't recognise option '");
    platform::write_error_name(shown);
    platform::write_error("'.\n");
    report.not_recognised += 1;
}

// The current command-line word is a long option (--name, --name=value) or
// the single letter of one (-o FILE, -oFILE, -h): applies it, the next word
// being its value where it needs one, and steps past it. False leaves the
// word to the DOS language (a letter that takes no value, followed by more
// letters, is one of its words: -hx is /hx).
bool take_long_option_word() {
    // A copy, because taking the value from the next word replaces source.text while the option is
    // still needed for messages.
    const std::string word = source.text;
    const LongOption* option = nullptr;
    std::string name_shown;
    std::string value;
    bool has_value = false;
    if (word.size() > 2 && word[0] == '-' && word[1] == '-') {
        // Only the first '=' divides the word: "--tabs=8,4" gives "tabs" and "8,4", and
        // "--start=a=b" gives the value "a=b".
        std::size_t equals = word.find('=');
        std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        option = find_long_option(name);
        name_shown = "--" + name;
        if (equals != std::string::npos) {
            has_value = true;
            value = word.substr(equals + 1);
        }
    } else if (word.size() >= 2 && word[0] == '-' && (option = find_letter_option(word[1])) != nullptr) {
        if (word.size() > 2 && option->takes == Takes::Nothing) return false;
        name_shown = word.substr(0, 2);
        if (word.size() > 2) {
            has_value = true;
            value = word.substr(2);
        }
    } else {
        return false;
    }
    // The word counts as read before anything is checked, so each return below leaves the reader
    // at its end, ready for the next word.
    source.option_cursor = source.text.size();
    if (option == nullptr) {
        report_bad_option(word);
        return true;
    }
    std::string shown = word;
    // An option whose value is optional never looks at the next word: in "--format prog.c" the
    // second word remains a file name.
    if (!has_value && option->takes == Takes::Value) {
        if (source.words_left <= 0) {
            platform::write_error("The option '");
            platform::write_error_name(name_shown);
            platform::write_error("' needs a value.\n");
            report.not_recognised += 1;
            return true;
        }
        // The next word becomes the value whatever it looks like, even if it begins with a dash,
        // so "-o -x" sends the output to a file named "-x".
        take_next_word();
        value = source.text;
        source.option_cursor = source.text.size();
        has_value = true;
        shown = word + " " + value;
    }
    // Refuses a value where none is allowed, as in "--index=3", and one of the wrong form, as in
    // "--width=1" or the empty "--output=".
    if (has_value && (option->takes == Takes::Nothing || !value_fits(*option, value))) {
        report_bad_option(shown);
        return true;
    }
    apply_long_option(*option, value, has_value);
    return true;
}


}  // namespace

// Starts afresh, with the error count at 0 too. The text is still empty, so the first turn of
// parse_options takes the first word.
void use_command_line(const std::vector<std::string>& words) {
    source = OptionSource{};
    report = ParseReport{};
    source.words = words;
    source.words_left = static_cast<int>(words.size());
    source.from_command_line = true;
}

// Unlike use_command_line, this leaves the error count alone, as parse_short_form needs.
void use_option_text(std::string text, std::size_t cursor) {
    source = OptionSource{};
    source.text = std::move(text);
    source.option_cursor = cursor;
}

void reset_option_source() {
    source = OptionSource{};
    report = ParseReport{};
}

int unrecognised_options() { return report.not_recognised; }

void parse_short_form(std::string_view text) {
    // The whole reading state is set aside, and the temporary one has no words. The short form
    // therefore cannot take its number from the command line, and its text is not tested for being
    // a path.
    OptionSource saved = std::move(source);
    use_option_text(std::string(text));
    parse_options();
    source = std::move(saved);
}

std::vector<std::string> take_file_words() {
    std::vector<std::string> words;
    // An option text is cut into names at its blanks, starting from the cursor that parse_options
    // left.
    if (!source.from_command_line) {
        while (!at_text_end()) {
            std::size_t end = source.text.find(' ', source.option_cursor);
            if (end == std::string::npos) end = source.text.size();
            words.push_back(source.text.substr(source.option_cursor, end - source.option_cursor));
            source.option_cursor = end < source.text.size() ? end + 1 : end;
        }
        return words;
    }
    // Every command-line word is one whole name, blanks included; so is
    // the rest of the word in which the options ended.
    if (!at_text_end()) words.push_back(source.text.substr(source.option_cursor));
    source.option_cursor = source.text.size();
    while (source.words_left > 0) {
        take_next_word();
        // After "--" each word is a name, even one that looks like an option. Before it, long
        // options are still applied between the names, but a DOS option such as "/Q" is by now
        // taken as a name.
        if (!source.options_ended) {
            if (source.text == "--") {
                source.options_ended = true;
                source.option_cursor = source.text.size();
                continue;
            }
            if (take_long_option_word()) continue;
        }
        words.push_back(source.text);
        source.option_cursor = source.text.size();
    }
    return words;
}

bool at_text_end() { return source.option_cursor >= source.text.size(); }

int current_char() { return char_at(source.option_cursor); }

void take_next_word() {
    // Does nothing when no word is left, so the caller keeps the current text and cursor.
    // Otherwise what was unread of the current text is dropped.
    if (source.words_left <= 0 || source.next_word >= source.words.size()) return;
    source.text = source.words[source.next_word++];
    source.option_cursor = 0;
    source.words_left -= 1;
    source.from_command_line = true;
}

void parse_options() {
    while (true) {
        // One blank may stand between options. After it comes '/' or '-', or the options are over
        // and the cursor stays for take_file_words.
        if (current_char() == ' ') ++source.option_cursor;
        if (at_text_end()) {
            if (source.words_left == 0) return;
            take_next_word();
            if (word_ends_options()) return;
            // The result is not needed: a long option leaves the cursor at the end of its word, so
            // the next turn takes another one; any other word still has its cursor at 0 and is
            // read as DOS options.
            take_long_option_word();
            continue;
        }
        int c = current_char();
        if (c != '/' && c != '-') return;
        if (source.option_cursor == 0 && word_ends_options()) return;
        ++source.option_cursor;
        std::size_t letter_pos = source.option_cursor;
        int letter = upper(current_char());
        step_over();
        // `letter_pos` counts in the current text, so an option may return false only while that
        // text is still the one it began in. A lone "/" in an option text has the letter 0 and is
        // reported too.
        if (!apply_option(letter, letter_pos)) not_recognised(letter_pos);
    }
}

bool match_keyword(std::string_view keyword) {
    int last;
    return match_keyword_letter(keyword, last);
}

void read_number(int& target) {
    // The number may stand in a word of its own, as in "/PAGE 60". The test makes sure that a file
    // name beginning with a letter is left alone.
    if (next_word_is_number()) take_next_word();
    int c = current_char();
    long long value = 0;
    // An H begins a hexadecimal number only with a hex digit right after it: "h34" gives 52. An H
    // followed by anything else is no number, and the target keeps its value.
    if ((c == 'H' || c == 'h') && is_xdigit(char_at(source.option_cursor + 1))) {
        step_over();
        while (is_xdigit(current_char())) {
            add_digit(value, 16, xdigit_value(current_char()));
            step_over();
        }
    } else if (is_digit(c)) {
        while (is_digit(current_char())) {
            add_digit(value, 10, current_char() - '0');
            step_over();
        }
    } else {
        return;
    }
    // Hex digits left over after a decimal number are skipped and do not count: "12AB" gives 12.
    target = static_cast<int>(value);
    while (is_xdigit(current_char())) step_over();
}

std::string read_code_list() {
    std::string codes;
    while (true) {
        int c = current_char();
        bool hex = (c == 'H' || c == 'h') && is_xdigit(char_at(source.option_cursor + 1));
        if (!is_digit(c) && !hex) break;
        int value = 0;
        read_number(value);
        // Only the low eight bits are kept, so 283 becomes 27, and a code that comes out as 0,
        // such as 256, is left out. "27,h34" gives the two bytes 27 and 52.
        if ((value & 0xFF) != 0) codes += static_cast<char>(value & 0xFF);
        if (current_char() == ',') step_over();
    }
    return codes;
}

std::string format_code_list(std::string_view codes) {
    std::string text;
    for (char c : codes) {
        if (!text.empty()) text += ',';
        // Writes what read_code_list can read back, though in decimal only: "27,h34" returns as
        // "27,52". The cast makes a byte such as 200 appear as 200 and not as a negative number.
        text += std::to_string(static_cast<unsigned char>(c));
    }
    return text;
}

void print_usage(bool version_only) {
    if (version_only) {
        // TARVELON_VERSION must be a string literal, since it is joined to its neighbours when the
        // program is compiled.
        platform::write_screen("tarvelon " TARVELON_VERSION "\n");
        platform::flush_all();
        return;
    }
    std::string text = kUsageHead;
    for (const LongOption& option : long_options()) {
        // A row without help text is a second spelling, such as "color", and is accepted but not
        // listed.
        if (option.help.empty()) continue;
        std::string line = "  " + long_option_shown(option);
        // The DOS forms begin at column 26 and the help texts at column 44, counted from 0. A
        // longer entry is not cut: taking the larger size leaves it whole, followed by one blank.
        line.resize(std::max<std::size_t>(line.size() + 1, 26), ' ');
        std::string short_form = short_form_shown(option);
        line += short_form;
        line.resize(std::max<std::size_t>(line.size() + 1, 44), ' ');
        text += line + std::string(option.help) + "\n";
    }
    text += "\n";
    text += kDosOnlyOptions;
    text += kUsageTail;
    platform::write_screen(text);
    platform::flush_all();
}

}  // namespace tarvelon::options
