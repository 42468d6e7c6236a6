#include "run/driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "options/config.h"
#include "options/file_list.h"
#include "options/parser.h"
#include "options/settings.h"
#include "output/channel.h"
#include "output/html.h"
#include "output/pdf.h"
#include "platform/platform.h"
#include "print/printouts.h"
#include "reformat/reformat.h"
#include "run/files.h"
#include "scan/classes.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::run {

namespace {

using options::DocumentKind;
using options::OutputTarget;
using options::settings;

// The document file of the HTML view when the output is not the screen.
constexpr const char* kDocumentFile = "kav.html";

struct DriverState {
    // The sink of the document the run makes in place of text, if any.
    std::unique_ptr<output::Sink> document;
    std::string document_path;
};

DriverState driver;

// The output a printout goes to: while a file is reformatted for it, the
// output is kav.tmp and the printout's own target waits.
OutputTarget printout_target() {
    return settings.reformat == 1 && options::printing_requested() ? settings.print_target : settings.output_target;
}

// The document is written after the last file is read; it is never written
// over one of them.
void check_document_path() {
    if (driver.document == nullptr || driver.document_path == "-") return;
    for (int i = 0; i < options::file_list.count; ++i) {
        if (platform::same_file(platform::resolve_name(options::file_name(i)), driver.document_path)) {
            platform::write_error("\nI couldn't open the output file \"");
            platform::write_error_name(driver.document_path);
            platform::write_error("\".\n");
            platform::end_run(platform::kExitOutputFailed);
        }
    }
}

void complete_settings() {
    options::complete_settings();
    settings_completed();
}

// The call graph takes the call tree's place.
void print_tree() {
    if (settings.call_graph != options::CallGraph::None) {
        xref::print_call_graph();
    } else {
        xref::print_call_tree();
    }
}

void print_cross_reference() {
    if (output::comment_font()) output::comment_font_off();
    if (settings.tree_before_index) {
        if (settings.make_tree) print_tree();
        if (settings.make_index) xref::print_index();
    } else {
        if (settings.make_index) xref::print_index();
        if (settings.make_tree) print_tree();
    }
}

void take_environment_lists() {
    std::string value;
    if (platform::get_environment("EXCLIST", value)) settings.exclusion_list = value;
    if (platform::get_environment("OPRLIST", value)) settings.operator_words = value;
}

// The dialog path: KAV.BAT, the dialog, KAV.BAT written again. Leaves the
// option parser on the written command line.
void run_dialog_path() {
    options::read_config_file();
    int key = menu::run_dialog();
    options::write_config_file();
    // Leaving the dialog's screen has given the user's screen back: it is
    // not wiped.
    if (key == platform::kKeyEsc) platform::end_run(platform::kExitUserAbort);
}

// The one place where the run chooses a document for the printouts.
//
// The HTML view goes into the file -o names ("-": standard output), to
// standard output with the screen as target, or else into kav.html: a
// document of that kind has no use for the printer.
//
// PDF pages go where the output goes: the file of -o, kav.pdf with /F,
// standard output, or the printer. They are also what the printer gets when
// no printer is named: the lp command prints documents.
void install_document_sink() {
    if (settings.document == DocumentKind::Html) {
        std::string path = settings.output_file;
        if (path.empty()) path = printout_target() == OutputTarget::Screen ? "-" : kDocumentFile;
        driver.document_path = path;
        driver.document = output::make_html_sink(path, settings.output_file.empty());
        output::use_sink(driver.document.get());
        return;
    }
    // The print spooler's file goes to the printer at the end of the run.
    bool to_printer = printout_target() == OutputTarget::Printer || settings.output_choice == options::kChoiceSpooler;
    if (settings.document == DocumentKind::None && to_printer && platform::printer_takes_documents()) {
        settings.document = DocumentKind::Pdf;
    }
    if (settings.document != DocumentKind::Pdf) return;
    driver.document = output::make_pdf_sink();
    output::use_sink(driver.document.get());
}

void print_file() {
    if (settings.print_boxes) {
        print::reset_printout();
        print::box_printout();
    } else if (settings.print_side_bar) {
        print::sidebar_printout();
    } else if (settings.print_normal || settings.make_tree || settings.make_index) {
        print::reset_printout();
        print::normal_printout();
    }
}

// Reformats the open file; when a printout follows, the reformatted text in
// kav.tmp becomes the input.
void reformat_open_file() {
    reformat::reformat_file(settings.format_text);
    settings.reformat = 2;
    if (options::printing_requested()) {
        settings.output_target = settings.print_target;
        // The intermediate text counted no page lines: the printout pages on,
        // so the page count is not started again.
        options::complete_settings();
        if (settings.make_index || settings.make_tree || settings.document == DocumentKind::Html) {
            xref::reset_symbol_scan(false);
        }
        scan::close_input_file();
        if (!open_file_and_output(kTempFileSlot)) platform::end_run(platform::kExitOutputFailed);
        // The printer prompt may have sent the output elsewhere: the printouts
        // of the later files follow it there.
        settings.print_target = settings.output_target;
    } else if (settings.make_tree || settings.make_index) {
        // The reformatter has read the file to its end; the scan reads it again.
        scan::rewind_input();
    }
    settings.reformat = 1;
}

bool reformat_mode_set() { return settings.reformat && settings.reformat_mode != options::ReformatMode::Dialogue; }

// The code of a run that got to its end: a failed output comes first, then
// an option that was not recognised, then a named input that could not be
// found or read, then (--check, --diff) a file that would change.
int end_of_run_code(bool command_line) {
    // An output that failed while the run went on (a source left as it is,
    // a printer that failed) weighs most.
    if (output::noted_failure() != 0) return output::noted_failure();
    if (command_line && options::unrecognised_options() > 0) return platform::kExitBadOption;
    if (input_missing()) return platform::kExitInputMissing;
    if (settings.reformat && options::reformat_compares() && reformat::a_file_would_change()) {
        return platform::kExitOutputFailed;
    }
    return platform::kExitNormal;
}

int drive_run(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    options::set_up_config_path();
    options::set_defaults();
    bool command_line = !words.empty();
    if (!command_line) {
        run_dialog_path();
    } else {
        options::use_command_line(words);
        settings.use_italics = 1;
        settings.output_choice = options::kChoiceNone;
        take_environment_lists();
    }
    options::parse_options();
    // The long options after the names must be in force before the settings
    // are completed.
    std::vector<std::string> file_words = options::take_file_words();
    complete_settings();
    platform::console_set_text_colour(7);
    platform::console_clear();
    if (file_words.empty()) return end_of_run_code(command_line);
    // The reformatter's modes and its filter on standard input are for
    // scripts and editors: no prompt.
    bool filter = settings.reformat && std::find(file_words.begin(), file_words.end(), "-") != file_words.end();
    if (!reformat_mode_set() && !filter) platform::write_error_hint("\nHit ESC to abort it.\n");
    install_document_sink();
    if (!settings.profile.init_codes.empty() && !output::sink_installed() && output::output_is_open()) {
        output::send_code(settings.profile.init_codes);
    }
    build_file_list(file_words);
    check_document_path();
    for (int i = 0; i < options::file_list.count; ++i) process_file(i);
    print_cross_reference();
    if (output::sink_installed()) xref::tell_calls();
    output::send_code(settings.profile.final_codes);
    if (!output::close_all_outputs()) {
        platform::write_error("\nI had trouble closing the files.\n");
        return platform::kExitOutputFailed;
    }
    // The spooler prints the kav.txt (or kav.pdf) this run wrote, whatever
    // bears the name now.
    if (settings.output_choice == options::kChoiceSpooler && settings.document != DocumentKind::Html &&
        !output::spool_text_file()) {
        return platform::kExitOutputFailed;
    }
    return end_of_run_code(command_line);
}

}  // namespace

void settings_completed() {
    output::set_page_line(0);
    if (settings.make_index || settings.make_tree || settings.document == DocumentKind::Html) {
        xref::reset_symbol_scan(false);
    }
}

void reset_run() {
    options::reset_options();
    output::reset_channel();
    driver = DriverState{};
    scan::reset_reader();
    scan::reset_classes();
    xref::reset_xref();
    print::reset_printouts();
    reformat::reset_reformatter();
    menu::reset_menu();
    reset_files();
    driver = DriverState{};
}

namespace {

// A file opened, with its output as chosen, reformatted and/or printed or
// scanned.
void process_open_file(int slot) {
    xref::set_module(slot);
    // The reformatter writes the line end that opens its output itself, in
    // the line ends of the file it reads.
    if (!open_file_and_output(slot, settings.reformat != 1)) return;
    scan::start_input();
    output::reset_line_counters();
    if (settings.reformat == 1) {
        reformat_open_file();
        scan::start_input();
    }
    print_file();
    scan::close_input_file();
}

}  // namespace

void process_file(int slot) {
    if (settings.reformat == 1 && options::printing_requested()) {
        // Every file reformatted for a printout goes to a new kav.tmp first.
        settings.output_target = OutputTarget::File;
    }
    // Standard input reformatted is a filter: the result goes to standard
    // output (unless -o names a file for it), and nothing is asked or written.
    if (settings.reformat == 1 && !options::printing_requested() && !options::reformat_compares() &&
        settings.output_file.empty() && options::is_standard_input(slot)) {
        OutputTarget target = settings.output_target;
        settings.output_target = OutputTarget::Screen;
        process_open_file(slot);
        settings.output_target = target;
        return;
    }
    process_open_file(slot);
}


int run_program(int argc, char** argv) {
    platform::start_process(argc, argv);
    reset_run();
    int code = platform::kExitNormal;
    bool ended_early = true;
    try {
        code = drive_run(argc, argv);
        ended_early = false;
    } catch (const platform::ExitRequest& request) {
        code = request.code;
    } catch (const std::bad_alloc&) {
        // The memory the run held is given back first, so that the message
        // and the clean end can be had.
        reformat::reset_reformatter();
        print::reset_printouts();
        output::report_error(false, "Out of memory.");
        code = platform::kExitOutputFailed;
    }
    if (ended_early) {
        try {
            output::abandon_outputs(code == platform::kExitUserAbort);
        } catch (const platform::ExitRequest&) {
        }
    }
    platform::finish_process();
    return code;
}

}  // namespace tarvelon::run
