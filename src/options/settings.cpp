/*
 * Holds the one settings record of the run and carries it through its stages. set_defaults gives
 * the starting values and installs a printer profile, option reading then changes single fields,
 * and complete_settings derives the fields that depend on others. complete_settings can run more
 * than once in a run, so its steps must bear repeating. reset_options puts the record and the
 * other option state back for a new run.
 */
#include "options/settings.h"

#include "options/cmdline.h"
#include "options/config.h"
#include "options/file_list.h"
#include "options/parser.h"
#include "platform/platform.h"

namespace tarvelon::options {

Settings settings;

namespace {

using BoxSet = std::array<unsigned char, kBoxCharCount>;

// Each set is indexed by BoxChar, so the order must follow that enum: entry 6, kDoubleTopLeft, is
// 0xC9 here. A set with too few entries would still compile, with zeros at its end.
constexpr BoxSet kIbmBoxes = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3,
                              0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xC3};
constexpr BoxSet kAsciiBoxes = {'+', '+', '+', '+', '-', '|',
                                '+', '+', '+', '+', '=', ':', '|'};
constexpr BoxSet kDotMatrix1Boxes = {0x86, 0x95, 0x99, 0x9A, 0x9D, 0x9C,
                                     0x86, 0x95, 0x99, 0x9A, 0x9D, 0x9C, 0x9C};
constexpr BoxSet kDotMatrix2Boxes = {0xB8, 0xB9, 0xBA, 0xBB, 0xB5, 0xB6,
                                     0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0xB3};
constexpr BoxSet kDotMatrix3Boxes = {0x98, 0x99, 0x9A, 0x9B, 0x95, 0x96,
                                     0x98, 0x99, 0x9A, 0x9B, 0x95, 0x96, 0x93};

// One row of the profile table. A null pointer means the field is kept.
struct ProfileRow {
    const char* init;
    const char* final_;
    const char* comment_on;
    const char* comment_off;
    const char* line_end;
    const BoxSet* boxes;
    int kind;
};

// The characters '0' to '3' choose dot matrix rows while the numbers 0 to 3 choose laser rows, so
// '1' and 1 differ. The rows are static, which keeps the returned reference valid.
const ProfileRow& profile_row(int letter) {
    // The literals are split after \x1b because a hex escape takes in every hex digit that
    // follows: "\x1b4" would be read as one escape.
    static const ProfileRow kIbm = {"", "", "\x1b" "4", "\x1b" "5", "\n", &kIbmBoxes, kPrinterDefault};
    static const ProfileRow kAscii = {"", "", "", "", "\n", &kAsciiBoxes, kPrinterAscii};
    static const ProfileRow kDot0 = {"", "", "", "", nullptr, nullptr, kPrinterDotMatrix};
    static const ProfileRow kDot1 = {"\x1b" "A\x08", "\x1b" "@", "\x1b" "4", "\x1b" "5", "\n",
                                     &kDotMatrix1Boxes, kPrinterDotMatrix};
    static const ProfileRow kDot2 = {"\x1b" "R\x0a\x1b" "1", "\x1b" "@", "\x1b" "R\x13",
                                     "\x1b" "R\x0a", "\n", &kDotMatrix2Boxes, kPrinterDotMatrix};
    static const ProfileRow kDot3 = {nullptr, "\x1b" "@", "\x1b" "4", "\x1b" "5", "\n",
                                     &kDotMatrix3Boxes, kPrinterDotMatrix};
    static const ProfileRow kLaser0 = {"", "", "", "", nullptr, nullptr, kPrinterLaser};
    static const ProfileRow kLaser1 = {"\x1b(0U", "\x1b)0U", "\x1b(s1S", "\x1b(s0S", nullptr,
                                       nullptr, kPrinterLaser};
    static const ProfileRow kLaser2 = {"\x1b(10U", "\x1b)10U", "\x1b(s1S", "\x1b(s0S", nullptr,
                                       nullptr, kPrinterLaser};
    static const ProfileRow kLaser3 = {"\x1b(44X", "\x1b(0X\x0c", "\x1b(45X", "\x1b(44X", nullptr,
                                       nullptr, kPrinterLaser};
    static const ProfileRow kAnsi = {"", "", "\x1b[31m", "\x1b[0m", nullptr, nullptr, kPrinterAnsi};
    static const ProfileRow kOther = {"", "", "", "", nullptr, nullptr, kPrinterDefault};
    switch (letter) {
        case 'I': return kIbm;
        case 'A': return kAscii;
        case '0': return kDot0;
        case '1': return kDot1;
        case '2': return kDot2;
        case '3': return kDot3;
        case 0: return kLaser0;
        case 1: return kLaser1;
        case 2: return kLaser2;
        case 3: return kLaser3;
        case 'C': return kAnsi;
        default: return kOther;
    }
}

// Null and "" differ: null keeps the field, while "" empties it.
void set_if_given(std::string& field, const char* value) {
    if (value != nullptr) field = std::string(value);
}

}  // namespace

void select_printer_profile(int letter, bool install) {
    const ProfileRow& row = profile_row(letter);
    PrinterProfile& p = settings.profile;
    set_if_given(p.init_codes, row.init);
    set_if_given(p.final_codes, row.final_);
    set_if_given(p.comment_on_codes, row.comment_on);
    set_if_given(p.comment_off_codes, row.comment_off);
    set_if_given(p.line_end_text, row.line_end);
    // The laser, ANSI and '0' rows have no set of their own, so the box characters of the profile
    // chosen before stay in use.
    if (row.boxes != nullptr) p.box_chars = *row.boxes;
    settings.printer_kind = row.kind;
    // Compared with characters, so the laser numbers 1 and 2 get no extra line.
    if (install) settings.extra_lines = (letter == '1' || letter == '2') ? 1 : 0;
}

// Fields not assigned here, such as use_italics and reformat_mode, keep their values.
void set_defaults() {
    Settings& s = settings;
    s.output_target = OutputTarget::Printer;
    s.print_target = OutputTarget::Printer;
    s.reformat = 0;
    s.format_text = "da`";
    s.print_boxes = 0;
    s.print_side_bar = 0;
    s.print_normal = 0;
    s.make_tree = 0;
    s.tree_modules = 0;
    s.make_index = 0;
    s.use_exclusions = 0;
    s.tree_before_index = 1;
    s.number_lines = 0;
    s.pause_pages = 0;
    s.form_feeds = 0;
    s.page_length = 0;
    s.quick_boxes = 0;
    s.show_braces = 1;
    s.ignore_printer_status = 0;
    s.extra_lines = 0;
    s.line_width = 79;
    s.numbers_width_applied = 0;
    s.input_tab_size = 8;
    s.output_tab_size = 0;
    s.printer_kind = kPrinterDefault;
    s.indent_size = 4;
    s.output_file.clear();
    s.document = DocumentKind::None;
    s.stdin_name = "stdin";
    s.exclude_patterns.clear();
    s.tree_callers = 0;
    s.tree_depth = -1;
    s.tree_starts.clear();
    s.call_graph = CallGraph::None;
    s.paper = PaperSize::Default;
    file_list.count = 0;
    // The 'I' row has no null pointer, so it overwrites the whole profile, whatever was installed
    // before.
    select_printer_profile('I', true);
}

void complete_settings() {
    Settings& s = settings;
    // Must come before the comparing modes below, which turn the tree off again.
    if (tree_options_given()) s.make_tree = 1;
    // Zero stands for no length given. Once filled in, the length is kept by a later call, even
    // for another target.
    if (s.page_length == 0) s.page_length = s.output_target == OutputTarget::Screen ? 22 : 60;
    // The output channel takes 999 or more as no tabs at all, and it divides by this size, so zero
    // must not remain.
    if (s.output_tab_size <= 0) s.output_tab_size = 999;
    // The flag makes the cut happen once: 79 becomes 74, and a second call does not make it 69.
    if (s.number_lines && !s.numbers_width_applied) {
        s.line_width -= 5;
        s.numbers_width_applied = 1;
    }
    // Comes after the cut for numbers, which can take a narrow width below zero: 3 becomes -2,
    // then 1.
    if (s.line_width < 1) s.line_width = 1;
    if (s.use_italics == 0) {
        s.profile.comment_on_codes.clear();
        s.profile.comment_off_codes.clear();
    }
    if (s.reformat == 1 && reformat_compares()) {
        // Comparing writes nothing at all: no printout, no index or tree,
        // no document, no kav.txt; a difference goes to the screen.
        s.print_boxes = s.print_side_bar = s.print_normal = 0;
        s.make_index = s.make_tree = 0;
        s.call_graph = CallGraph::None;
        s.document = DocumentKind::None;
        // With the print flags cleared and the target set to Screen, neither branch at the end of
        // this function changes the targets.
        s.output_target = OutputTarget::Screen;
    }
    if (s.reformat == 1 && s.reformat_mode != ReformatMode::Dialogue) {
        // The text compared or put in place is the one the reformatter lays
        // out: blanks stay blanks.
        s.output_tab_size = 999;
    }
    // A document shows a reformatted text as its plain printout: the text
    // goes through kav.tmp, and no closing dialogue offers a kav.txt that was
    // never written.
    if (s.document != DocumentKind::None && s.reformat == 1 && !printing_requested()) s.print_normal = 1;
    // Only 1 counts: while the result is printed reformat is 2, and a call then leaves both
    // targets alone.
    if (s.reformat == 1) {
        if (printing_requested()) {
            // The real destination is saved before output_target becomes File. With boxes asked
            // for on the screen, print_target is Screen while the reformatted text goes to
            // kav.tmp.
            s.print_target = s.output_target;
            s.output_target = OutputTarget::File;
            return;
        }
        // With no printout to follow, the text meant for the printer goes to the output file
        // instead; a Screen target stays as it is.
        if (s.output_target == OutputTarget::Printer) {
            s.output_target = OutputTarget::File;
            s.print_target = OutputTarget::Printer;
        }
    }
}

void reset_options() {
    // A fresh record has empty printer codes and zeros for box characters until
    // select_printer_profile installs a profile, as set_defaults does.
    settings = Settings{};
    platform::forget_character_set_choice();
    reset_option_source();
    clear_file_list();
    reset_config();
    reset_command_line();
}

}  // namespace tarvelon::options
