// src/platform/internal.h: what the platform files share among themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace tarvelon::platform::detail
