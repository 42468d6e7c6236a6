// src/platform/platform.h: the program's whole view of the machine.
//
// Everything above this folder is the same program it was on DOS: it asks for
// the console, the keyboard, the printer port, the command interpreter and
// files through these calls and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
// The folder where this user's configuration of the program belongs
// ($XDG_CONFIG_HOME/tarvelon, else ~/.config/tarvelon); "" when the
// environment names no home.
std::string user_config_dir();
// The keys come from a terminal (standard input is one).
bool keyboard_is_terminal();

// ---- Files -----------------------------------------------------------------

// A name as the user wrote it (DOS style: '\' is a separator too, and a
// component that does not exist is matched without regard to case) turned
// into the path of the file system. Returns the name itself when nothing
// matches.
std::string resolve_name(std::string_view name);

bool is_directory(const std::string& path);
bool file_exists(const std::string& path);
// A new file can be made in the folder: the folder, or the nearest folder
// above it that exists when it does not, may be written to.
bool directory_writable(const std::string& path);
bool file_writable(const std::string& path);
// Makes the folder and the folders above it that are missing (for this
// user alone); false when it is still not there.
bool make_directories(const std::string& path);
// One entry of a folder. A link to a folder counts as neither, so that a walk
// over a tree never runs in a circle.
struct DirectoryEntry {
    std::string name;
    bool is_directory = false;
    bool is_file = false;      // a regular file, or a link to one
};
// The entries of a folder, "." and ".." left out, in no particular order;
// false with the system's reason when it cannot be read.
bool list_directory(const std::string& path, std::vector<DirectoryEntry>& entries, std::string& reason);
// A shell wildcard pattern (*, ?, [...]) against a text; '*' also matches '/'.
bool pattern_matches(const std::string& pattern, const std::string& text);
bool remove_file(const std::string& path);
bool same_file(const std::string& a, const std::string& b);

// What a file was when it was opened: enough to tell later whether a name
// still holds that file, unchanged.
struct FileIdentity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modified_seconds = 0;
    long long modified_nanoseconds = 0;
    unsigned mode = 0;      // type and permission bits
    unsigned owner = 0;
    unsigned group = 0;
};
bool is_regular(const FileIdentity& id);
// The same file (device and inode), whatever became of its contents.
bool same_inode(const FileIdentity& a, const FileIdentity& b);
// The file a name stands for, its links followed; false when there is none.
bool identify_file(const std::string& path, FileIdentity& id);
// The permission bits that a file of the program's own made from the named
// source gets: the source's, or those a new file gets when it has none.
unsigned output_mode_for(const std::string& source_path);

// An input file read as bytes, with a CR directly before an LF dropped.
// The printouts take it a byte at a time, so it keeps a buffer of its own and
// the common byte costs a compare and a load.
// The input buffer keeps this many bytes after the ones read into it, so
// that a reader may copy a run of them in moves of a fixed size that reach
// past the run's end.
constexpr std::size_t kInputBufferSlack = 64;

// Why an input could not be opened: it is not there (or is a folder), or the
// system refused it (its reason, such as "Permission denied", is kept).
enum class OpenFailure { None, NotFound, Refused };

struct InputFile {
    std::FILE* file = nullptr;
    std::string path;                   // resolved path; "" for standard input
    FileIdentity identity;              // the file as it was opened
    OpenFailure failure = OpenFailure::None;
    std::string failure_reason;         // the system's words for a refusal
    bool in_memory = false;             // the buffer holds the whole input
    // Bytes read from the file; made on the first read, and left
    // uninitialised, so that its pages are touched only as far as a file
    // fills them (a run on a small file is mostly the program's start).
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t next = 0;               // the next byte to hand out
    std::size_t end = 0;                // the end of the bytes in the buffer
    std::size_t crlf_pairs = 0;         // CRs dropped before an LF so far
    // The next read begins at the file's first byte; the buffer holds the
    // whole file from its first byte, so that it is read once however
    // often it is rewound.
    bool at_start = true;
    bool whole_file = false;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
};
// Opens the named file (DOS name rules) for reading; false when it cannot be
// opened or is a directory, with the cause in `failure`.
bool open_input(InputFile& in, std::string_view name);
// Standard input, read to its end at once (so that it can be read again
// from its start); a keyboard types it in its usual line mode, ended by
// Ctrl-D. Opening it again takes what has come since.
bool open_standard_input(InputFile& in);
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
    std::FILE* file = nullptr;  // File: its private temporary; Printer: the device
    bool command = false;       // Printer: a command, not a device or file
    bool opened = false;        // the destination was opened: a failure came later
    int pipe = -1;              // Printer command: the pipe to it
    int pid = -1;               // Printer command: its process
    bool failed = false;        // a write or close failed
    int error = 0;              // the system's reason for the first failure
    int exit_status = -1;       // Printer command: how it ended (a wait status)
    std::string path;           // File: the name it gets; Printer: the device or command
    std::string temporary;      // File: the private name it is written under
    std::string waiting;        // Printer command: bytes not yet taken by the pipe
};

// Screen: standard output. Bytes pass through unchanged.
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
bool error_is_terminal();
// Standard output as a printing stream ("the screen").
OutputStream open_screen_stream();
// Opens the printer destination (TARVELON_PRINTER, else lp); false on
// failure, with the reason in the stream.
bool open_printer_stream(OutputStream& out);
bool is_printer_command(const OutputStream& out);
// What went wrong with the printer, in a sentence for the user naming the
// device or the command and the reason.
std::string printer_failure(const OutputStream& out);
// The system's reason for a failure, as a phrase ("No space left on device").
std::string reason_text(int error);
// `raw` bytes (printer control codes) reach the printer unchanged; otherwise
// every line feed goes to the printer as CR LF.
void write_stream(OutputStream& out, std::string_view bytes, bool raw = false);
void write_stream_byte(OutputStream& out, unsigned char byte);
// Closes the stream; false when the close (or an earlier write) failed. A
// printer command is waited for; ESC while it is still printing ends it, and
// the run.
bool close_stream(OutputStream& out);
// Ends a printer command at once, for a run that ends early: ESC ends the
// command too, any other end lets it print what it has been sent.
void abandon_stream(OutputStream& out, bool user_abort);

// ---- Files the program writes --------------------------------------------------
//
// A file of the program's own (kav.txt, kav.tmp, KAV.BAT, the new text of a
// reformatted source) is written under a private name, created exclusively
// in the directory where it must end up, and appears under its name only by
// a rename once it is complete and on disk. A planted link is never written
// through, and two runs in one directory never share a file.

// A complete file of the program's own, still open, so that it can be read
// back, copied or put in place of a source through this handle, never by
// looking its name up again: another run may have taken the name over.
struct KeptFile {
    int fd = -1;
    std::string path;
};

// A private file for the named path (taken exactly as written: the case rule
// never finds the program's own files), with the given permission bits.
// False, with the reason in the stream, when it cannot be made.
bool open_private_file(OutputStream& out, const std::string& path, unsigned mode);
// Takes away the permission bits that `mode` lacks (a file that holds the
// text of several sources is no more open than the most private of them).
void restrict_permissions(OutputStream& out, unsigned mode);
// Writes the file out to the disk and gives it its name; when `kept` is
// given, the file stays open there. False, the file removed and the reason
// in the stream, on failure.
bool publish_file(OutputStream& out, KeptFile* kept);
// Removes a private file that is not to be published.
void discard_file(OutputStream& out);
// Copies a kept file's text to the end of an output (to a printer as it
// stands, never with CR LF).
bool append_kept_file(OutputStream& out, const KeptFile& kept);
// Removes the kept file's name, if it still names that file.
void remove_kept_name(const KeptFile& kept);
// Gives the kept file its name again when another run has taken the name
// meanwhile, so that the name holds this run's text; false when it cannot.
bool restore_kept_name(const KeptFile& kept);
void close_kept_file(KeptFile& kept);
bool is_kept(const KeptFile& kept);
// Opens a kept file as an input, from its first byte.
bool open_kept_input(InputFile& in, const KeptFile& kept);
// Whether a kept file holds the same bytes as the named file; false when
// either cannot be read.
bool kept_file_matches(const KeptFile& kept, const std::string& path);
// Opens the file that output goes to. "-" is standard output, which takes
// the bytes as they are; a name that leads to no regular file (a device, a
// pipe) is written as it stands; any other gets a private file that takes
// the name when published. With follow_links (a name the user gave), a link
// there leads to the file that gets the output and stays a link; without
// (the program's own names), the link itself is replaced.
bool open_output_file(OutputStream& out, const std::string& path, unsigned mode, bool follow_links);

// Writes a whole text to a file under the rules above: a link there stays a
// link and its target gets the text, the file keeps its permission bits
// (and its owner, for root). False on failure, the old file unchanged.
bool save_text_file(const std::string& path, std::string_view text);

// The file that a replacement of `path` would change: the target of a link,
// the name itself otherwise.
std::string replacement_target(const std::string& path);

// Putting a new text in place of a source, keeping the original under a
// backup name (or not), so that at every moment the source's name holds the
// whole original or the whole new text. Signals that arrive meanwhile take
// effect after it.
enum class Replacement {
    Done,
    NotRegular,     // the source is no regular file: nothing was touched
    Changed,        // the source is not the file that was read, or changed since
    OwnerNotKept,   // the new file could not be given the source's owner
    Failed,         // the system refused a step: nothing was replaced
};
struct ReplaceRequest {
    std::string source;             // the name that was read (a link is followed)
    FileIdentity as_read;           // the source as it was read
    const KeptFile* text = nullptr; // the new text
    std::string backup;             // the backup's path, "" for none
    // An existing file at the backup name that is one of these is never
    // replaced: the original goes to a free name beside it instead.
    std::vector<FileIdentity> keep;
};
struct ReplaceResult {
    Replacement outcome = Replacement::Failed;
    std::string backup;             // where the original is now
    FileIdentity backup_identity;
    bool old_backup_removed = false;   // an older file at the backup name went
    bool text_moved = false;        // the kept file itself took the source's place (its name is gone)
    int error = 0;                  // the system's reason, for Failed
    std::string failed_path;        // the file the reason concerns
};
ReplaceResult replace_file(const ReplaceRequest& request);

// Messages for the user: standard error, buffered, flushed before prompts.
// The text is the program's own (code page 437, converted as the program's
// characters are); a name or other text of the user's inside a message goes
// out as its bytes stand.
void write_error(std::string_view text);
void write_error_name(std::string_view bytes);
// A hint that only someone watching the terminal needs (the progress count,
// which keys do what): left out when the error stream is a file or a pipe,
// where it would only fill a log.
void write_error_hint(std::string_view text);
void flush_all();

// ---- Character sets ------------------------------------------------------------
//
// The program's own characters (box edges, side bars, rules, the tree's lines,
// its messages) are code page 437 values; source text is bytes. An output
// writes the program's characters either as those bytes or converted to
// UTF-8, the character set of the user's terminal and editors: the user's
// choice (--charset, TARVELON_CHARSET) decides, else the locale's character
// set. Source bytes pass unchanged either way; an output that converts
// measures source text in UTF-8 characters (below).

// Whether the outputs that are not the printer convert the program's
// characters: the terminal, pipes and files, the error stream, the dialog.
bool converts_program_chars();
// Whether the user chose the character set (it then holds for every output
// but the printer, files made for a printer included).
bool character_set_chosen();
// The user's choice by its name ("utf-8", "cp437"; any case); false, with
// nothing chosen, for a name that is none of them.
bool choose_character_set(std::string_view name);
// Whether a name is one that choose_character_set takes.
bool names_character_set(std::string_view name);
// Back to the choice of the environment and the locale.
void forget_character_set_choice();
// Program text in its converted form (valid up to the next call).
std::string_view converted_program_text(std::string_view cp437);
// A program character's converted form: its bytes and how many they are, in
// four bytes that are copied at once (a store of all four and a step of
// `length` puts it).
struct ConvertedForm {
    char bytes[3];
    unsigned char length;
};
namespace detail {
extern const std::array<ConvertedForm, 256> converted_forms;
// Eight of the same character converted, for the runs of a box's edge line.
struct ConvertedRun {
    char bytes[24];
};
extern const std::array<ConvertedRun, 256> converted_runs;
}  // namespace detail
// The converted form of one of the program's characters, for a printout
// that keeps the forms of the characters it draws ready.
inline const ConvertedForm& converted_form(unsigned char cp437) { return detail::converted_forms[cp437]; }
// The room convert_program_text_into needs for n characters.
constexpr std::size_t converted_room(std::size_t n) { return 3 * n + 8; }
// The converted form of program text written at `out`, which has
// converted_room of its size; gives the end of what was written. The
// blanks and other ASCII go eight bytes a move up to the next character of
// 0x80 or above, and eight of the same one (an edge line) go at once.
inline char* convert_program_text_into(char* out, std::string_view cp437) {
    const char* p = cp437.data();
    std::size_t n = cp437.size();
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t high = word & 0x8080808080808080u;
        if (high == 0) {
            std::memcpy(out, p, 8);
            out += 8;
            p += 8;
            n -= 8;
            continue;
        }
        const auto first = static_cast<unsigned char>(p[0]);
        if (word == first * 0x0101010101010101u) {
            std::memcpy(out, detail::converted_runs[first].bytes, 24);
            out += 8 * detail::converted_forms[first].length;
            p += 8;
            n -= 8;
            continue;
        }
        // The ASCII before the first character of 0x80 or above, then it.
        const auto plain = static_cast<std::size_t>(__builtin_ctzll(high) / 8);
        std::memcpy(out, p, 8);
        out += plain;
        const ConvertedForm& f = detail::converted_forms[static_cast<unsigned char>(p[plain])];
        std::memcpy(out, &f, sizeof f);
        out += f.length;
        p += plain + 1;
        n -= plain + 1;
    }
    for (; n > 0; --n, ++p) {
        const ConvertedForm& f = detail::converted_forms[static_cast<unsigned char>(*p)];
        std::memcpy(out, &f, sizeof f);
        out += f.length;
    }
    return out;
}

namespace detail {
// The stretches of standard output's buffer that hold program characters
// to go out converted, in the order they were written.
struct ProgramStretch {
    const char* begin;
    const char* end;
};
struct ProgramMarks {
    ProgramStretch* at = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};
extern ProgramMarks program_marks;
void grow_program_marks();
inline void add_program_stretch(const char* begin, const char* end) {
    ProgramMarks& m = program_marks;
    if (m.count > 0 && m.at[m.count - 1].end == begin) {
        m.at[m.count - 1].end = end;
        return;
    }
    if (m.count == m.room) grow_program_marks();
    m.at[m.count++] = {begin, end};
}
}  // namespace detail
// The byte at `at`, just written into standard output's buffer (in the room
// screen_room_for gave), is one of the program's characters: it goes out in
// its converted form. Marks are made in the order the bytes were written.
inline void mark_screen_program_char(const char* at) { detail::add_program_stretch(at, at + 1); }
// The same for a piece of the program's characters: the runs of its bytes
// of 0x80 and above are marked, the others being the same in either form.
inline void mark_screen_program_bytes(const char* at, std::size_t n) {
    const char* p = at;
    const char* const end = at + n;
    while (p != end) {
        while (p != end && (static_cast<unsigned char>(*p) & 0x80) == 0) ++p;
        if (p == end) return;
        const char* run = p;
        while (p != end && (static_cast<unsigned char>(*p) & 0x80) != 0) ++p;
        detail::add_program_stretch(run, p);
    }
}

// ---- Source text in columns ------------------------------------------------------
//
// Where the program's characters are converted, source text is measured in
// the columns its UTF-8 characters take on the terminal: the columns wcwidth
// gives (two for East Asian wide characters, none for combining marks), and
// one for each byte that begins no valid character. Only columns depend on
// it: the bytes pass unchanged, and the program's character classes stay
// those of single bytes.

struct SourceChar {
    int length;    // its bytes, at least 1
    int columns;
};
// The character at the start of a text of `size` bytes (at least 1); a
// character cut short by the text's end is no character.
SourceChar measure_char(const char* text, std::size_t size);
// The most bytes a character that begins with this byte can have (1 for a
// byte that begins none).
int most_char_bytes(unsigned char first);
// The columns of a text.
int measure_columns(std::string_view text);
// Columns of bytes that come one at a time: a character's columns are
// counted with its last byte, and when bytes turn out to make no character
// each of them takes one.
struct ColumnCount {
    std::uint32_t code = 0;
    int have = 0;
    int need = 0;
    unsigned char low = 0;      // the range of the second byte
    unsigned char high = 0;
};
int count_columns(ColumnCount& count, unsigned char byte);
// The columns of the bytes still waiting for the rest of a character, which
// none will complete now; the count starts afresh.
int finish_columns(ColumnCount& count);
inline bool columns_pending(const ColumnCount& count) { return count.have != 0; }
// The columns of a text that goes on from the bytes counted before it.
int count_text_columns(ColumnCount& count, std::string_view text);
// Whether every byte of a text is a character of one column by itself (all
// of them below 0x80). Eight bytes a test.
inline bool is_plain_text(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t high = 0;
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        high |= static_cast<unsigned char>(*p++);
        --n;
    }
    return (high & 0x8080808080808080u) == 0;
}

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
// The answer to a question, echoed as read_key_byte_echo does. From a
// standard input that is not a terminal, answers come a line at a time: the
// first character of the line is the answer, and the rest of the line goes
// with it, so that `yes | tarvelon ...` answers every question with y.
int read_answer();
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

// ---- Documents -------------------------------------------------------------------

// A document (the HTML view) is text in one character set, which its header
// names. Source bytes go into it as they are where they form well-formed
// characters of that set; any other byte, and the program's own characters,
// as their code page 437 characters.
std::string_view document_charset();
void append_document_text(std::string& out, std::string_view bytes);
void append_document_char(std::string& out, unsigned char cp437);
// Writes a complete document, its pieces one after the other, to standard
// output (path "-") or to the file, under the rules of the program's own
// files: the name appears only when the whole text is on disk. A name of the
// program's own (`own_name`) that is a link is replaced; a name the user
// gave leads through a link to the file that gets the text. The permission
// bits are `mode` at most. False, with nothing at the name changed, when it
// could not be written.
bool write_document(const std::string& path, const std::vector<std::string_view>& pieces, bool own_name,
                    unsigned mode);

// ---- The characters, paper and date of the PDF printouts -----------------------------

// Source text as the characters a document shows: text that is valid UTF-8
// as its characters, every other byte as its code page 437 character.
// Appends to `out`.
void decode_source_text(std::string_view bytes, std::u32string& out);
// The character of a code page 437 byte (the program's own characters).
char32_t cp437_character(unsigned char byte);
// A character in the form the text of a document takes (UTF-8, as cairo
// and the text of a PDF page want it), appended to `out`.
void append_character(std::string& out, char32_t ch);
// The day of the run, YYYY-MM-DD, and with `with_time` the moment too
// (YYYY-MM-DDTHH:MM:SS), in local time; SOURCE_DATE_EPOCH, when set, stands
// for the moment (in UTC), so that a document can be made again alike.
std::string run_date(bool with_time);
// The paper size the system names, "a4" or "letter": PAPERSIZE, else
// /etc/papersize, else the paper of the locale; "" when none says.
std::string system_paper_size();
// The rule of system_paper_size over its sources as given: the value of
// PAPERSIZE, the text of the papersize file and the locale's name (each
// may be empty).
std::string paper_size_from(std::string_view variable, std::string_view file_text, std::string_view locale);
// True when no printer is named (TARVELON_PRINTER unset): the printer is
// the lp command, a queue that prints documents rather than the bytes of a
// printer on a parallel port.
bool printer_takes_documents();

// ---- The PDF renderer (a program of its own) -----------------------------------------

// The printouts' pages are drawn by tarvelon-pdf, beside the executable (or
// in ../libexec/tarvelon from it), which gets them on its standard input.
struct RendererProcess {
    int pid = -1;
    int input = -1;            // its standard input
    int output = -1;           // where its standard output went
    int output_flags = -1;     // that file's flags before it started
    std::string program;
};
// Starts the renderer with its standard output on where the stream goes
// (the screen: standard output, after what it holds); false when it cannot
// be started, with a message.
bool start_renderer(OutputStream& destination, RendererProcess& renderer);
// Bytes for its input; false when it has stopped reading (it has failed).
bool write_renderer(RendererProcess& renderer, std::string_view bytes);
// Closes its input and waits for it; true when it ended well.
bool finish_renderer(RendererProcess& renderer);
// Ends it at once (the user stopped the run).
void abandon_renderer(RendererProcess& renderer);

// The renderer's own side: its standard input a piece at a time (false at
// the end), and its standard output, buffered until finished (false when a
// write failed).
bool read_standard_input(std::string& piece);
bool write_standard_output(std::string_view bytes);
bool finish_standard_output();

}  // namespace tarvelon::platform
