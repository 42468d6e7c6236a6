// src/options/settings.h: the one record of every run option, and the
// printer profiles.
#pragma once

#include <array>
#include <string>

namespace tarvelon::options {

enum class OutputTarget { Printer, Screen, File };

// Output choices and printer types are the dialog's field numbers.
constexpr int kChoiceNone = 0;
constexpr int kChoiceScreen = 11;
constexpr int kChoiceFile = 12;
constexpr int kChoicePrinter = 13;
constexpr int kChoiceSpooler = 14;
constexpr int kPrinterLaser = 15;
constexpr int kPrinterDotMatrix = 16;
constexpr int kPrinterAscii = 17;
constexpr int kPrinterAnsi = 18;
constexpr int kPrinterDefault = 19;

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

    PrinterProfile profile;
};

extern Settings settings;

// Sets every field that has a default, empties the file list, puts the page's
// line count to 0 and installs the Default profile.
void set_defaults();

// Installs the profile of a letter: 'I', 'A', 'C', '0'-'3', a small number
// 0-3 (the Laser profiles), or anything else (Default without codes). Without
// `install` only the code strings and the kind are set, and extra_lines is
// left alone: the dialog learns a profile's defaults this way.
void select_printer_profile(int letter, bool install);

// Fills what depends on other settings; see the run driver for when.
void complete_settings();

}  // namespace tarvelon::options
