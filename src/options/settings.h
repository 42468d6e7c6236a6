// src/options/settings.h: the one record of every run option, and the
// printer profiles.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "options/fields.h"

namespace tarvelon::options {

enum class OutputTarget { Printer, Screen, File };

// What the reformatter does with a file's result: the closing dialogue asks
// whether to put it in place; --check and --diff only compare it with the
// file (and write nothing); --in-place puts it in place without asking.
enum class ReformatMode { Dialogue, Check, Diff, InPlace };
// The call graph written in place of the call tree.
enum class CallGraph { None, Dot, Json };
// A document made from the printouts in place of their text.
enum class DocumentKind { None, Html, Pdf };

// The sheet a PDF's pages are laid out for; Default stands for the size the
// system names (the locale, /etc/papersize).
enum class PaperSize { Default, A4, Letter };

// Output choices and printer types are the dialog's field numbers.
constexpr int kChoiceNone = 0;
constexpr int kChoiceScreen = field::kScreenChoice;
constexpr int kChoiceFile = field::kFileChoice;
constexpr int kChoicePrinter = field::kPrinterChoice;
constexpr int kChoiceSpooler = field::kSpoolerChoice;
constexpr int kPrinterLaser = field::kLaserChoice;
constexpr int kPrinterDotMatrix = field::kDotMatrixChoice;
constexpr int kPrinterAscii = field::kAsciiChoice;
constexpr int kPrinterAnsi = field::kAnsiChoice;
constexpr int kPrinterDefault = field::kDefaultChoice;

// Roles in box_chars.
enum BoxChar {
    kSingleTopLeft, kSingleTopRight, kSingleBottomLeft, kSingleBottomRight,
    kSingleHorizontal, kSingleVertical,
    kDoubleTopLeft, kDoubleTopRight, kDoubleBottomLeft, kDoubleBottomRight,
    kDoubleHorizontal, kDoubleVertical,
    kJunction,
    kBoxCharCount
};

struct PrinterProfile {
    std::string init_codes;
    std::string final_codes;
    std::string comment_on_codes;
    std::string comment_off_codes;
    std::string line_end_text = "\n";
    std::array<unsigned char, kBoxCharCount> box_chars{};
};

struct Settings {
    OutputTarget output_target = OutputTarget::Printer;
    OutputTarget print_target = OutputTarget::Printer;
    int reformat = 0;             // 0 off, 1 on, 2 while its result is printed
    std::string format_text = "da`";
    int print_boxes = 0;
    int print_side_bar = 0;
    int print_normal = 0;
    int make_tree = 0;
    int tree_modules = 0;
    int make_index = 0;
    int use_exclusions = 0;
    int tree_before_index = 1;
    int number_lines = 0;
    int pause_pages = 0;
    int form_feeds = 0;
    int page_length = 0;
    int quick_boxes = 0;
    int show_braces = 1;
    int ignore_printer_status = 0;
    int extra_lines = 0;
    int line_width = 79;
    int numbers_width_applied = 0;
    int input_tab_size = 8;
    int output_tab_size = 0;
    int printer_kind = kPrinterDefault;
    int printer_subtype = 0;
    int use_italics = 0;
    int output_choice = kChoiceNone;
    std::string exclusion_list;
    std::string operator_words;
    int indent_size = 4;
    std::string current_file_name;
    // The defaults of the profile that the printer type selects, for the
    // equivalent command line to compare against.
    std::string profile_init_codes;
    std::string profile_final_codes;
    std::string profile_comment_on_codes;
    std::string profile_comment_off_codes;
    int profile_extra_lines = 0;

    // Only the command line of Linux sets these (the long options).
    std::string output_file;                  // -o: the file that /F output goes to, "" for kav.txt
    std::string stdin_name = "stdin";         // what titles and the index call standard input
    std::vector<std::string> exclude_patterns;   // files of a folder that are left out
    ReformatMode reformat_mode = ReformatMode::Dialogue;   // --check, --diff, --in-place
    int keep_backup = 1;                      // --no-backup: 0
    int write_banner = 1;                     // --no-banner: 0
    // The call tree's options of the Linux command line: the tree turned
    // round (the callers of each function), the levels of calls drawn below
    // a root (-1: all), the functions the trees start from (all: none
    // named), and the call graph written instead of the tree.
    int tree_callers = 0;
    int tree_depth = -1;
    std::vector<std::string> tree_starts;
    CallGraph call_graph = CallGraph::None;
    PaperSize paper = PaperSize::Default;         // --paper=a4|letter

    PrinterProfile profile;

    DocumentKind document = DocumentKind::None;   // --html, --pdf
};

extern Settings settings;

// Sets every field that has a default, empties the file list and installs
// the Default profile.
void set_defaults();

// The name of the output file: kav.txt, or the one the command line gave.
inline const std::string& output_file_name() {
    static const std::string kTextFile = "kav.txt";
    return settings.output_file.empty() ? kTextFile : settings.output_file;
}

// --check or --diff: the reformatter compares and writes nothing.
inline bool reformat_compares() {
    return settings.reformat_mode == ReformatMode::Check || settings.reformat_mode == ReformatMode::Diff;
}

// The file a document goes to with the output to a file: -o FILE, else
// kav.pdf (kav.html for the HTML view).
inline std::string document_file_name() {
    if (!settings.output_file.empty()) return settings.output_file;
    return settings.document == DocumentKind::Html ? "kav.html" : "kav.pdf";
}

// A printout of the files is asked for: the box, side-bar or normal one.
inline bool printing_requested() {
    return settings.print_boxes || settings.print_side_bar || settings.print_normal;
}

// Any of the call tree's own options asks for the tree.
inline bool tree_options_given() {
    return settings.tree_callers || settings.tree_depth >= 0 || !settings.tree_starts.empty() ||
           settings.call_graph != CallGraph::None;
}

// The run writes nothing but the call graph: no title is written for a file.
inline bool graph_only() {
    return settings.call_graph != CallGraph::None && !printing_requested() && !settings.make_index &&
           !settings.reformat;
}

// The input's tab size, which every reader of the source expands tabs to.
// The option language never leaves it below 1; 8 stands in for a size that
// was never set.
inline int input_tab_size() { return settings.input_tab_size > 0 ? settings.input_tab_size : 8; }

// Installs the profile of a letter: 'I', 'A', 'C', '0'-'3', a small number
// 0-3 (the Laser profiles), or anything else (Default without codes). Without
// `install` only the code strings and the kind are set, and extra_lines is
// left alone: the dialog learns a profile's defaults this way.
void select_printer_profile(int letter, bool install);

// Fills what depends on other settings (the page length by target, no
// output tabs, the line width for numbers, the comment codes when italics are
// off, the output of the reformatter); the run driver calls it once the
// options are read, and again when the output target changes.
void complete_settings();

// Back to the start of the run: the settings, the option source, the file
// list, the configuration path and the command line texts.
void reset_options();

}  // namespace tarvelon::options
