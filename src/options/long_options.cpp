/*
 * Holds the table of long options and turns a matched row into a change of the settings. The
 * caller finds a row by name or letter, checks the value with value_fits, and then calls
 * apply_long_option, which relies on that check having been made. A row with a DOS equivalent is
 * written out as DOS text and handed to parse_short_form, so both spellings run the same code; the
 * other rows set a field or call one of the small action functions. The same rows also supply the
 * two left-hand columns of the help text.
 */
#include "options/long_options.h"

#include "options/parser.h"
#include "platform/platform.h"

namespace tarvelon::options {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Signs and blanks are refused along with letters, and so is the empty text. Callers can therefore
// turn the characters into a number without testing them again.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_digit(c)) return false;
    }
    return true;
}

// -o names the file that /F output goes to: it is /F, elsewhere.
void send_output_to(std::string_view name) {
    // Both settings change together: the name alone would not direct the output to a file if
    // another target had been chosen before.
    settings.output_file = std::string(name);
    settings.output_target = OutputTarget::File;
}

// The reformatter's modes: what becomes of each file's result.
void check_only(std::string_view) { settings.reformat_mode = ReformatMode::Check; }
void show_differences(std::string_view) { settings.reformat_mode = ReformatMode::Diff; }
void put_in_place(std::string_view) { settings.reformat_mode = ReformatMode::InPlace; }
// Only the backup setting changes here; the mode stays as it was, so --no-backup does not by
// itself ask for --in-place.
void keep_no_backup(std::string_view) { settings.keep_backup = 0; }
void write_no_banner(std::string_view) { settings.write_banner = 0; }
void choose_graph(std::string_view form) {
    // Any word but "dot" would give JSON. That is enough because value_fits lets only "dot" and
    // "json" come this far.
    settings.call_graph = form == "dot" ? CallGraph::Dot : CallGraph::Json;
}
// The printouts, the tree and the index as one HTML document.
void make_html_document(std::string_view) { settings.document = DocumentKind::Html; }

// The printouts as the pages of a PDF document.
void ask_for_pdf(std::string_view) { settings.document = DocumentKind::Pdf; }

// The same pattern as for the graph: value_fits has already limited the name to "a4" or "letter",
// so whatever is not "letter" is A4.
void choose_paper(std::string_view name) { settings.paper = name == "letter" ? PaperSize::Letter : PaperSize::A4; }

// The character set of every output but the printer, whatever the locale says.
void choose_character_set(std::string_view name) { platform::choose_character_set(name); }

// print_usage flushes what it wrote before it returns, so the text is out by the time the run is
// told to end.
void show_help(std::string_view) {
    print_usage(false);
    platform::end_run(platform::kExitNormal);
}

// The argument true makes print_usage write the version line alone, without the list of options.
void show_version(std::string_view) {
    print_usage(true);
    platform::end_run(platform::kExitNormal);
}

// In the order --help lists them.
const LongOption kLongOptions[] = {
    {.name = "box", .short_form = "/PRINT", .help = "box printout: a box around every block"},
    {.name = "quick", .short_form = "/Q", .help = "the box printout without right-hand edges"},
    {.name = "no-braces", .short_form = "/{", .help = "toggle the braces in the box edges"},
    {.name = "side", .short_form = "/SIDE", .help = "side-bar printout"},
    {.name = "normal", .short_form = "/NORMAL", .help = "plain printout"},
    {.name = "number", .short_form = "/NUMBER", .help = "number the lines"},
    {.name = "extra-lines", .short_form = "/X", .help = "toggle an extra line after each line"},
    {.name = "index", .short_form = "/INDEX", .help = "identifier index after the last file"},
    {.name = "index-excluding", .short_form = "/INDEXC",
     .help = "the index without the words of EXCLIST"},
    {.name = "tree", .short_form = "/TREE", .help = "call tree after the last file"},
    {.name = "tree-modules", .short_form = "/TREEM", .help = "the call tree naming each function's file"},
    // The call tree's own options; each asks for the tree.
    {.name = "callers", .sets = Sets::Flag, .flag = &Settings::tree_callers,
     .help = "the call tree turned round: the callers of each function"},
    {.name = "depth", .takes = Takes::Value, .form = ValueForm::Number, .sets = Sets::Number,
     .number = &Settings::tree_depth, .value_name = "N", .help = "the call tree to N levels of calls"},
    {.name = "start", .takes = Takes::Value, .sets = Sets::Texts, .texts = &Settings::tree_starts,
     .value_name = "NAME", .help = "the call tree from the function NAME (repeatable)"},
    {.name = "graph", .takes = Takes::Value, .form = ValueForm::Graph, .sets = Sets::Action,
     .action = choose_graph, .value_name = "dot|json",
     .help = "the call graph in place of the tree, for Graphviz or as JSON"},
    {.name = "format", .takes = Takes::OptionalValue, .form = ValueForm::Style, .short_form = "/FORMAT",
     .value_open = "(", .value_close = ")", .value_name = "STYLE",
     .help = "reformat, in the layout style of the format text"},
    {.name = "check", .sets = Sets::Action, .action = check_only,
     .help = "with /FORMAT: name each file that would change (exit 1), write nothing"},
    {.name = "diff", .sets = Sets::Action, .action = show_differences,
     .help = "with /FORMAT: the changes as a unified diff, nothing else"},
    {.name = "in-place", .letter = 'i', .sets = Sets::Action, .action = put_in_place,
     .help = "with /FORMAT: put each result in place without asking"},
    {.name = "no-backup", .sets = Sets::Action, .action = keep_no_backup,
     .help = "with --in-place: keep no backup (prog.BAC)"},
    {.name = "no-banner", .sets = Sets::Action, .action = write_no_banner,
     .help = "with /FORMAT: write no banner comment"},
    {.name = "screen", .short_form = "/S", .help = "output to the screen (standard output)"},
    {.name = "file", .short_form = "/F", .help = "output to the file kav.txt"},
    {.name = "output", .letter = 'o', .takes = Takes::Value, .sets = Sets::Action,
     .action = send_output_to, .value_name = "FILE", .help = "output to FILE, as /F writes kav.txt"},
    {.name = "html", .sets = Sets::Action, .action = make_html_document,
     .help = "one HTML document of the printouts, the tree and the index: to standard output with /S, "
             "into FILE with -o, else into kav.html"},
    {.name = "pdf", .sets = Sets::Action, .action = ask_for_pdf,
     .help = "the printout as PDF pages: to standard output with /S, into FILE with -o, into kav.pdf "
             "with /F, else to the printer"},
    {.name = "paper", .takes = Takes::Value, .form = ValueForm::Paper, .sets = Sets::Action,
     .action = choose_paper, .value_name = "SIZE", .help = "the PDF's sheets: a4 or letter"},
    {.name = "no-wait", .short_form = "/!", .help = "never wait for the printer"},
    {.name = "ascii", .short_form = "/A", .help = "ASCII box characters, no printer codes"},
    {.name = "colour", .takes = Takes::OptionalValue, .form = ValueForm::Digit, .short_form = "/C",
     .value_name = "d", .help = "ANSI colour comments on the screen, in colour d"},
    {.name = "color", .takes = Takes::OptionalValue, .form = ValueForm::Digit, .short_form = "/C",
     .value_name = "d"},
    {.name = "width", .takes = Takes::Value, .form = ValueForm::Width, .short_form = "/Pw",
     .value_name = "N", .help = "line width N"},
    {.name = "tabs", .takes = Takes::Value, .form = ValueForm::Tabs, .short_form = "/T",
     .value_name = "N[,M]", .help = "input tab size N, output tab stops every M columns"},
    {.name = "page", .takes = Takes::Value, .form = ValueForm::Number, .short_form = "/PAGE",
     .value_name = "N", .help = "form feed after every page of N lines"},
    {.name = "pause", .takes = Takes::Value, .form = ValueForm::Number, .short_form = "/PAUSE",
     .value_name = "N", .help = "pause after every page of N lines"},
    {.name = "exclude", .takes = Takes::Value, .sets = Sets::Texts, .texts = &Settings::exclude_patterns,
     .value_name = "GLOB", .help = "leave out the files of a folder that match (repeatable)"},
    {.name = "stdin-name", .takes = Takes::Value, .sets = Sets::Text, .text = &Settings::stdin_name,
     .value_name = "NAME", .help = "the name of standard input (-) in titles, the index and the banner"},
    {.name = "charset", .takes = Takes::Value, .form = ValueForm::Charset, .sets = Sets::Action,
     .action = choose_character_set, .value_name = "NAME",
     .help = "the character set of every output but the printer: utf-8 or cp437 (default: the "
             "locale's, or TARVELON_CHARSET)"},
    {.name = "help", .letter = 'h', .sets = Sets::Action, .action = show_help, .help = "this text"},
    {.name = "version", .sets = Sets::Action, .action = show_version, .help = "the version"},
};

}  // namespace

// The span covers the table itself, which lasts for the whole run, so pointers and references to
// its rows stay valid. print_usage goes through it in table order, which makes the order of the
// rows the order of the help.
std::span<const LongOption> long_options() { return kLongOptions; }

// The name must be whole and in the same case: neither "--Tree" nor a shortened "--tre" finds the
// row "tree". The first row with the name wins.
const LongOption* find_long_option(std::string_view name) {
    for (const LongOption& o : kLongOptions) {
        if (o.name == name) return &o;
    }
    return nullptr;
}

const LongOption* find_letter_option(char letter) {
    for (const LongOption& o : kLongOptions) {
        // Rows without a letter hold 0, so a search for the character 0 would match the first of
        // them if the test for 0 were left out.
        if (o.letter != 0 && o.letter == letter) return &o;
    }
    return nullptr;
}

bool value_fits(const LongOption& option, std::string_view value) {
    switch (option.form) {
        case ValueForm::Any:
            return !value.empty();
        case ValueForm::Number:
            return all_digits(value);
        case ValueForm::Width: {
            if (!all_digits(value)) return false;
            // Leading zeros are skipped so that the size of the number can be judged from its
            // text, without converting it and risking an overflow. "002" leaves one digit, '2',
            // and fits; "10" leaves two digits and fits whatever they are; "1" and "000" are
            // refused.
            std::size_t first = value.find_first_not_of('0');
            return first != std::string_view::npos && (value.size() - first > 1 || value[first] >= '2');
        }
        case ValueForm::Digit:
            return value.size() == 1 && is_digit(value[0]);
        case ValueForm::Tabs: {
            std::size_t comma = value.find(',');
            if (comma == std::string_view::npos) return all_digits(value);
            // "8,4" passes. "8," and ",4" fail because all_digits refuses an empty part, and
            // "8,4,2" fails because its second part still holds a comma.
            return all_digits(value.substr(0, comma)) && all_digits(value.substr(comma + 1));
        }
        case ValueForm::Style:
            // These limits match what option_format reads from the text between the brackets: it
            // stops after four characters or at the first ')', so a longer text or one with a ')'
            // would be cut short there.
            return !value.empty() && value.size() <= 4 && value.find(')') == std::string_view::npos;
        case ValueForm::Charset:
            // The platform code decides which names it knows, so the list of character sets is not
            // repeated here.
            return platform::names_character_set(value);
        case ValueForm::Graph:
            return value == "dot" || value == "json";
        case ValueForm::Paper:
            return value == "a4" || value == "letter";
    }
    // Each listed form returns inside the switch. A form added to the enum without a case of its
    // own would end here and have all its values refused.
    return false;
}

void apply_long_option(const LongOption& option, std::string_view value, bool has_value) {
    switch (option.sets) {
        case Sets::ShortForm: {
            // Builds the words a DOS user would have typed: "--format=2pah" becomes
            // "/FORMAT(2pah)" and "--width=80" becomes "/Pw80". Without a value the opening and
            // closing marks are left out too, so a plain "--format" becomes "/FORMAT".
            std::string text(option.short_form);
            if (has_value) {
                text += option.value_open;
                text += value;
                text += option.value_close;
            }
            // The text is read through the parser's shared state, which parse_short_form sets
            // aside and puts back, so the command-line words still to be read are not disturbed.
            parse_short_form(text);
            return;
        }
        case Sets::Flag:
            // The member pointer comes from the table row. It is null unless the row names a
            // field, so a row with Sets::Flag must also give `flag`; the same holds for `number`,
            // `text` and `texts` below.
            settings.*option.flag = 1;
            return;
        case Sets::Number: {
            long long n = 0;
            // Once n has nine digits, the digits that follow are dropped, which keeps the result
            // inside an int. "1234567890" gives 123456789, and the largest possible result is
            // 999999999. The value must be all digits, as ValueForm::Number ensures.
            for (char c : value) n = n < 100000000 ? n * 10 + (c - '0') : n;
            settings.*option.number = static_cast<int>(n);
            return;
        }
        case Sets::Text:
            settings.*option.text = std::string(value);
            return;
        // Each use adds to the list and keeps the earlier values, so repeated options keep the
        // order in which they were typed.
        case Sets::Texts:
            (settings.*option.texts).emplace_back(value);
            return;
        case Sets::Action:
            // The action gets an empty text when no value was given, so the actions of options
            // without a value ignore their argument.
            option.action(value);
            return;
    }
}

std::string long_option_shown(const LongOption& option) {
    std::string shown;
    // The "-" is made a std::string first, because adding a char to a plain string literal would
    // move a pointer instead of joining text.
    if (option.letter != 0) shown = std::string("-") + option.letter + ", ";
    shown += "--";
    shown += option.name;
    // The square brackets mark a value that may be left out: "--format[=STYLE]" as against
    // "--width=N".
    if (option.takes == Takes::OptionalValue) shown += "[=" + std::string(option.value_name) + "]";
    if (option.takes == Takes::Value) shown += "=" + std::string(option.value_name);
    return shown;
}

std::string short_form_shown(const LongOption& option) {
    // Options that set a field or call an action have no DOS spelling, so their second column in
    // the help stays blank.
    if (option.sets != Sets::ShortForm) return "";
    std::string shown(option.short_form);
    if (option.takes == Takes::Nothing) return shown;
    // The value is shown with the same marks that apply_long_option writes around it, so the row
    // for format reads "/FORMAT[(STYLE)]", while the colour row, having no marks, reads "/C[d]".
    std::string value = option.value_open.empty() ? std::string(option.value_name)
                                                  : std::string(option.value_open) + std::string(option.value_name) +
                                                        std::string(option.value_close);
    if (option.takes == Takes::OptionalValue) return shown + "[" + value + "]";
    return shown + " " + value;
}

}  // namespace tarvelon::options
