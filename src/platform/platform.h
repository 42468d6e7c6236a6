// src/platform/platform.h: the program's whole view of the machine.
//
// Everything above this folder is the same program it was on DOS: it asks for
// the console, the keyboard, the printer port, the command interpreter and
// files through these calls and nothing else.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::platform {

// The run's exit codes.
enum ExitStatus : int {
    kExitNormal = 0,
    kExitOutputFailed = 1,     // an output cannot be opened, written or closed
    kExitPrinterAbort = 2,     // ESC at the printer-not-ready prompt
    kExitUserAbort = 3,        // ESC during output, at a page pause or in the dialog
    kExitInputMissing = 4,     // a named input could not be found or read (the others were done)
    kExitBadOption = 5,        // an option was not recognised (the run went on without it)
};

// The key that stops a printout and leaves the dialog.
constexpr int kKeyEsc = 27;

// Ends the run with an exit code. Deep code throws it; main catches it, so
// that no procedure below main calls exit().
struct ExitRequest {
    int code;
};
[[noreturn]] void end_run(int code);

// ---- Process ---------------------------------------------------------------

// Called once by main before anything else: remembers argv[0], sets up the
// terminal handling (raw keyboard, signal restoration).
void start_process(int argc, char** argv);
// Called by main on every way out: flushes the streams, restores the terminal.
void finish_process();

std::string executable_path();     // the executable's own path ("" when unknown)
std::string executable_dir();      // its directory ("" when unknown)
std::string program_base_name();   // base name without its last extension
bool get_environment(const char* name, std::string& value);

// ---- Files -----------------------------------------------------------------

// A name as the user wrote it (DOS style: '\' is a separator too, and a
// component that does not exist is matched without regard to case) turned
// into the path of the file system. Returns the name itself when nothing
// matches.
std::string resolve_name(std::string_view name);

bool is_directory(const std::string& path);
bool file_exists(const std::string& path);
bool remove_file(const std::string& path);
bool rename_file(const std::string& from, const std::string& to);
bool copy_file(const std::string& from, const std::string& to);
bool same_file(const std::string& a, const std::string& b);
// Copies the permission bits of one file onto another.
void copy_permissions(const std::string& from, const std::string& to);

// An input file read as bytes, with a CR directly before an LF dropped.
// The printouts take it a byte at a time, so it keeps a buffer of its own and
// the common byte costs a compare and a load.
// The input buffer keeps this many bytes after the ones read into it, so
// that a reader may copy a run of them in moves of a fixed size that reach
// past the run's end.
constexpr std::size_t kInputBufferSlack = 64;

struct InputFile {
    std::FILE* file = nullptr;
    std::string path;                   // resolved path
    // Bytes read from the file; made on the first read, and left
    // uninitialised, so that its pages are touched only as far as a file
    // fills them (a run on a small file is mostly the program's start).
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t next = 0;               // the next byte to hand out
    std::size_t end = 0;                // the end of the bytes in the buffer
    std::size_t crlf_pairs = 0;         // CRs dropped before an LF so far
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
};
// Opens the named file (DOS name rules) for reading; false when it cannot be
// opened or is a directory.
bool open_input(InputFile& in, std::string_view name);
// Standard input as an input file (read through a descriptor of its own, so
// that closing it leaves standard input open); it has no path.
bool open_standard_input(InputFile& in);
// Whether two files hold the same bytes; false when either cannot be read.
bool same_contents(const std::string& a, const std::string& b);
void close_input(InputFile& in);
// Starts again from the file's first byte.
void rewind_input(InputFile& in);
// read_byte when the buffer is used up or holds a CR.
int read_byte_from_file(InputFile& in);
// The next byte 0-255, or -1 at the end of the file (or on a read error).
inline int read_byte(InputFile& in) {
    if (in.next < in.end && in.buffer[in.next] != '\r') return in.buffer[in.next++];
    return read_byte_from_file(in);
}
// The bytes read from the file and not yet handed out, as they stand (a CR
// among them is not yet dropped); empty when the buffer is used up.
inline std::string_view buffered_bytes(const InputFile& in) {
    return {reinterpret_cast<const char*>(in.buffer.get()) + in.next, in.end - in.next};
}
// Hands out n of the buffered bytes at once.
inline void skip_buffered(InputFile& in, std::size_t n) { in.next += n; }
// The size of the file as it stands now, or 0 when it has none (a pipe); a
// hint for readers that hold a whole file, not a promise.
std::size_t input_size_hint(const InputFile& in);

// ---- Output streams ----------------------------------------------------------

enum class StreamKind { None, Screen, File, Printer };

struct OutputStream {
    StreamKind kind = StreamKind::None;
    std::FILE* file = nullptr;  // File: the output file; Printer: device or pipe
    int pid = -1;               // Printer command: its process
    bool failed = false;        // a write or close failed
    std::string path;
};

// Screen: standard output. Bytes pass through unchanged, except that a terminal
// in a UTF-8 locale shows the code page 437 graphics as Unicode characters.
void write_screen(std::string_view bytes);
namespace detail {
// The free part of standard output's buffer: empty while messages wait to be
// written first, or when the buffer is full.
struct ScreenRoom {
    char* next;
    char* end;
};
extern ScreenRoom screen_room;
}  // namespace detail
void write_screen_byte_slowly(unsigned char byte);
// Room for n bytes for standard output in one piece, or null when there is
// none now; screen_written then says where the bytes written there end.
inline char* screen_room_for(std::size_t n) {
    detail::ScreenRoom& room = detail::screen_room;
    return static_cast<std::size_t>(room.end - room.next) >= n ? room.next : nullptr;
}
inline void screen_written(char* end) { detail::screen_room.next = end; }
// One byte for standard output; as a rule a compare and a store.
inline void write_screen_byte(unsigned char byte) {
    detail::ScreenRoom& room = detail::screen_room;
    if (room.next != room.end) {
        *room.next++ = static_cast<char>(byte);
        return;
    }
    write_screen_byte_slowly(byte);
}
bool screen_is_terminal();
// Standard output as a printing stream ("the screen").
OutputStream open_screen_stream();
// Opens a file for writing ("w") or appending; false on failure.
bool open_file_stream(OutputStream& out, const std::string& name, bool append);
// Opens the printer destination (TARVELON_PRINTER, else lp); false on failure.
bool open_printer_stream(OutputStream& out);
// `raw` bytes (printer control codes) reach the printer unchanged; otherwise
// every line feed goes to the printer as CR LF.
void write_stream(OutputStream& out, std::string_view bytes, bool raw = false);
void write_stream_byte(OutputStream& out, unsigned char byte);
// Closes the stream; false when the close (or an earlier write) failed.
bool close_stream(OutputStream& out);

// Messages for the user: standard error, buffered, flushed before prompts.
void write_error(std::string_view text);
void flush_all();

// ---- Printer port --------------------------------------------------------------

// The status byte of parallel port 0 or 1, as the BIOS gave it (0x50 ready).
int printer_status(int port);

// ---- Keyboard ------------------------------------------------------------------

// True when a key is waiting. Cheap enough to call once per output character:
// the system is asked only every few thousand calls or every ~20 ms.
bool key_waiting_throttled();
// True when a key is waiting (asks the system every time).
bool key_waiting();
// The next key byte without echo, waiting for it. An extended key comes as
// 0 followed by its scan code. Without a terminal the end of input reads as ESC.
int read_key_byte();
// The same, with echo of printable keys on the error stream.
int read_key_byte_echo();
// Whether Alt was held for the last extended key read.
bool alt_held();

// ---- Console (the dialog's screen) -----------------------------------------------

void console_clear();
void console_set_cursor(int row, int column);   // both from 1
void console_write(std::string_view text);      // code page 437 bytes
void console_set_text_colour(int colour);        // 0-15
void console_set_background(int colour);         // 0-7
void console_bell();
// The dialog's screen: the alternate screen of a terminal. False when the
// terminal is smaller than 80x25.
bool console_begin_dialog();
void console_end_dialog();

// The shadow of the screen: 80x25 cells of character and colours. The dialog
// always draws into it; tests read it back.
struct ScreenCell {
    unsigned char ch = ' ';
    unsigned char text = 7;
    unsigned char back = 0;
};
const ScreenCell& console_cell(int row, int column);   // both from 1
void console_cursor(int& row, int& column);
// Tests feed keys to the in-memory console with this instead of a keyboard.
void console_push_keys(std::string_view keys);
// Keys as the raw bytes of a terminal (escape sequences, UTF-8), decoded as
// the terminal's are. Waiting bytes count as arriving together, so an ESC
// is a lone ESC only when nothing follows it.
void console_push_terminal_bytes(std::string_view bytes);
// Makes the console write nothing to the terminal (tests).
void console_use_memory_only(bool on);

// ---- Command interpreter -----------------------------------------------------------

// Runs one of the program's commands: "PRINT KAV.TXT" (the file to the printer)
// and "copy kav.txt NAME" (an in-process copy). Never through a shell.
void run_command(std::string_view command);

}  // namespace tarvelon::platform
