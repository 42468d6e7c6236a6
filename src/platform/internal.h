// src/platform/internal.h: what the platform files share among themselves.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tarvelon::platform::detail {

struct TerminalState {
    bool stdin_tty = false;
    bool stdout_tty = false;
    bool stderr_tty = false;
    // Standard output and standard error are different files, so no one
    // can see the order of the bytes between them.
    bool streams_apart = false;
    // The terminal's character set is UTF-8: the user chose it, or the
    // locale's is. The program's characters are converted, source text is
    // measured in characters, keys come as UTF-8.
    bool utf8 = false;
    bool raw_mode = false;        // the keyboard is in raw mode
    bool dialog_screen = false;   // the alternate screen is in use
    bool memory_only = false;     // the console draws into its shadow only
};

extern TerminalState terminal;

// Code page 437, bytes 0x80 to 0xFF.
inline constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t cp437_code(unsigned char byte) { return byte < 0x80 ? byte : kCp437High[byte - 0x80]; }

// The Unicode character of a code page 437 byte.
char32_t cp437_to_unicode(unsigned char byte);
// The code page 437 byte of a Unicode character, or -1.
int unicode_to_cp437(char32_t ch);
void append_utf8(std::string& out, char32_t ch);
// The character set at the start of the process: the locale's, or the one
// TARVELON_CHARSET names.
void set_up_character_set(bool locale_utf8);
// Program text in its UTF-8 form.
void append_converted(std::string& out, std::string_view cp437);


// The non-empty pieces of a text between any of the separator characters.
std::vector<std::string> split_words(std::string_view text, std::string_view separators);

// Writes straight to a file descriptor, retrying; false on failure.
bool write_all(int fd, std::string_view bytes);

// The identity of an open file (unknown when the system cannot tell).
void fill_identity(int fd, FileIdentity& id);

// Terminal handling of the keyboard and the screen.
void enter_raw_mode();
void leave_raw_mode();
// The sequence that gives the user's terminal back (colours, character sets,
// cursor, alternate screen).
std::string_view terminal_restore_sequence();
void restore_terminal();
void redraw_console();

// Set by the signal handlers; acted on at the next key read.
extern volatile int redraw_wanted;

// What a signal that ends the run must clean up, kept where its handler can
// reach it without taking memory or locks: the private files not yet
// published, and the printer commands still running.
void note_private_file(const std::string& path);
void forget_private_file(const std::string& path);
void note_child(int pid);
void forget_child(int pid);
// Called from the signal handler: only async-signal-safe calls.
void remove_private_files_now();
void end_children_now();

// Holds back SIGINT, SIGTERM and SIGHUP while it lives; one that came
// meanwhile takes effect when it ends.
struct SignalsHeld {
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    sigset_t saved;
};

}  // namespace tarvelon::platform::detail
