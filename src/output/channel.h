// src/output/channel.h: the one sink of every printed character, the printer
// prompt, and the shared messages on the error stream.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "output/sink.h"
#include "platform/platform.h"

namespace tarvelon::output {

// While a sink is installed, every output goes to it instead of the text
// output (null: back to the text output). The run installs one before the
// first file and the channel finishes it when it closes the outputs.
void use_sink(Sink* sink);
// The input of the program that draws a sink's document (the PDF
// renderer), started with the first bytes: it writes the document where the
// output goes, to standard output, the printer (as it stands, never with CR
// LF) or the document's file (options::document_file_name), which
// make_output_ready has opened. close_all_outputs waits for it.
void write_to_renderer(std::string_view bytes);

// Makes the output ready for the next file: opens the output file, or waits
// for the printer, asking what to do while it is not ready. An output file
// that is one of the files being read (the input, or the source whose
// reformatted text is read) is never opened: the run ends with exit code 1.
// True when the user sent the output elsewhere at the prompt, which changes
// the settings: they must be completed again.
bool make_output_ready(const std::string& input_path, const std::string& source_path);
// The progress counter for the next file, on or off; it counts from 0 again.
void start_progress(bool on);

// Source text and the program's own characters go through different calls,
// so that an output that shows them differently knows them apart: the
// calls below carry source text (and the program's plain texts: names,
// numbers, punctuation), the emit_program_ ones the box edges, side bars,
// rules and tree lines. In the text output the two write the same bytes.
void emit_char(int c);
// n blanks, as n calls of emit_char(' ') would put them.
void emit_blanks(int n);
// Text without blanks and line ends, as emit_char would put it a
// character at a time.
void emit_word(std::string_view text);
// emit_word for a word each of whose bytes takes one column (digits and
// punctuation): it is not measured.
void emit_single_column_word(std::string_view text);
void emit_text(std::string_view s);
// Text without line ends, as emit_text would put it: the printouts' pieces
// of a line.
void emit_line_text(std::string_view s);
// emit_line_text for a piece each of whose bytes takes one column (in
// measured text, every byte below 0x80), as a printout knows its runs of
// plain characters to be: it is not looked at again.
void emit_single_column_text(std::string_view s);
// emit_cells for cells each of whose bytes takes one column (in measured
// text, none of 0x80 or above), as the reformatter knows a line to be.
void emit_single_column_cells(std::u16string_view cells, char16_t literal_blank);
// emit_line_text in two steps, for a printout that makes the piece in the
// output's own buffer: room for n characters after the held blanks (what
// lies there past the characters written is left out), or null
// when the output has no such buffer or no room in it now; then the count
// of the characters written there, which go out as emit_line_text would
// have put them. Each byte written there takes one column: in measured text
// it is a byte below 0x80 (converted_line_text_written below takes the
// program's characters among them in their converted forms).
char* line_text_room(std::size_t n);
void line_text_written(std::size_t n);
// emit_line_text(s) and then a line end, as emit_text("\n") puts it, in one
// write; false, with nothing put, when they cannot go out so and must be put
// one after the other. The kLineTextSlack bytes after the text must be
// readable: it is copied in moves of a fixed size.
constexpr std::size_t kLineTextSlack = 64;
bool emit_line_text_and_end(std::string_view s);
// The program's characters: one, a piece of a line (its blanks are blanks
// as in emit_line_text), and a piece with the line end as
// emit_line_text_and_end puts them.
void emit_program_char(int c);
void emit_program_text(std::string_view s);
bool emit_program_text_and_end(std::string_view s);
// True while the program's characters go out as the same bytes as source
// text would (the text output in code page 437): a printout may then write
// both in one piece.
bool program_text_plain();
// True while source text is measured in the columns of its characters
// (platform::measure_char) rather than a column a byte: where the program's
// characters are converted for the user's terminal and editors. It holds
// for a file's whole printout.
bool source_in_characters();
// True while the program's characters go out in their converted forms
// (platform::converted_form): a printout that keeps those forms ready for
// what it draws again and again (a box's edges, the side bars, a line
// number's field) may then hand them over as they stand, by the calls below.
bool program_chars_converted();
// emit_program_text and emit_program_text_and_end with the converted form
// of the same characters at hand, as platform::convert_program_text_into
// would make it: while they are converted, it goes out as it stands, each
// character of `s` a column. For the line end, kLineTextSlack bytes after
// the converted form must be readable.
void emit_program_text(std::string_view s, std::string_view converted);
bool emit_program_text_and_end(std::string_view s, std::string_view converted);
// While the program's characters are converted: a piece of a line whose
// program characters stand among its source text in their converted forms,
// as emit_line_text would put it, the piece taking `columns` columns (one
// for each program character and each byte of the rest). False, with
// nothing put, when the output cannot take it so (its blanks become tabs):
// the printout then puts the piece's parts by the other calls.
bool emit_converted_line_text(std::string_view bytes, int columns);
// line_text_room and line_text_written for such a piece made in the
// output's buffer: `bytes` bytes written there, taking `columns` columns.
char* converted_line_text_room(std::size_t n);
void converted_line_text_written(std::size_t bytes, std::size_t columns);

// What the printouts tell of the structure they draw; the text output has
// drawn it already and takes no notice, a sink may.
void tell_file_begun(std::string_view name);
void tell_box_opened(BoxKind kind);
void tell_box_closed();
void tell_line_numbered(int line);
void tell_part_begun(PartKind kind);
void tell_box_function(std::string_view name, int module, int line);
void tell_function_defined(std::string_view name, int module, int line);
void tell_line_continued();
void tell_name_follows(NameRole role, std::string_view name, int module = 0, int line = 0);
void tell_function_call(std::string_view caller, std::string_view callee);
// Whether a sink is installed, for what is told only to one (the text output
// would pay for finding it out).
bool sink_installed();
// The permission bits that every source read so far has: a document that
// holds their text is no more open to others than the most private of them.
unsigned sources_mode();
// Copies a piece of text for a printout or the channel; most pieces are a
// few words long and go in two moves of a size that covers them,
// overlapping in the middle, rather than through a loop or a general copy.
[[gnu::always_inline]] inline void copy_short(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (n <= 16) {
        if (n >= 8) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(d, s, 4);
            std::memcpy(d + n - 4, s + n - 4, 4);
        } else if (n > 0) {
            d[0] = s[0];
            d[n / 2] = s[n / 2];
            d[n - 1] = s[n - 1];
        }
        return;
    }
    if (n <= 32) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
        return;
    }
    std::memcpy(d, s, n);
}
// A blank that must stay a blank (from inside a string): the held blanks
// are written first, then this one; it is never held nor made part of a tab.
void emit_literal_blank();
// Text held as 16-bit cells, as emit_char would put each cell's byte and
// emit_literal_blank each cell that holds the code `literal_blank`: a line
// with hard spaces goes out in one call. The code lies above the bytes.
void emit_cells(std::u16string_view cells, char16_t literal_blank);
// Whether no cell holds a byte of 0x80 or above (a code above the bytes, as
// a hard space, holds none): such cells take a column each.
bool cells_are_plain(std::u16string_view cells);
void send_code(std::string_view codes);
void comment_font_on();
void comment_font_off();
bool comment_font();
// Sets the font flag without sending codes (the printouts' per-file reset).
void set_comment_font_flag(bool on);
void page_pause();

void report_error(bool ok, std::string_view message);
void report_error_brief(bool ok);
void show_progress();

// The channel's counters.
int out_column();
void reset_line_counters();           // pending blanks and output column to 0
int page_line();
void set_page_line(int n);
void start_new_page();                // the page count to the page length
// While held, line ends are not counted and end no page: a document that
// a program reads (the call graph) gets no form feed or pause inside it.
void hold_page_ends(bool held);
bool output_is_open();
// Closes the output file (the reformatter does this): it takes its name
// now that it is complete. False, with the file and the reason told, when it
// could not be written whole; it then never takes its name.
bool close_output_file();
// Closes every open output at the end of the run; false on failure, told.
bool close_all_outputs();
// Ends the outputs of a run that ends early: files not yet complete never
// take their names; a printer command is waited for, or ended at once when
// the user aborted the run.
void abandon_outputs(bool user_abort);
// The last complete kav.txt and kav.tmp of the run (not open when there is
// none), held so that they are never looked up again by their names.
const platform::KeptFile& text_file();
const platform::KeptFile& intermediate_file();
// The kav.txt held has itself taken a source's place (as a rename would
// have moved it there, its name is gone): the channel lets it go.
void text_file_moved();
// Sends the kav.txt of the run to the printer (the print spooler's job),
// or the kav.pdf it made instead, as it stands; false, told, when the
// printer fails.
bool spool_text_file();
// A failure that lets the run go on sets its exit code at the end.
void note_failure(int code);
int noted_failure();

// Back to the start of the run: no output file open, every counter at 0.
void reset_channel();

// Key test for the printouts: reads a waiting key, ends the run on ESC.
void check_escape();
// The key test for n characters at once.
void check_escape_for(int n);

}  // namespace tarvelon::output
