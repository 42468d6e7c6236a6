#include "output/channel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "options/settings.h"
#include "output/printer_prompt.h"
#include "platform/platform.h"

namespace tarvelon::output {

namespace {

using options::OutputTarget;
using options::settings;
using platform::OutputStream;
using platform::StreamKind;

// The output file names. The channel keeps the two apart: the reformatter's
// intermediate text goes to a new kav.tmp for every file, while kav.txt (or
// the file the command line named in its place), once opened as the print
// target, stays open to the end of the run. Each is written under a private
// name and takes its own name when it is complete; the complete file stays
// at hand, so that it is read back, added to, put in place of a source or
// spooled without its name being looked up again.
constexpr const char* kTempFile = "kav.tmp";

struct OutputChannel {
    OutputStream screen = platform::open_screen_stream();
    OutputStream printer;
    bool printer_tried = false;
    std::string printer_reported;   // the last printer failure told the user
    OutputStream text_file;       // kav.txt while it is written
    platform::KeptFile text_kept; // the last complete kav.txt of the run
    bool text_file_made = false;  // kav.txt was opened in this run
    OutputStream temp_file;       // kav.tmp while it is written
    platform::KeptFile temp_kept; // the last complete kav.tmp
    unsigned source_mode = 0644;  // the permission bits of the current source
    unsigned sources_mode = 0777; // the bits every source of the run has
    int failure_code = 0;         // the exit code of a failure that let the run go on
    int out_column = 0;
    int pending_blanks = 0;
    int page_line = 0;
    bool pages_held = false;      // a document is being written whole
    bool comment_font = false;
    bool show_progress_on = false;
    int progress_count = 0;
    // The piece of a line being made in the screen's buffer: where the held
    // blanks before it start, and where its own text starts.
    char* line_room = nullptr;
    char* line_text = nullptr;
    Sink* sink = nullptr;         // the output, when it is not text
    OutputStream document_file;   // the sink's document, with the output to a file
    platform::KeptFile document_kept;     // the document's file, complete
    platform::RendererProcess renderer;   // draws the sink's document
    // The stream output goes to writes the program's characters converted;
    // the program's characters and source text then go out differently.
    bool converting = false;
    // Source text is counted in the columns of its characters rather than
    // a column a byte: in converted text, and in a sink's.
    bool measuring = false;
    // Output takes a way of its own: to a sink, converted or measured. One
    // test on the paths that every character takes.
    bool diverted = false;
    // The bytes of a character not yet complete, whose columns wait for the
    // rest of it.
    platform::ColumnCount columns;
};

OutputChannel channel;

void note_run_failure(int code) {
    if (channel.failure_code == 0) channel.failure_code = code;
}

// Once for each failure: a printer that cannot be opened for one file is
// likely to fail the same way for the next.
void report_printer_failure(const OutputStream& printer) {
    std::string message = platform::printer_failure(printer);
    if (message != channel.printer_reported) platform::write_error("\n" + message + "\n");
    channel.printer_reported = message;
    note_run_failure(platform::kExitOutputFailed);
}

void report_file_failure(const OutputStream& file) {
    platform::write_error("\nI couldn't write the output file \"" + file.path + "\": " +
                          platform::reason_text(file.error) + ".\n");
}

// While a file is reformatted for a printout that follows, its text goes to kav.tmp.
bool writing_temp_file() { return settings.reformat == 1 && options::printing_requested(); }

OutputStream& file_stream() { return writing_temp_file() ? channel.temp_file : channel.text_file; }

std::string file_stream_name() { return writing_temp_file() ? kTempFile : options::output_file_name(); }

// The file that output goes to: kav.tmp from the moment it is opened for a
// reformatted text until the reformatter closes it, kav.txt otherwise. The
// printout of kav.tmp that follows must never write into kav.tmp itself.
OutputStream& written_file() {
    return channel.temp_file.kind == StreamKind::File ? channel.temp_file : channel.text_file;
}

// The stream that output_target names; null while it is File and no file is open.
OutputStream* current_stream() {
    switch (settings.output_target) {
        case OutputTarget::Screen:
            return &channel.screen;
        case OutputTarget::Printer:
            if (!channel.printer_tried) {
                channel.printer_tried = true;
                if (!platform::open_printer_stream(channel.printer)) report_printer_failure(channel.printer);
            }
            return channel.printer.kind == StreamKind::Printer ? &channel.printer : nullptr;
        case OutputTarget::File: {
            OutputStream& f = written_file();
            return f.kind == StreamKind::File ? &f : nullptr;
        }
    }
    return nullptr;
}

[[noreturn]] void cannot_open_output(const std::string& name) {
    platform::write_error("\nI couldn't open the output file \"" + name + "\".\n");
    platform::end_run(platform::kExitOutputFailed);
}

// kav.txt and kav.tmp are the program's own: a link of that name is
// replaced, never followed. A file the command line named is the user's: a
// link there leads to the file that gets the output.
bool open_text_output(OutputStream& f, const std::string& name) {
    bool own = name == kTempFile || settings.output_file.empty();
    if (platform::is_directory(name)) return false;
    return platform::open_output_file(f, name, channel.source_mode, !own);
}

// Output written after the reformatter closed its file (the index, the tree,
// the final codes) goes on after the text of this run's kav.txt.
OutputStream* stream_for_output() {
    OutputStream* s = current_stream();
    if (s == nullptr && settings.output_target == OutputTarget::File) {
        OutputStream& f = channel.text_file;
        // A kav.txt left by an earlier run is never added to: only the one
        // this run made, as it is held, whatever now bears its name.
        const std::string& name = options::output_file_name();
        bool ok = open_text_output(f, name);
        if (ok && channel.text_file_made) ok = platform::append_kept_file(f, channel.text_kept);
        if (!ok) {
            platform::discard_file(f);
            cannot_open_output(name);
        }
        channel.text_file_made = true;
        s = &f;
    }
    return s;
}

// Blanks are held until the next other character, and a box printout holds
// many: they go out together.
void write_held_blanks() {
    if (channel.pending_blanks == 0) return;
    if (settings.output_target == OutputTarget::Screen) {
        auto n = static_cast<std::size_t>(channel.pending_blanks);
        if (char* out = platform::screen_room_for(n)) {
            std::memset(out, ' ', n);
            platform::screen_written(out + n);
            channel.pending_blanks = 0;
            return;
        }
    }
    static const std::string blanks(256, ' ');
    while (channel.pending_blanks > 0) {
        int n = channel.pending_blanks < 256 ? channel.pending_blanks : 256;
        OutputStream* s = settings.output_target == OutputTarget::Screen ? &channel.screen
                                                                          : stream_for_output();
        if (s != nullptr) platform::write_stream(*s, std::string_view(blanks.data(), static_cast<std::size_t>(n)));
        channel.pending_blanks -= n;
    }
}

// Whether the output column stands on a tab stop of the blank compression.
// Columns short of the first stop need no division.
bool at_output_tab_stop() {
    int stop = settings.output_tab_size;
    if (channel.out_column > 0 && channel.out_column < stop) return false;
    return channel.out_column % stop == 0;
}

[[gnu::noinline]] void write_byte_to_stream(int c) {
    if (settings.output_target == OutputTarget::File) {
        OutputStream& f = file_stream();
        if (f.kind == StreamKind::File) {
            platform::write_stream_byte(f, static_cast<unsigned char>(c));
            return;
        }
    }
    OutputStream* s = stream_for_output();
    if (s != nullptr) platform::write_stream_byte(*s, static_cast<unsigned char>(c));
}

void write_byte(int c) {
    // The screen is the one stream that is always there.
    if (settings.output_target == OutputTarget::Screen) {
        platform::write_screen_byte(static_cast<unsigned char>(c));
        return;
    }
    write_byte_to_stream(c);
}

bool stream_is_printer() { return settings.output_target == OutputTarget::Printer; }

bool stream_is_temp() {
    return settings.output_target == OutputTarget::File && &written_file() == &channel.temp_file;
}

bool printer_ready() {
    for (int port = 0; port < 2; ++port) {
        if ((platform::printer_status(port) & 0x58) == 0x50) return true;
    }
    return false;
}

void open_output_file(const std::string& input_path, const std::string& source_path) {
    OutputStream& f = file_stream();
    const std::string name = file_stream_name();
    // An input that is the output file itself is never read while written,
    // nor truncated. The same holds for the source whose reformatted text is
    // being printed.
    bool is_input = platform::same_file(name, input_path) || platform::same_file(name, source_path);
    if (!is_input && f.kind == StreamKind::File) {
        platform::restrict_permissions(f, channel.source_mode);
        return;
    }
    if (is_input || !open_text_output(f, name)) cannot_open_output(name);
    if (&f == &channel.text_file) channel.text_file_made = true;
}

void settle_character_set();

// Waits for the printer; true when the user sent the output elsewhere.
bool wait_for_printer() {
    if (printer_ready() || settings.ignore_printer_status) return false;
    switch (ask_printer_not_ready(printer_ready)) {
        case PromptAnswer::Screen:
            settings.output_target = OutputTarget::Screen;
            if (settings.printer_kind != options::kPrinterAnsi) {
                settings.profile.comment_on_codes.clear();
                settings.profile.comment_off_codes.clear();
            }
            break;
        case PromptAnswer::File:
            settings.output_target = OutputTarget::File;
            break;
        case PromptAnswer::Ready:
            return false;
    }
    options::complete_settings();
    return true;
}

// The pages of a document are no text for a terminal to show.
void refuse_document_on_terminal() {
    if (!platform::screen_is_terminal()) return;
    platform::write_error("\nA document is not written to a terminal: send it to a file (-o FILE) or a pipe.\n");
    platform::end_run(platform::kExitOutputFailed);
}

// A document is opened once, for the first file; like the text output it
// never overwrites a file that is being read. kav.pdf is the program's own
// (a link of that name is replaced); a file the command line named is the
// user's.
void open_document_file(const std::string& input_path, const std::string& source_path) {
    OutputStream& f = channel.document_file;
    const std::string name = options::document_file_name();
    bool is_input = platform::same_file(name, input_path) || platform::same_file(name, source_path);
    if (!is_input && f.kind == StreamKind::File) {
        platform::restrict_permissions(f, channel.source_mode);
        return;
    }
    if (name == "-") refuse_document_on_terminal();
    bool own = settings.output_file.empty();
    if (is_input || platform::is_directory(name) || !platform::open_output_file(f, name, channel.source_mode, !own)) {
        cannot_open_output(name);
    }
}

// The reformatter's text for a printout that follows goes into kav.tmp
// even while a sink is installed: only the printout of it is the sink's.
bool to_sink() { return channel.sink != nullptr && !stream_is_temp(); }

bool prepare_output(const std::string& input_path, const std::string& source_path) {
    bool redirected = false;
    if (settings.output_target == OutputTarget::Printer) redirected = wait_for_printer();
    if (channel.sink != nullptr) {
        if (settings.output_target == OutputTarget::File) open_document_file(input_path, source_path);
        if (settings.output_target == OutputTarget::Screen) refuse_document_on_terminal();
        return redirected;
    }
    if (settings.output_target == OutputTarget::File) open_output_file(input_path, source_path);
    return redirected;
}

}  // namespace

bool make_output_ready(const std::string& input_path, const std::string& source_path) {
    // The output of a source is no more open to others than the source.
    channel.source_mode = platform::output_mode_for(source_path);
    channel.sources_mode &= channel.source_mode;
    // A document is written whole at the end, to its own destination; only
    // the reformatter's kav.tmp is still a file of the channel.
    if (channel.sink != nullptr) {
        if (writing_temp_file()) {
            open_output_file(input_path, source_path);
            return false;
        }
        // The renderer's pages go where the output goes: the channel makes
        // that ready as for text.
        if (settings.document != options::DocumentKind::Pdf) return false;
    }
    bool redirected = prepare_output(input_path, source_path);
    // A printer that could not be opened before may have been put on-line.
    if (channel.printer.kind != StreamKind::Printer) channel.printer_tried = false;
    settle_character_set();
    return redirected;
}

void start_progress(bool on) {
    channel.progress_count = 0;
    // Only someone at a terminal watches the count go up.
    channel.show_progress_on = on && platform::error_is_terminal();
}

namespace {

// Blanks become tabs on every stream but the printer and kav.tmp.
bool compressing_blanks() {
    return settings.output_target == OutputTarget::Screen || (!stream_is_printer() && !stream_is_temp());
}

// Counts a line end: the output column and the held blanks start again, and
// the page count goes up, except in kav.tmp. True when the line ends the page.
[[gnu::always_inline]] inline bool count_line_end() {
    channel.pending_blanks = 0;
    channel.out_column = 0;
    if (channel.diverted) [[unlikely]] channel.columns = platform::ColumnCount{};
    if (stream_is_temp() || channel.pages_held) return false;
    channel.page_line += 1;
    if (channel.page_line < settings.page_length) return false;
    channel.page_line = 0;
    return true;
}

// A line end on the screen that does not end the page needs no page rule:
// it may go into the screen's buffer with the text before it.
[[gnu::always_inline]] inline bool plain_screen_line_end() {
    return settings.output_target == OutputTarget::Screen &&
           (channel.pages_held || channel.page_line + 1 < settings.page_length);
}

// Blanks, line ends and whatever follows held blanks: the compression, the
// line count and the page end.
[[gnu::noinline]] void emit_special_char(int c) {
    if (compressing_blanks()) {
        if (c == ' ') {
            channel.pending_blanks += 1;
            // Tab stops of 999 mean no tabs at all: the blanks are only held.
            if (settings.output_tab_size >= 999) return;
            if (!at_output_tab_stop()) return;
            if (channel.pending_blanks > 1) {
                write_byte('\t');
                channel.pending_blanks = 0;
                return;
            }
            channel.pending_blanks = 0;
        } else {
            write_held_blanks();
        }
    } else {
        write_held_blanks();
    }
    if (c == '\n' && count_line_end()) {
        if (settings.form_feeds) write_byte('\f');
        if (settings.pause_pages) {
            bool to_terminal = settings.output_target == OutputTarget::Screen && platform::screen_is_terminal();
            if (to_terminal) {
                page_pause();
                return;
            }
            if (stream_is_printer()) page_pause();
        }
    }
    write_byte(c);
}

// emit_char('\n') with the screen's buffer at hand: the held blanks and
// the line end go in together, unless a page ends with the line.
void emit_line_break();

// ---- Converted and measured output: the program's characters in the
// terminal's character set, source text counted in the columns of its
// characters. The paths for plain text serve whatever holds only bytes
// below 0x80, whose columns are its bytes; the rest takes the general ones.

// The columns of source text, a character that began in the text before
// included; in measured output only.
int text_columns(std::string_view s) { return platform::count_text_columns(channel.columns, s); }

// Whether source text goes out measured and is not all of one column a
// byte: the plain paths cannot take it.
bool needs_measuring(std::string_view s) {
    return channel.measuring && (platform::columns_pending(channel.columns) || !platform::is_plain_text(s));
}

// Columns of a character cut short: they are counted before the next blank
// or program character, which begins no character of the source.
[[gnu::noinline]] void settle_columns_now() { channel.out_column += platform::finish_columns(channel.columns); }

void settle_columns() {
    if (platform::columns_pending(channel.columns)) [[unlikely]] settle_columns_now();
}

// Whether the stream output goes to now converts the program's characters.
// A printer gets code page 437 and its codes; so does a file made for one:
// kav.txt for the print spooler, and, unless the user chose the character
// set, kav.txt written with the codes of a laser or dot matrix profile,
// which choose a printer's character set. The reformatted text that a
// printout follows is measured as the printout's output will be.
bool stream_converts() {
    if (!platform::converts_program_chars()) return false;
    OutputTarget target = settings.output_target;
    if (target == OutputTarget::File && writing_temp_file()) target = settings.print_target;
    switch (target) {
        case OutputTarget::Screen: return true;
        case OutputTarget::Printer: return false;
        case OutputTarget::File: break;
    }
    if (settings.output_choice == options::kChoiceSpooler) return false;
    bool printer_codes = settings.printer_kind == options::kPrinterLaser ||
                         settings.printer_kind == options::kPrinterDotMatrix;
    return platform::character_set_chosen() || !printer_codes;
}

[[gnu::noinline]] void settle_character_set() {
    channel.converting = !to_sink() && stream_converts();
    channel.measuring = channel.converting || (to_sink() && platform::converts_program_chars());
    channel.diverted = to_sink() || channel.converting || channel.measuring;
    channel.columns = platform::ColumnCount{};
}

// ---- Output to a sink: no blanks held, no tabs, no codes; the columns,
// lines and pages are counted as for text.

void sink_line_end() {
    check_escape();
    bool page_ended = count_line_end();
    channel.sink->line_end();
    if (page_ended && settings.form_feeds) channel.sink->page_end();
}

void sink_piece(std::string_view s, TextKind kind) {
    if (s.empty()) return;
    check_escape_for(static_cast<int>(s.size()));
    channel.out_column += channel.measuring && kind == TextKind::Source ? text_columns(s) : static_cast<int>(s.size());
    channel.sink->text(s, kind);
}

void sink_text(std::string_view s, TextKind kind) {
    while (!s.empty()) {
        std::size_t end = s.find('\n');
        if (end == std::string_view::npos) {
            sink_piece(s, kind);
            return;
        }
        sink_piece(s.substr(0, end), kind);
        sink_line_end();
        s.remove_prefix(end + 1);
    }
}

// Text of one column a byte on a diverted channel: a sink takes it whole
// (true); measured output first counts the columns of a character cut short.
bool single_column_text_diverted(std::string_view s) {
    if (to_sink()) {
        sink_text(s, TextKind::Source);
        return true;
    }
    settle_columns();
    return false;
}

void sink_char(int c, TextKind kind) {
    if (c == '\n') {
        sink_line_end();
        return;
    }
    char ch = static_cast<char>(c);
    sink_piece(std::string_view(&ch, 1), kind);
}

}  // namespace

void use_sink(Sink* sink) {
    channel.sink = sink;
    settle_character_set();
}

namespace {

// emit_char in measured output: a byte of a character of several counts
// its columns with the last of them.
[[gnu::noinline]] void emit_measured_char(int c) {
    check_escape();
    channel.out_column += platform::count_columns(channel.columns, static_cast<unsigned char>(c));
    if (c != ' ' && c != '\n' && channel.pending_blanks == 0) {
        write_byte(c);
        return;
    }
    emit_special_char(c);
}

}  // namespace

namespace {

// emit_char to a sink or in measured text; false when the plain way takes
// the character. Out of line, as are the other ways of their own: the plain
// ways stay as short as they were.
[[gnu::noinline]] bool emit_char_diverted(int c) {
    if (to_sink()) {
        sink_char(c, TextKind::Source);
        return true;
    }
    // A byte below 0x80 after whole characters takes one column, as ever.
    if (c >= 0x80 || platform::columns_pending(channel.columns)) {
        emit_measured_char(c);
        return true;
    }
    return false;
}

}  // namespace

namespace {

OutputStream* document_destination() {
    switch (settings.output_target) {
        case OutputTarget::Screen:
            return &channel.screen;
        case OutputTarget::File:
            return channel.document_file.kind == StreamKind::File ? &channel.document_file : nullptr;
        case OutputTarget::Printer:
            return current_stream();
    }
    return nullptr;
}

}  // namespace

void write_to_renderer(std::string_view bytes) {
    if (bytes.empty()) return;
    platform::RendererProcess& renderer = channel.renderer;
    if (renderer.pid < 0) {
        OutputStream* destination = document_destination();
        if (destination == nullptr || !platform::start_renderer(*destination, renderer)) {
            platform::end_run(platform::kExitOutputFailed);
        }
    }
    // A renderer that stopped reading has failed and said why.
    if (!platform::write_renderer(renderer, bytes)) {
        platform::finish_renderer(renderer);
        platform::end_run(platform::kExitOutputFailed);
    }
}

void emit_char(int c) {
    if (channel.diverted) [[unlikely]] {
        // A byte below 0x80 after whole characters takes one column, as ever.
        if (to_sink() || c >= 0x80 || platform::columns_pending(channel.columns)) {
            if (emit_char_diverted(c)) return;
        }
    }
    check_escape();
    channel.out_column += 1;
    // Most characters are neither blanks nor line ends and find no blanks
    // held: they go straight out on every stream.
    if (c != ' ' && c != '\n' && channel.pending_blanks == 0) {
        write_byte(c);
        return;
    }
    emit_special_char(c);
}

namespace {

// The columns from the output column to the next tab stop of the blank
// compression (a column on a stop counts as the stop itself).
int columns_to_tab_stop() {
    int stop = settings.output_tab_size;
    int column = channel.out_column;
    if (column < stop) return stop - column;
    return stop - column % stop;
}

}  // namespace

namespace {

[[gnu::noinline]] bool emit_blanks_diverted(int n) {
    if (to_sink()) {
        static const std::string blanks(256, ' ');
        for (; n > 0; n -= 256) sink_text(std::string_view(blanks).substr(0, static_cast<std::size_t>(std::min(n, 256))), TextKind::Source);
        return true;
    }
    settle_columns();
    return false;
}

}  // namespace

void emit_blanks(int n) {
    if (n <= 0) return;
    if (channel.diverted) [[unlikely]] {
        if (emit_blanks_diverted(n)) return;
    }
    int stop = settings.output_tab_size;
    if (!compressing_blanks() || stop <= 0) {
        for (int i = 0; i < n; ++i) emit_char(' ');
        return;
    }
    if (stop >= 999) {
        // No tabs: the blanks are only held.
        check_escape_for(n);
        channel.out_column += n;
        channel.pending_blanks += n;
        return;
    }
    // Blanks between tab stops are only held: a blank run is counted out a
    // stop at a time, with the key test of every character it stands for.
    while (n > 0) {
        int k = columns_to_tab_stop();
        if (k > n) {
            check_escape_for(n);
            channel.out_column += n;
            channel.pending_blanks += n;
            return;
        }
        check_escape_for(k - 1);
        channel.out_column += k - 1;
        channel.pending_blanks += k - 1;
        emit_char(' ');
        n -= k;
    }
}

namespace {

[[gnu::noinline]] bool emit_word_diverted(std::string_view text) {
    if (to_sink()) {
        sink_text(text, TextKind::Source);
        return true;
    }
    if (channel.measuring) channel.out_column += text_columns(text) - static_cast<int>(text.size());
    return false;
}

[[gnu::always_inline]] inline void put_word(std::string_view text) {
    check_escape_for(static_cast<int>(text.size()));
    channel.out_column += static_cast<int>(text.size());
    if (channel.pending_blanks > 0) write_held_blanks();
    if (settings.output_target == OutputTarget::Screen) {
        platform::write_screen(text);
        return;
    }
    for (char c : text) write_byte_to_stream(static_cast<unsigned char>(c));
}

}  // namespace

void emit_word(std::string_view text) {
    if (text.empty()) return;
    // A word of ASCII in measured text takes a column a byte, as in plain text.
    if (channel.diverted && (to_sink() || needs_measuring(text))) [[unlikely]] {
        if (emit_word_diverted(text)) return;
    }
    put_word(text);
}

void emit_single_column_word(std::string_view text) {
    if (text.empty()) return;
    if (channel.diverted && single_column_text_diverted(text)) [[unlikely]] return;
    put_word(text);
}

namespace {

[[gnu::noinline]] bool emit_literal_blank_diverted() {
    if (to_sink()) {
        sink_char(' ', TextKind::Source);
        return true;
    }
    settle_columns();
    return false;
}

}  // namespace

void emit_literal_blank() {
    if (channel.diverted) [[unlikely]] {
        if (emit_literal_blank_diverted()) return;
    }
    check_escape();
    channel.out_column += 1;
    write_held_blanks();
    write_byte(' ');
}

namespace {

// The first tab stop of the blank compression at or after a column
// (columns count from 1 here: the column a blank just took).
int tab_stop_from(int column, int stop) {
    if (column <= stop) return stop;
    return (column + stop - 1) / stop * stop;
}

// Writes the held blanks into the screen's buffer; most are one blank
// between two words.
[[gnu::always_inline]] inline char* write_blanks_at(char* out, int& pending) {
    if (pending == 1) {
        *out++ = ' ';
    } else if (pending > 1) {
        std::memset(out, ' ', static_cast<std::size_t>(pending));
        out += pending;
    }
    pending = 0;
    return out;
}

// The screen writers take text as bytes or as the reformatter's cells, in
// which one code stands for a literal blank; a text of bytes has none.
unsigned cell_code(char c) { return static_cast<unsigned char>(c); }
unsigned cell_code(char16_t c) { return c; }
constexpr unsigned kNoLiteralBlank = 0x10000;

// A blank that is held, not written: any cell of the blank's byte but the
// literal blank.
bool is_held_blank(unsigned code, unsigned literal_blank) {
    return (code & 0xFF) == ' ' && code != literal_blank;
}

// Without tabs every cell but a blank writes the held blanks and then itself,
// so a piece goes out as it stands and only its trailing blanks stay held.
// The cells are narrowed in one pass that notes a line end instead of
// stopping at it (a loop without a branch, which the compiler turns into a
// few instructions for many cells); false, with nothing taken, for a piece
// that holds a line end.
bool write_piece_without_tabs(std::u16string_view s, unsigned literal_blank, char*& out, int& pending) {
    char* const text = out + pending;
    const char16_t* const cells = s.data();
    const std::size_t n = s.size();
    const auto literal = static_cast<char16_t>(literal_blank);
    // A literal blank of the line end's byte would be no line end.
    if ((literal & 0xFF) == '\n') return false;
    char16_t line_end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t code = cells[i];
        auto low = static_cast<char16_t>(code & 0xFF);
        line_end |= static_cast<char16_t>(low == u'\n');
        text[i] = code == literal ? ' ' : static_cast<char>(low);
    }
    if (line_end != 0) return false;
    std::size_t kept = n;
    while (kept > 0 && is_held_blank(cells[kept - 1], literal_blank)) --kept;
    if (kept == 0) {
        pending += static_cast<int>(n);
        return true;
    }
    out = write_blanks_at(out, pending) + kept;
    pending = static_cast<int>(n - kept);
    return true;
}

// Text of bytes takes the general loop.
bool write_piece_without_tabs(std::string_view, unsigned, char*&, int&) { return false; }

// emit_char's rules for text on the screen, with the counters held in
// locals, up to the first line end: blanks are held and become tabs at the
// stops; a literal blank writes the held blanks and itself, like any other
// character. Gives the count of characters written, or npos when the
// screen's buffer has no room for them now.
template <typename Char>
std::size_t emit_piece_to_screen(std::basic_string_view<Char> s, unsigned literal_blank) {
    char* out = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + s.size());
    if (out == nullptr) return std::basic_string_view<Char>::npos;
    // Stops of 999 mean no tabs at all: the blanks are only held.
    const int stop = settings.output_tab_size;
    const bool tabs = stop < 999;
    const int first_column = channel.out_column + 1;
    int pending = channel.pending_blanks;
    const Char* const start = s.data();
    const Char* const end = start + s.size();
    const Char* p = start;
    if (!tabs && write_piece_without_tabs(s, literal_blank, out, pending)) p = end;
    auto is_plain_byte = [](unsigned code) { return code > ' ' && code <= 0xFF; };
    while (p != end) {
        // Most characters are bytes above the blank: they go straight out,
        // after the blanks held before them.
        if (pending > 0 && is_plain_byte(cell_code(*p))) out = write_blanks_at(out, pending);
        while (p != end && is_plain_byte(cell_code(*p))) *out++ = static_cast<char>(cell_code(*p++));
        if (p == end) break;
        unsigned code = cell_code(*p);
        char ch = code == literal_blank ? '\0' : static_cast<char>(code & 0xFF);
        if (ch == '\n') break;
        if (ch == ' ') {
            // A run of blanks, with a tab at every stop it reaches.
            int column = first_column + static_cast<int>(p - start);
            int next_stop = tabs ? tab_stop_from(column, stop) : 0;
            do {
                ++pending;
                if (column == next_stop) {
                    *out++ = pending > 1 ? '\t' : ' ';
                    pending = 0;
                    next_stop += stop;
                }
                ++column;
                ++p;
            } while (p != end && cell_code(*p) == ' ');
            continue;
        }
        out = write_blanks_at(out, pending);
        *out++ = code == literal_blank ? ' ' : ch;
        ++p;
    }
    auto n = static_cast<std::size_t>(p - start);
    platform::screen_written(out);
    check_escape_for(static_cast<int>(n));
    channel.out_column += static_cast<int>(n);
    channel.pending_blanks = pending;
    return n;
}

void emit_cell(unsigned code, unsigned literal_blank) {
    if (code == literal_blank) {
        emit_literal_blank();
    } else {
        emit_char(static_cast<int>(code & 0xFF));
    }
}

// A cell stands for a line end by its byte alone.
bool is_line_end_cell(unsigned code, unsigned literal_blank) {
    return (code & 0xFF) == '\n' && code != literal_blank;
}

// Text for the screen a line at a time; a line end goes through emit_char.
template <typename Char>
void emit_to_screen(std::basic_string_view<Char> s, unsigned literal_blank) {
    while (!s.empty()) {
        std::size_t n = emit_piece_to_screen(s, literal_blank);
        if (n == std::basic_string_view<Char>::npos) {
            for (n = 0; n < s.size() && !is_line_end_cell(cell_code(s[n]), literal_blank); ++n) {
                emit_cell(cell_code(s[n]), literal_blank);
            }
        }
        if (n == s.size()) return;
        emit_char('\n');
        s.remove_prefix(n + 1);
    }
}

// The bytes of a run of cells without literal blanks, for emit_text.
std::string cell_bytes;

}  // namespace

namespace {

// Bytes for the stream that output goes to, held blanks not included.
void write_bytes(std::string_view bytes) {
    if (settings.output_target == OutputTarget::Screen) {
        platform::write_screen(bytes);
        return;
    }
    OutputStream* s = stream_for_output();
    if (s != nullptr) platform::write_stream(*s, bytes);
}

// A piece of a line when no tabs are written: the blanks are only held, so
// the text goes out as it stands but for the blanks at its end, which wait
// for the next character.
void emit_piece_without_tabs(std::string_view piece) {
    std::size_t last = piece.find_last_not_of(' ');
    if (last != std::string_view::npos) {
        std::size_t n = last + 1;
        char* out = settings.output_target == OutputTarget::Screen
                        ? platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n)
                        : nullptr;
        if (out != nullptr) {
            out = write_blanks_at(out, channel.pending_blanks);
            std::memcpy(out, piece.data(), n);
            platform::screen_written(out + n);
        } else {
            if (channel.pending_blanks > 0) write_held_blanks();
            write_bytes(piece.substr(0, n));
        }
        channel.pending_blanks = static_cast<int>(piece.size() - n);
    } else {
        channel.pending_blanks += static_cast<int>(piece.size());
    }
    check_escape_for(static_cast<int>(piece.size()));
    channel.out_column += static_cast<int>(piece.size());
}

// emit_text for a stream that holds blanks but writes no tabs: a line at a
// time, each line end through emit_char for the line count and the page end.
void emit_text_without_tabs(std::string_view s) {
    // Most texts of this kind are a printout's line end.
    if (s.size() == 1 && s[0] == '\n') {
        emit_char('\n');
        return;
    }
    while (!s.empty()) {
        std::size_t end = s.find('\n');
        if (end == std::string_view::npos) {
            emit_piece_without_tabs(s);
            return;
        }
        if (end > 0) emit_piece_without_tabs(s.substr(0, end));
        emit_char('\n');
        s.remove_prefix(end + 1);
    }
}

}  // namespace

char* line_text_room(std::size_t n) {
    if (settings.output_target != OutputTarget::Screen || settings.output_tab_size < 999 || to_sink()) return nullptr;
    char* const base = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n);
    if (base == nullptr) return nullptr;
    channel.line_room = base;
    channel.line_text = write_blanks_at(base, channel.pending_blanks);
    return channel.line_text;
}

namespace {

// The n bytes written at text, after the held blanks that start at room, go
// out; the blanks at their end are taken back to be held. They take
// `columns` columns: as many as their bytes, unless the program's
// characters among them are in their converted forms.
[[gnu::always_inline]] inline void finish_line_text(char* room, char* text, std::size_t n, std::size_t columns) {
    char* const end = text + n;
    char* kept = end;
    while (kept != room && kept[-1] == ' ') --kept;
    channel.pending_blanks = static_cast<int>(end - kept);
    platform::screen_written(kept);
    check_escape_for(static_cast<int>(columns));
    channel.out_column += static_cast<int>(columns);
}

[[gnu::always_inline]] inline void finish_line_text(char* room, char* text, std::size_t n) {
    finish_line_text(room, text, n, n);
}

}  // namespace

void line_text_written(std::size_t n) { finish_line_text(channel.line_room, channel.line_text, n); }

char* converted_line_text_room(std::size_t n) {
    if (settings.output_target != OutputTarget::Screen || settings.output_tab_size < 999 || !channel.converting) return nullptr;
    char* const base = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n);
    if (base == nullptr) return nullptr;
    channel.line_room = base;
    channel.line_text = write_blanks_at(base, channel.pending_blanks);
    return channel.line_text;
}

void converted_line_text_written(std::size_t bytes, std::size_t columns) {
    settle_columns();
    finish_line_text(channel.line_room, channel.line_text, bytes, columns);
}

// Most pieces are short and there is room for them: they are copied in
// whole, blanks and all, and the blanks at their end taken back to be held.
namespace {

void emit_plain_text(std::string_view s);
void emit_text_in_words(std::string_view s);

// emit_line_text for text whose columns are its bytes.
void emit_plain_line_text(std::string_view s) {
    if (settings.output_target == OutputTarget::Screen && settings.output_tab_size >= 999) {
        std::size_t n = s.size();
        char* const room = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n);
        if (room != nullptr) {
            char* text = write_blanks_at(room, channel.pending_blanks);
            copy_short(text, s.data(), n);
            finish_line_text(room, text, n);
            return;
        }
    }
    emit_plain_text(s);
}

}  // namespace

namespace {

// emit_line_text and emit_text to a sink or in measured text; false when
// the plain way takes the text.
[[gnu::noinline]] bool emit_text_diverted(std::string_view s) {
    if (to_sink()) {
        sink_text(s, TextKind::Source);
        return true;
    }
    if (needs_measuring(s)) {
        emit_text_in_words(s);
        return true;
    }
    return false;
}

}  // namespace

void emit_line_text(std::string_view s) {
    if (channel.diverted) [[unlikely]] {
        if (emit_text_diverted(s)) return;
    }
    emit_plain_line_text(s);
}

void emit_single_column_text(std::string_view s) {
    if (channel.diverted && single_column_text_diverted(s)) [[unlikely]] return;
    emit_plain_line_text(s);
}

// A printout's line most often ends with a piece of it: the piece, the
// blanks held before it and the line end go into the screen's buffer
// together, when the line end is a plain one that does not end a page.
namespace {

[[gnu::always_inline]] inline bool line_text_and_end(std::string_view s) {
    if (!plain_screen_line_end() || settings.output_tab_size < 999) return false;
    if (channel.diverted && (to_sink() || needs_measuring(s))) return false;
    std::size_t n = s.size();
    char* out = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n + kLineTextSlack);
    if (out == nullptr) return false;
    out = write_blanks_at(out, channel.pending_blanks);
    std::memcpy(out, s.data(), kLineTextSlack);
    if (n > kLineTextSlack) std::memcpy(out + kLineTextSlack, s.data() + kLineTextSlack, n - kLineTextSlack);
    out += n;
    *out++ = '\n';
    platform::screen_written(out);
    check_escape_for(static_cast<int>(n));
    check_escape();
    count_line_end();
    return true;
}

}  // namespace

bool emit_line_text_and_end(std::string_view s) { return line_text_and_end(s); }

namespace {

// emit_text a word, a run of blanks or a line end at a time.
void emit_text_in_words(std::string_view s) {
    while (!s.empty()) {
        std::size_t n = 0;
        if (s[0] == '\n') {
            emit_char('\n');
            n = 1;
        } else if (s[0] == ' ') {
            while (n < s.size() && s[n] == ' ') ++n;
            emit_blanks(static_cast<int>(n));
        } else {
            while (n < s.size() && s[n] != ' ' && s[n] != '\n') ++n;
            emit_word(s.substr(0, n));
        }
        s.remove_prefix(n);
    }
}

void emit_line_break() {
    if (!plain_screen_line_end()) {
        emit_char('\n');
        return;
    }
    check_escape();
    char* out = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + 1);
    if (out == nullptr) {
        channel.out_column += 1;
        emit_special_char('\n');
        return;
    }
    out = write_blanks_at(out, channel.pending_blanks);
    *out++ = '\n';
    platform::screen_written(out);
    count_line_end();
}

}  // namespace

// Words and runs of blanks go out whole; a line end goes on its own.
void emit_text(std::string_view s) {
    if (channel.diverted) [[unlikely]] {
        // Most texts here are a line end, which needs no more looking at.
        if (s.size() != 1 || static_cast<unsigned char>(s[0]) >= 0x80 || to_sink() ||
            platform::columns_pending(channel.columns)) {
            if (emit_text_diverted(s)) return;
        }
    }
    emit_plain_text(s);
}

namespace {

// emit_text for text whose columns are its bytes.
void emit_plain_text(std::string_view s) {
    // Most texts are a printout's line end.
    if (s.size() == 1 && s[0] == '\n') {
        emit_line_break();
        return;
    }
    int stop = settings.output_tab_size;
    if (stop >= 999 && compressing_blanks()) {
        emit_text_without_tabs(s);
        return;
    }
    if (settings.output_target == OutputTarget::Screen && stop > 0) {
        emit_to_screen(s, kNoLiteralBlank);
        return;
    }
    emit_text_in_words(s);
}

}  // namespace

// Four cells a test; a cell's code above the bytes has no bit 0x80.
bool cells_are_plain(std::u16string_view s) {
    const char16_t* p = s.data();
    std::size_t n = s.size();
    std::uint64_t high = 0;
    while (n >= 4) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
        p += 4;
        n -= 4;
    }
    while (n > 0) {
        high |= *p++;
        --n;
    }
    return (high & 0x0080008000800080u) == 0;
}

namespace {

// Whether a cell's byte is one that measured output counts apart.
bool cells_need_measuring(std::u16string_view s) {
    if (!channel.measuring || platform::columns_pending(channel.columns)) return channel.measuring;
    return !cells_are_plain(s);
}

}  // namespace

void emit_single_column_cells(std::u16string_view s, char16_t literal_blank) {
    if (!to_sink() && settings.output_target == OutputTarget::Screen && settings.output_tab_size > 0) {
        settle_columns();
        emit_to_screen(s, literal_blank);
        return;
    }
    emit_cells(s, literal_blank);
}

void emit_cells(std::u16string_view s, char16_t literal_blank) {
    bool plain = !channel.diverted || (!to_sink() && !cells_need_measuring(s));
    if (settings.output_target == OutputTarget::Screen && settings.output_tab_size > 0 && plain) {
        emit_to_screen(s, literal_blank);
        return;
    }
    while (!s.empty()) {
        std::size_t n = s.find(literal_blank);
        if (n == std::u16string_view::npos) n = s.size();
        cell_bytes.resize(n);
        for (std::size_t i = 0; i < n; ++i) cell_bytes[i] = static_cast<char>(s[i] & 0xFF);
        emit_text(cell_bytes);
        for (; n < s.size() && s[n] == literal_blank; ++n) emit_literal_blank();
        s.remove_prefix(n);
    }
}

void send_code(std::string_view codes) {
    // A printer's codes mean nothing to a document.
    if (codes.empty() || to_sink()) return;
    settle_columns();
    OutputStream* s = current_stream();
    if (s == nullptr) return;
    platform::write_stream(*s, codes, true);
    if (settings.output_tab_size == 1) channel.out_column += static_cast<int>(codes.size());
}

void comment_font_on() {
    channel.comment_font = true;
    if (to_sink()) channel.sink->comment_font(true);
    send_code(settings.profile.comment_on_codes);
}

void comment_font_off() {
    channel.comment_font = false;
    if (to_sink()) channel.sink->comment_font(false);
    send_code(settings.profile.comment_off_codes);
}

namespace {

// A piece of the program's characters converted into the screen's buffer,
// after the held blanks, as emit_line_text puts a piece there: its blanks
// at the end are held again. Each character takes one column. False, with
// nothing put, when the buffer has no room now or blanks become tabs.
[[gnu::always_inline]] inline bool converted_piece_to_screen(std::string_view s) {
    if (settings.output_target != OutputTarget::Screen || settings.output_tab_size < 999) return false;
    const std::size_t n = s.size();
    char* const room = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + platform::converted_room(n));
    if (room == nullptr) return false;
    settle_columns();
    char* const end = platform::convert_program_text_into(write_blanks_at(room, channel.pending_blanks), s);
    char* kept = end;
    if (s.back() == ' ') {
        while (kept != room && kept[-1] == ' ') --kept;
    }
    channel.pending_blanks = static_cast<int>(end - kept);
    platform::screen_written(kept);
    check_escape_for(static_cast<int>(n));
    channel.out_column += static_cast<int>(n);
    return true;
}

// Characters of the program's own, none of them a blank, in their
// converted form: each takes one column.
[[gnu::noinline]] void emit_converted(std::string_view s) {
    check_escape_for(static_cast<int>(s.size()));
    settle_columns();
    channel.out_column += static_cast<int>(s.size());
    write_held_blanks();
    write_bytes(platform::converted_program_text(s));
}

// The converted forms of a piece, made in the channel's own room.
std::vector<char> converted_text;

// A piece of the program's characters converted, to a stream that holds
// blanks and writes no tabs, as emit_piece_without_tabs puts a piece.
void emit_converted_without_tabs(std::string_view s) {
    settle_columns();
    if (converted_text.size() < platform::converted_room(s.size())) converted_text.resize(platform::converted_room(s.size()));
    char* const start = converted_text.data();
    std::string_view piece(start, static_cast<std::size_t>(platform::convert_program_text_into(start, s) - start));
    std::size_t last = piece.find_last_not_of(' ');
    if (last != std::string_view::npos) {
        if (channel.pending_blanks > 0) write_held_blanks();
        write_bytes(piece.substr(0, last + 1));
        channel.pending_blanks = static_cast<int>(piece.size() - last - 1);
    } else {
        channel.pending_blanks += static_cast<int>(piece.size());
    }
    check_escape_for(static_cast<int>(s.size()));
    channel.out_column += static_cast<int>(s.size());
}

// A piece of the program's characters to the screen with blanks that become
// tabs: written as plain text is, and the bytes it put marked to go out
// converted. False when the screen's buffer has no room for it now.
bool marked_piece_with_tabs(std::string_view s) {
    if (platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + s.size()) == nullptr) return false;
    settle_columns();
    char* const before = platform::screen_room_for(0);
    emit_plain_text(s);
    char* const after = platform::screen_room_for(0);
    if (before != nullptr && after != nullptr && after >= before) {
        platform::mark_screen_program_bytes(before, static_cast<std::size_t>(after - before));
    }
    return true;
}

[[gnu::noinline]] bool emit_program_char_diverted(int c) {
    if (channel.converting && c >= 0x80) {
        char ch = static_cast<char>(c);
        if (converted_piece_to_screen(std::string_view(&ch, 1))) return true;
    }
    if (to_sink()) {
        sink_char(c, TextKind::Program);
        return true;
    }
    if (channel.converting && c != ' ' && c != '\n') {
        char ch = static_cast<char>(c);
        emit_converted(std::string_view(&ch, 1));
        return true;
    }
    return false;
}

[[gnu::noinline]] bool emit_program_text_diverted(std::string_view s) {
    if (channel.converting && !s.empty() && converted_piece_to_screen(s)) return true;
    if (to_sink()) {
        sink_text(s, TextKind::Program);
        return true;
    }
    if (!channel.converting) return false;
    const int stop = settings.output_tab_size;
    if (stop >= 999 && compressing_blanks()) {
        emit_converted_without_tabs(s);
        return true;
    }
    if (settings.output_target == OutputTarget::Screen && stop > 0 && marked_piece_with_tabs(s)) return true;
    // The blanks between edges are blanks like any others.
    while (!s.empty()) {
        std::size_t n = s.find(' ');
        if (n == std::string_view::npos) n = s.size();
        if (n > 0) emit_converted(s.substr(0, n));
        std::size_t blanks = n;
        while (blanks < s.size() && s[blanks] == ' ') ++blanks;
        emit_blanks(static_cast<int>(blanks - n));
        s.remove_prefix(blanks);
    }
    return true;
}

}  // namespace

void emit_program_char(int c) {
    if (channel.diverted) [[unlikely]] {
        if (emit_program_char_diverted(c)) return;
    }
    emit_char(c);
}

namespace {

[[gnu::always_inline]] inline void program_text(std::string_view s) {
    if (channel.diverted) [[unlikely]] {
        if (emit_program_text_diverted(s)) return;
    }
    emit_plain_line_text(s);
}

}  // namespace

void emit_program_text(std::string_view s) { program_text(s); }

namespace {

// The program's characters converted and a line end, in the screen's
// buffer as emit_line_text_and_end puts them.
[[gnu::noinline]] bool converted_text_and_end(std::string_view s) {
    if (!plain_screen_line_end() || settings.output_tab_size < 999) return false;
    const std::size_t n = s.size();
    char* out = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + platform::converted_room(n) + 1);
    if (out == nullptr) return false;
    out = platform::convert_program_text_into(write_blanks_at(out, channel.pending_blanks), s);
    *out++ = '\n';
    platform::screen_written(out);
    check_escape_for(static_cast<int>(n));
    check_escape();
    count_line_end();
    return true;
}

}  // namespace

bool emit_program_text_and_end(std::string_view s) {
    if (channel.converting) [[unlikely]] return converted_text_and_end(s);
    return line_text_and_end(s);
}

bool emit_converted_line_text(std::string_view bytes, int columns) {
    // Held blanks become tabs by columns, which the converted bytes no
    // longer show; the printer and kav.tmp never convert.
    if (settings.output_tab_size < 999 || !compressing_blanks()) return false;
    settle_columns();
    const std::size_t n = bytes.size();
    if (settings.output_target == OutputTarget::Screen) {
        if (char* const room = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n)) {
            char* const text = write_blanks_at(room, channel.pending_blanks);
            copy_short(text, bytes.data(), n);
            finish_line_text(room, text, n, static_cast<std::size_t>(columns));
            return true;
        }
    }
    std::size_t kept = n;
    while (kept > 0 && bytes[kept - 1] == ' ') --kept;
    if (kept > 0) {
        write_held_blanks();
        write_bytes(bytes.substr(0, kept));
        channel.pending_blanks = static_cast<int>(n - kept);
    } else {
        channel.pending_blanks += static_cast<int>(n);
    }
    check_escape_for(columns);
    channel.out_column += columns;
    return true;
}

void emit_program_text(std::string_view s, std::string_view converted) {
    if (channel.converting) [[unlikely]] {
        // A character that converts to one byte is the same ASCII byte: a
        // piece of them (a line number's field) goes out as plain text does.
        if (converted.size() == s.size()) {
            settle_columns();
            emit_plain_line_text(s);
            return;
        }
        if (emit_converted_line_text(converted, static_cast<int>(s.size()))) return;
    }
    program_text(s);
}

namespace {

// The ready converted form of the program's characters and a line end, in
// the screen's buffer as emit_line_text_and_end puts them.
[[gnu::always_inline]] inline bool ready_text_and_end(std::string_view s, std::string_view converted) {
    if (!plain_screen_line_end() || settings.output_tab_size < 999) return false;
    const std::size_t n = converted.size();
    char* out = platform::screen_room_for(static_cast<std::size_t>(channel.pending_blanks) + n + kLineTextSlack);
    if (out == nullptr) return false;
    out = write_blanks_at(out, channel.pending_blanks);
    std::memcpy(out, converted.data(), kLineTextSlack);
    if (n > kLineTextSlack) std::memcpy(out + kLineTextSlack, converted.data() + kLineTextSlack, n - kLineTextSlack);
    out += n;
    *out++ = '\n';
    platform::screen_written(out);
    check_escape_for(static_cast<int>(s.size()));
    check_escape();
    count_line_end();
    return true;
}

}  // namespace

bool emit_program_text_and_end(std::string_view s, std::string_view converted) {
    if (channel.converting) [[unlikely]] return ready_text_and_end(s, converted);
    return line_text_and_end(s);
}

bool program_text_plain() { return !channel.diverted || (!to_sink() && !channel.converting); }

bool source_in_characters() { return channel.measuring; }

bool program_chars_converted() { return channel.converting; }



// Told while the reformatter writes kav.tmp too: the printout of it that
// follows is that file's.
void tell_file_begun(std::string_view name) {
    if (channel.sink != nullptr) channel.sink->file_begun(name);
}

void tell_box_opened(BoxKind kind) {
    if (to_sink()) channel.sink->box_opened(kind);
}

void tell_box_closed() {
    if (to_sink()) channel.sink->box_closed();
}

void tell_line_numbered(int line) {
    if (to_sink()) channel.sink->line_numbered(line);
}

void tell_part_begun(PartKind kind) {
    if (to_sink()) channel.sink->part_begun(kind);
}

void tell_box_function(std::string_view name, int module, int line) {
    if (to_sink()) channel.sink->box_function(name, module, line);
}

void tell_function_defined(std::string_view name, int module, int line) {
    if (to_sink()) channel.sink->function_defined(name, module, line);
}

void tell_line_continued() {
    if (to_sink()) channel.sink->line_continued();
}

void tell_name_follows(NameRole role, std::string_view name, int module, int line) {
    if (to_sink()) channel.sink->name_follows(role, name, module, line);
}

void tell_function_call(std::string_view caller, std::string_view callee) {
    if (to_sink()) channel.sink->function_call(caller, callee);
}

bool sink_installed() { return to_sink(); }

unsigned sources_mode() { return channel.sources_mode; }

bool comment_font() { return channel.comment_font; }

void page_pause() {
    platform::write_error("\nPress any key to continue...");
    int key = platform::read_key_byte();
    if (key == platform::kKeyEsc) platform::end_run(platform::kExitUserAbort);
    if (key == 0) platform::read_key_byte();
    platform::write_error("\r                            \r");
    channel.page_line = 0;
}

void report_error(bool ok, std::string_view message) {
    if (ok) return;
    platform::write_error("\nError:");
    platform::write_error(message);
    platform::write_error("\a\n");
}

void report_error_brief(bool ok) {
    if (!ok) platform::write_error("Error\t\a");
}

namespace {

// "\r[%4d]" without the cost of a formatted print on every source line.
std::string_view progress_text(int count) {
    static char text[24];
    char digits[16];
    int n = 0;
    unsigned value = count < 0 ? 0u - static_cast<unsigned>(count) : static_cast<unsigned>(count);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (count < 0) digits[n++] = '-';
    int length = 0;
    text[length++] = '\r';
    text[length++] = '[';
    for (int pad = n; pad < 4; ++pad) text[length++] = ' ';
    while (n > 0) text[length++] = digits[--n];
    text[length++] = ']';
    return std::string_view(text, static_cast<std::size_t>(length));
}

// The count goes up by one a line: its text is counted up in place, and
// made anew only when a digit is added or the count starts again.
struct ProgressText {
    std::string text;
    int count = -1;
};

ProgressText progress;

bool count_up_in_place() {
    std::string& t = progress.text;
    for (std::size_t i = t.size() - 2; i >= 2; --i) {
        if (t[i] == '9') {
            t[i] = '0';
            continue;
        }
        t[i] = t[i] == ' ' ? '1' : static_cast<char>(t[i] + 1);
        return true;
    }
    // Four nines: the count grows a place.
    return false;
}

std::string_view next_progress_text(int count) {
    bool counted = progress.count >= 0 && count == progress.count + 1 && count_up_in_place();
    if (!counted) progress.text = progress_text(count);
    progress.count = count;
    return progress.text;
}

}  // namespace

void show_progress() {
    if (!channel.show_progress_on) return;
    channel.progress_count += 1;
    platform::write_error_hint(next_progress_text(channel.progress_count));
}

int out_column() { return channel.out_column; }

void reset_line_counters() {
    channel.pending_blanks = 0;
    channel.out_column = 0;
}

int page_line() { return channel.page_line; }

void set_page_line(int n) { channel.page_line = n; }

void start_new_page() { channel.page_line = settings.page_length; }

void hold_page_ends(bool held) { channel.pages_held = held; }

void set_comment_font_flag(bool on) { channel.comment_font = on; }

// A document's destination is opened only when its first bytes are ready,
// so that a printer command is never started for nothing.
bool output_is_open() { return !to_sink() && current_stream() != nullptr; }

namespace {

// A file that could not be written whole never takes its name: an older
// file of that name stays as it was.
bool finish_file(OutputStream& f, platform::KeptFile& kept) {
    if (f.kind != StreamKind::File) return true;
    if (platform::publish_file(f, &kept)) return true;
    report_file_failure(f);
    return false;
}

}  // namespace

bool close_output_file() {
    OutputStream& f = written_file();
    bool ok = finish_file(f, &f == &channel.temp_file ? channel.temp_kept : channel.text_kept);
    settle_character_set();
    return ok;
}

bool close_all_outputs() {
    bool ok = true;
    if (channel.sink != nullptr) {
        channel.sink->finish();
        ok = channel.sink->written();
        channel.sink = nullptr;
    }
    if (!platform::finish_renderer(channel.renderer)) ok = false;
    if (!finish_file(channel.document_file, channel.document_kept)) ok = false;
    if (!finish_file(channel.text_file, channel.text_kept)) ok = false;
    if (!finish_file(channel.temp_file, channel.temp_kept)) ok = false;
    if (channel.printer.kind != StreamKind::None && !platform::close_stream(channel.printer)) {
        report_printer_failure(channel.printer);
        ok = false;
    }
    channel.printer_tried = false;
    channel.text_file_made = false;
    // Standard output stays open, but a write to it that failed fails the run too.
    OutputStream screen = channel.screen;
    if (!platform::close_stream(screen)) ok = false;
    return ok;
}

void abandon_outputs(bool user_abort) {
    // A document cut short by ESC is not drawn to its end; otherwise the
    // renderer finishes the pages it has, for a printer that prints them.
    if (user_abort) {
        platform::abandon_renderer(channel.renderer);
    } else {
        platform::finish_renderer(channel.renderer);
    }
    platform::abandon_stream(channel.document_file, user_abort);
    platform::abandon_stream(channel.text_file, user_abort);
    platform::abandon_stream(channel.temp_file, user_abort);
    platform::abandon_stream(channel.printer, user_abort);
}

const platform::KeptFile& text_file() { return channel.text_kept; }

const platform::KeptFile& intermediate_file() { return channel.temp_kept; }

void text_file_moved() { platform::close_kept_file(channel.text_kept); }

bool spool_text_file() {
    const bool document = platform::is_kept(channel.document_kept);
    if (!document && !platform::is_kept(channel.text_kept)) return true;
    OutputStream printer;
    if (!platform::open_printer_stream(printer)) {
        report_printer_failure(printer);
        return false;
    }
    platform::InputFile in;
    if (document) {
        // A document goes as it stands, every byte.
        if (!platform::append_kept_file(printer, channel.document_kept)) printer.failed = true;
    } else if (platform::open_kept_input(in, channel.text_kept)) {
        std::string chunk;
        int c;
        while ((c = platform::read_byte(in)) >= 0) {
            chunk += static_cast<char>(c);
            if (chunk.size() >= (1u << 16)) {
                platform::write_stream(printer, chunk);
                chunk.clear();
            }
        }
        platform::write_stream(printer, chunk);
    }
    if (!platform::close_stream(printer)) {
        report_printer_failure(printer);
        return false;
    }
    return true;
}

void note_failure(int code) { note_run_failure(code); }

int noted_failure() { return channel.failure_code; }

namespace {

// Characters since the run began; the keyboard is looked at every 64th.
unsigned escape_countdown = 0;

void test_keyboard() {
    // The platform's own throttle asks the system only every few thousand.
    if (platform::key_waiting_throttled()) {
        int key = platform::read_key_byte();
        if (key == platform::kKeyEsc) platform::end_run(platform::kExitUserAbort);
        if (key == 0) platform::read_key_byte();
    }
}

}  // namespace

void check_escape() {
    if ((++escape_countdown & 0x3F) != 0) return;
    test_keyboard();
}

void check_escape_for(int n) {
    unsigned before = escape_countdown;
    escape_countdown += static_cast<unsigned>(n);
    if ((before >> 6) != (escape_countdown >> 6)) test_keyboard();
}

void reset_channel() {
    // Streams an earlier run left open when it ended early are closed as the
    // end of its process would have closed them.
    abandon_outputs(false);
    platform::close_kept_file(channel.text_kept);
    platform::close_kept_file(channel.temp_kept);
    platform::close_kept_file(channel.document_kept);
    channel = OutputChannel{};
    settle_character_set();
    progress = ProgressText{};
    escape_countdown = 0;
}

}  // namespace tarvelon::output
