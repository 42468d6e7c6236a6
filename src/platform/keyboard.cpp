/*
 * Turns the bytes a terminal sends into DOS key codes: one byte for a character, or a 0 followed
 * by a scan code for a special key, which therefore takes two calls of read_key_byte. next_byte
 * fetches bytes, decode_key and its helpers put finished keys in kb.queue, and read_key_byte
 * empties that queue before it turns to the test feeds or standard input. The terminal settings
 * saved for leaving raw mode also live in kb.
 */
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <deque>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace {

struct Key {
    int byte;
    bool alt;
};

struct KeyboardState {
    termios saved{};
    bool saved_valid = false;
    std::deque<Key> queue;        // decoded keys not yet taken
    std::deque<unsigned char> test_keys;
    std::deque<unsigned char> test_bytes;   // terminal bytes fed by tests
    bool decoding_test_bytes = false;
    bool last_alt = false;
    unsigned throttle_count = 0;
    std::chrono::steady_clock::time_point last_poll{};
    bool stdin_ended = false;
};

KeyboardState kb;

// Waits up to `ms` for a byte of standard input; -1 when none came.
int next_byte(int ms) {
    // No waiting here: an empty feed counts as a timeout, so an ESC at its end decodes as the ESC
    // key.
    if (kb.decoding_test_bytes) {
        if (kb.test_bytes.empty()) return -1;
        int c = kb.test_bytes.front();
        kb.test_bytes.pop_front();
        return c;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    if (rc <= 0) return -1;
    unsigned char c;
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, &c, 1)) < 0 && errno == EINTR) {
    }
    if (n < 0 && errno == EAGAIN) return -1;
    if (n <= 0) {
        // A terminal in raw mode only ends when it hangs up: that is the
        // hang-up signal's business, not a key.
        if (detail::terminal.raw_mode) ::raise(SIGHUP);
        kb.stdin_ended = true;
        return -1;
    }
    return c;
}

void push_extended(int scan, bool alt) {
    kb.queue.push_back({0, alt});
    kb.queue.push_back({scan, alt});
}

// The US-layout scan code of a key typed with Alt, or 0.
int alt_scan_code(int c) {
    // Scan codes run on along each row: s becomes S, index 1 of the second row, so 30 + 1 = 31.
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int first[] = {16, 30, 44};
    if (c >= 'a' && c <= 'z') c -= 32;
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i] != '\0'; ++i) {
            if (rows[r][i] == c) return first[r] + i;
        }
    }
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    return 0;
}

// The number comes from a sequence such as ESC [ 15 ~, which gives 63. An unknown number gives 0,
// and decode_sequence then queues nothing.
int tilde_scan_code(int n) {
    switch (n) {
        case 1: case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4: case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 11: return 59;
        case 12: return 60;
        case 13: return 61;
        case 14: return 62;
        case 15: return 63;
        case 17: return 64;
        case 18: return 65;
        case 19: return 66;
        case 20: return 67;
        case 21: return 68;
        default: return 0;
    }
}

int final_scan_code(int final) {
    switch (final) {
        case 'A': return 72;
        case 'B': return 80;
        case 'C': return 77;
        case 'D': return 75;
        case 'H': return 71;
        case 'F': return 79;
        case 'P': return 59;
        case 'Q': return 60;
        case 'R': return 61;
        case 'S': return 62;
        case 'Z': return 15;
        default: return 0;
    }
}

// Reads the rest of a CSI or SS3 sequence whole; no byte of it becomes a key.
void decode_sequence(int introducer) {
    std::vector<int> params{0};
    bool bracket = false;
    int final = -1;
    while (true) {
        int c = next_byte(100);
        if (c < 0) return;
        if (introducer == '[' && c == '[' && params.size() == 1 && params[0] == 0 && !bracket) {
            bracket = true;   // the Linux console's ESC [ [ A for F1
            continue;
        }
        if (c >= '0' && c <= '9') {
            params.back() = params.back() * 10 + (c - '0');
        } else if (c == ';') {
            params.push_back(0);
        } else if (c >= 0x40 && c <= 0x7E) {
            final = c;
            break;
        } else if (c < 0x20 || c > 0x7E) {
            return;
        }
    }
    int modifier = params.size() > 1 ? params[1] : 0;
    // The modifier is 1 plus a bit mask in which 2 is Alt: ESC [ 1 ; 3 A gives (3 - 1) & 2 = 2,
    // Alt held, while 5 for Ctrl gives 4 & 2 = 0.
    bool alt = modifier > 0 && ((modifier - 1) & 2) != 0;
    int scan = 0;
    if (bracket) {
        if (final >= 'A' && final <= 'E') scan = 59 + (final - 'A');
    } else if (final == '~') {
        scan = tilde_scan_code(params[0]);
    } else {
        scan = final_scan_code(final);
    }
    if (scan != 0) push_extended(scan, alt);
}

void decode_utf8(int first) {
    // n is the number of bytes to follow, and the mask below keeps the first byte's own bits: 0xC3
    // 0xA9 gives 3, then 3 * 64 + 0x29 = 0xE9, which is byte 0x82 in code page 437.
    int n = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (n == 0) return;
    char32_t ch = static_cast<char32_t>(first & (0x3F >> n));
    for (int i = 0; i < n; ++i) {
        int c = next_byte(100);
        if (c < 0 || (c & 0xC0) != 0x80) return;
        ch = (ch << 6) | static_cast<char32_t>(c & 0x3F);
    }
    int byte = detail::unicode_to_cp437(ch);
    // A character without a counterpart gives -1, and a 0 would be taken for the start of an
    // extended key, so neither is queued.
    if (byte > 0) kb.queue.push_back({byte, false});
}

// Turns the bytes of one key from the terminal into DOS key codes.
void decode_key(int c) {
    if (c == kKeyEsc) {
        // A terminal sends the bytes of a sequence together, so 30 ms of silence means that ESC
        // itself was pressed.
        int next = next_byte(30);
        if (next < 0) {
            kb.queue.push_back({kKeyEsc, false});
        } else if (next == '[' || next == 'O') {
            decode_sequence(next);
        } else if (int scan = alt_scan_code(next); scan != 0) {
            push_extended(scan, true);
        } else {
            // Neither a sequence nor an Alt key: ESC and the byte after it are two keys, and that
            // byte is decoded in its turn.
            kb.queue.push_back({kKeyEsc, false});
            decode_key(next);
        }
        return;
    }
    if (c == 127) c = 8;
    // A bare 0 would read as the prefix of an extended key, so it goes out as 0 and 3.
    if (c == 0) {
        push_extended(3, false);
        return;
    }
    if (c >= 0x80 && detail::terminal.utf8) {
        decode_utf8(c);
        return;
    }
    kb.queue.push_back({c, false});
}

void fill_queue(int wait_ms) {
    int c = next_byte(wait_ms);
    if (c >= 0) decode_key(c);
}

}  // namespace

namespace detail {

void enter_raw_mode() {
    // Saved only once: a second entry while raw must not take the raw settings for the user's own.
    if (!kb.saved_valid) {
        if (::tcgetattr(STDIN_FILENO, &kb.saved) != 0) return;
        kb.saved_valid = true;
    }
    termios raw = kb.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Without ICRNL Enter arrives as 13, and without IXON Ctrl-S and Ctrl-Q arrive as keys.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) terminal.raw_mode = true;
}

void leave_raw_mode() {
    if (kb.saved_valid) ::tcsetattr(STDIN_FILENO, TCSANOW, &kb.saved);
    terminal.raw_mode = false;
}

}  // namespace detail

// These bytes are handed out as they are, so a special key must be given as 0 and its scan code.
// Those of console_push_terminal_bytes are decoded first, as a terminal's are.
void console_push_keys(std::string_view keys) {
    for (char c : keys) kb.test_keys.push_back(static_cast<unsigned char>(c));
}

void console_push_terminal_bytes(std::string_view bytes) {
    for (char c : bytes) kb.test_bytes.push_back(static_cast<unsigned char>(c));
}

bool key_waiting() {
    if (!kb.test_keys.empty() || !kb.test_bytes.empty() || !kb.queue.empty()) return true;
    if (!detail::terminal.stdin_tty) return false;
    flush_all();
    fill_queue(0);
    return !kb.queue.empty();
}

bool key_waiting_throttled() {
    if (!detail::terminal.stdin_tty) return !kb.test_keys.empty() || !kb.test_bytes.empty() || !kb.queue.empty();
    // Called for every 64th output character: the clock is read every time,
    // the system asked every ~20 ms or every 64 calls.
    ++kb.throttle_count;
    auto now = std::chrono::steady_clock::now();
    // The limit holds for the queue too: a key already decoded may be reported up to 20 ms or 64
    // calls late.
    if (kb.throttle_count < 64 && now - kb.last_poll < std::chrono::milliseconds(20)) return false;
    kb.throttle_count = 0;
    kb.last_poll = now;
    if (!kb.queue.empty()) return true;
    fill_queue(0);
    return !kb.queue.empty();
}

int take_queued_key() {
    Key k = kb.queue.front();
    kb.queue.pop_front();
    kb.last_alt = k.alt;
    return k.byte;
}

int read_key_byte() {
    flush_all();
    // The queue goes first, so the scan code that follows a 0 cannot be overtaken by another
    // source.
    if (!kb.queue.empty()) return take_queued_key();
    if (!kb.test_keys.empty()) {
        int c = kb.test_keys.front();
        kb.test_keys.pop_front();
        kb.last_alt = false;
        return c;
    }
    if (!kb.test_bytes.empty()) {
        // Bytes that arrive together, as a terminal sends a key's sequence.
        kb.decoding_test_bytes = true;
        while (kb.queue.empty() && !kb.test_bytes.empty()) decode_key(next_byte(0));
        kb.decoding_test_bytes = false;
        if (!kb.queue.empty()) return take_queued_key();
    }
    if (!detail::terminal.stdin_tty) {
        // The end of redirected input answers as ESC, in later calls too, so a caller waiting for
        // a key still gets one.
        if (kb.stdin_ended) return kKeyEsc;
        unsigned char c;
        ssize_t n;
        while ((n = ::read(STDIN_FILENO, &c, 1)) < 0 && errno == EINTR) {
        }
        if (n <= 0) {
            kb.stdin_ended = true;
            return kKeyEsc;
        }
        return c;
    }
    while (kb.queue.empty()) {
        if (detail::redraw_wanted) {
            detail::redraw_wanted = 0;
            detail::redraw_console();
            flush_all();
        }
        fill_queue(200);
        if (kb.stdin_ended && kb.queue.empty()) return kKeyEsc;
    }
    return take_queued_key();
}

int read_key_byte_echo() {
    int c = read_key_byte();
    // Raw mode turned the terminal's own echo off. Only printable ASCII is shown, so the 0 of a
    // special key, Enter and high bytes are not.
    if (c >= 32 && c < 127) {
        char ch = static_cast<char>(c);
        write_error(std::string_view(&ch, 1));
        flush_all();
    }
    return c;
}

// Without a terminal or fed keys an answer is a whole line, of which the first byte counts: yes
// gives y, and the rest does not answer the next question. A last line without a line end counts
// too.
int read_answer() {
    const bool keys_fed = !kb.queue.empty() || !kb.test_keys.empty() || !kb.test_bytes.empty();
    if (detail::terminal.stdin_tty || keys_fed) return read_key_byte_echo();
    flush_all();
    if (kb.stdin_ended) return kKeyEsc;
    std::string line;
    bool line_end = false;
    for (;;) {
        unsigned char c;
        // One byte at a time, so nothing after the line end is taken from whoever reads standard
        // input next.
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            kb.stdin_ended = true;
            break;
        }
        if (c == '\n') {
            line_end = true;
            break;
        }
        line += static_cast<char>(c);
    }
    // An empty line is ENTER; the end of the input is ESC.
    if (line.empty()) return line_end ? 13 : kKeyEsc;
    int answer = static_cast<unsigned char>(line[0]);
    if (answer >= 32 && answer < 127) {
        write_error(line.substr(0, 1));
        flush_all();
    }
    return answer;
}

// Tells about the last key taken, not the keyboard's present state.
bool alt_held() { return kb.last_alt; }

}  // namespace tarvelon::platform
