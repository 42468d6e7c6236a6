// src/platform/internal.h: what the platform files share among themselves.
#pragma once

#include <signal.h>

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
    bool utf8 = false;            // the locale's character set is UTF-8
    bool raw_mode = false;        // the keyboard is in raw mode
    bool dialog_screen = false;   // the alternate screen is in use
    bool memory_only = false;     // the console draws into its shadow only
};

extern TerminalState terminal;

// The Unicode character of a code page 437 byte.
char32_t cp437_to_unicode(unsigned char byte);
// The code page 437 byte of a Unicode character, or -1.
int unicode_to_cp437(char32_t ch);
void append_utf8(std::string& out, char32_t ch);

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
