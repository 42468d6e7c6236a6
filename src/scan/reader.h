// src/scan/reader.h: the current input file, the printouts' source reader and
// the lexical rules they share.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tarvelon::scan {

// ---- The current input file ---------------------------------------------------

// Opens a file (DOS name rules) as the current input, in place of the one
// before; false when it cannot be opened.
bool open_input_file(std::string_view name);
// Standard input as the current input.
bool open_standard_input();
// Whether the current input is standard input (it has no file to put a
// result in place of).
bool reading_standard_input();
// Why the last open failed: the file is not there, or the system refused it
// (for the reason given).
bool input_not_found();
const std::string& input_refusal();
void close_input_file();
// Every reader takes its bytes from here: the next byte 0-255, or -1 at the
// end of the file.
int read_input_byte();
// The current input's bytes already in memory, and handing n of them out
// at once (for readers that take runs of ordinary characters).
std::string_view buffered_input();
void skip_input(std::size_t n);
// How many line ends of the current input have been read as CR LF so far
// (the CR dropped).
std::size_t input_crlf_count();
// The current input file's size, when it has one (0 otherwise).
std::size_t input_size_hint();
// Starts reading the current input again from its first byte.
void rewind_input();
// The path the input's name resolved to (for the reformatter's renames).
const std::string& input_path();
// The current input file as it was opened: the reformatter puts its text in
// place of that file only while the name still holds it unchanged.
const platform::FileIdentity& input_identity();
// Opens a complete file of the program's own (kav.tmp) as the current input,
// through the handle the output kept on it.
bool open_kept_input_file(const platform::KeptFile& kept);
// Back to the start of the run: no input file open, nothing pushed back.
void reset_reader();

// ---- The reader -----------------------------------------------------------------

constexpr int kEndOfInput = -1;

// The next character: the top of the push-back store, else the next byte of
// the current input file, else kEndOfInput.
int read_char();
// Puts c on top of the push-back store and returns it. The store grows as
// needed, so nothing is ever dropped.
int push_back_char(int c);
// Puts n characters back at once, so that chars[0] is the next one read.
void push_back_chars(const int* chars, std::size_t n);
// Which bytes end a run of ordinary characters for a reader; a CR always does.
using RunStops = std::array<bool, 256>;
// Up to `limit` characters at once that are none of the stops, read as
// read_char would read them one by one; empty when the next character is a
// stop, or is still to be read from the file into the buffer.
// The text stays valid until the next read, and is followed by at least
// kRunSlack bytes that may be read, though they mean nothing.
constexpr std::size_t kRunSlack = 64;
std::string_view read_run(const RunStops& stops, std::size_t limit);
// How many of the first `size` bytes of text come before the first stop.
[[gnu::always_inline]] inline std::size_t count_until_stop(const char* text, std::size_t size, const RunStops& stops) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    auto stop = [&stops](unsigned char c) { return stops[c]; };
    // Many runs end before they begin: a stop follows a stop.
    if (size == 0 || stop(bytes[0])) return 0;
    std::size_t n = 1;
    // Eight bytes a test, and the first stop among them found from the
    // tests' bits: a run ends without a loop over its last bytes.
    while (n + 8 <= size) {
        unsigned found = 0;
        for (unsigned i = 0; i < 8; ++i) found |= static_cast<unsigned>(stop(bytes[n + i])) << i;
        if (found != 0) return n + static_cast<std::size_t>(std::countr_zero(found));
        n += 8;
    }
    while (n < size && !stop(bytes[n])) ++n;
    return n;
}
// The stop table for the given bytes and the CR.
RunStops run_stops(std::string_view bytes);
// The bytes of the input file read into memory and not yet handed out, as
// they stand (a CR not yet dropped), while the push-back store is empty;
// empty otherwise. Looking at them takes nothing; take_unread takes the
// first n of them.
std::string_view unread_input();
void take_unread(std::size_t n);
// Reads the input to its end: runs of characters that are none of stops()
// go to take_run(text), as long as limit() gives room for them, and every
// other character to take_char(c).
//
// With nothing pushed back the bytes are taken where they stand in the
// input's buffer: a run, or else the stop that ends it, unless it is a CR.
// A run, like read_run's, is followed by kRunSlack readable bytes.
template <typename Stops, typename Limit, typename TakeRun, typename TakeChar>
void read_all(Stops stops, Limit limit, TakeRun take_run, TakeChar take_char) {
    for (;;) {
        std::string_view bytes = unread_input();
        if (!bytes.empty()) {
            auto c = static_cast<unsigned char>(bytes[0]);
            if (!stops()[c]) {
                std::size_t room = limit();
                if (room > 0) {
                    std::size_t size = bytes.size() < room ? bytes.size() : room;
                    std::size_t n = count_until_stop(bytes.data(), size, stops());
                    take_unread(n);
                    take_run(bytes.substr(0, n));
                    continue;
                }
            }
            if (c != '\r') {
                take_unread(1);
                take_char(static_cast<int>(c));
                continue;
            }
        }
        std::size_t room = limit();
        if (room > 0) {
            std::string_view text = read_run(stops(), room);
            if (!text.empty()) {
                take_run(text);
                continue;
            }
        }
        int c = read_char();
        if (c == kEndOfInput) return;
        take_char(c);
    }
}
// A peek: the next character, left to be read again.
int peek_char();
// A character of source text measured in characters
// (output::source_in_characters), which may have several bytes.
struct WholeChar {
    char bytes[4];
    int length;
    int columns;
    std::string_view text() const { return {bytes, static_cast<std::size_t>(length)}; }
};
// The character that begins with `first`, a byte of 0x80 or above just
// read: the rest of its bytes are read too, and what follows it is left to
// be read.
WholeChar read_rest_of_char(int first);
// True once the input file has reported its end (a look-ahead read past the
// last character), even while pushed-back characters remain.
bool input_ended();
// Per file: the end-of-input note is cleared (the store is not).
void start_input();

// Lexical state of one printout, held as the character that opened it.
enum class LexState { Code, String, CharConst, BlockComment, LineComment };

// The quote rule: in program text a quote opens a string or character
// constant; the same kind of quote closes it; otherwise nothing changes.
void apply_quote_rule(LexState& state, int c);

// Blanks that a tab at `column` (from 0) expands to: up to the next multiple
// of the input tab size, at least one.
int tab_width(int column);

}  // namespace tarvelon::scan
