/*
 * Sets up and tears down the process's terminal state, converts characters between CP437, Unicode
 * and UTF-8, and works out program and configuration paths. start_process records which standard
 * streams are terminals, then picks the character set, installs the signal handlers and enters raw
 * mode; finish_process flushes output and undoes the terminal changes. The shared terminal record
 * links the two with the signal handlers, which read it to decide what to undo on exit or suspend.
 */
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace detail {

TerminalState terminal;
volatile int redraw_wanted = 0;

namespace {


// Resets attributes, selects ASCII for both character sets, shifts back to the first one and shows
// the cursor, so the shell gets a usable terminal whatever was drawn last.
constexpr char kRestore[] = "\x1b[0m\x1b(B\x1b)B\x0f\x1b[?25h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";

// The run ends as if it had never written its files: the private ones go,
// and a printer command still at work is ended and waited for.
void on_fatal_signal(int sig) {
    if (terminal.stdout_tty) {
        write_all(STDOUT_FILENO, kRestore);
        if (terminal.dialog_screen) write_all(STDOUT_FILENO, kLeaveAlternate);
    }
    if (terminal.raw_mode) leave_raw_mode();
    end_children_now();
    remove_private_files_now();
    // _exit skips static destructors and atexit handlers, which must not run inside a signal
    // handler. The status follows the shell convention: SIGINT, number 2, gives 130.
    _exit(128 + sig);
}

void on_stop_signal(int) {
    int saved = errno;
    if (terminal.stdout_tty) {
        write_all(STDOUT_FILENO, kRestore);
        if (terminal.dialog_screen) write_all(STDOUT_FILENO, kLeaveAlternate);
    }
    bool was_raw = terminal.raw_mode;
    if (was_raw) leave_raw_mode();
    // The flag is set again although raw mode has been left, because on_continue_signal reads it
    // to decide whether to re-enter raw mode.
    terminal.raw_mode = was_raw;
    // With the default action back in place, the raised signal really suspends the process instead
    // of calling this handler again.
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    errno = saved;
}

void on_continue_signal(int) {
    int saved = errno;
    // Stopping reset SIGTSTP to its default, so the handler must be installed again or the next
    // suspend would leave the terminal unrestored.
    signal(SIGTSTP, on_stop_signal);
    if (terminal.raw_mode) enter_raw_mode();
    redraw_wanted = 1;
    errno = saved;
}

void on_resize_signal(int) { redraw_wanted = 1; }

void install_signal_handlers() {
    // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE and write_all returns false,
    // rather than the process being killed.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, on_fatal_signal);
    std::signal(SIGTERM, on_fatal_signal);
    std::signal(SIGHUP, on_fatal_signal);
    if (terminal.stdin_tty || terminal.stdout_tty) {
        std::signal(SIGTSTP, on_stop_signal);
        std::signal(SIGCONT, on_continue_signal);
        std::signal(SIGWINCH, on_resize_signal);
    }
}

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) { return cp437_code(byte); }

// Codes below 0x80 map to themselves; others are searched for in the high table, where index 5
// gives 0x85. Returns -1 when the character has no CP437 byte.
int unicode_to_cp437(char32_t ch) {
    if (ch < 0x80) return static_cast<int>(ch);
    for (int i = 0; i < 128; ++i) {
        if (kCp437High[i] == ch) return 0x80 + i;
    }
    return -1;
}

// Emits one to three bytes by range: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Loops because write may accept only part of the data. An interrupted call is retried; any other
// error returns false, possibly after some bytes have gone out.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string_view terminal_restore_sequence() { return kRestore; }

void restore_terminal() {
    if (terminal.stdout_tty && terminal.dialog_screen) {
        write_all(STDOUT_FILENO, kRestore);
        write_all(STDOUT_FILENO, kLeaveAlternate);
        // Clearing the flag keeps a second call from leaving the alternate screen twice.
        terminal.dialog_screen = false;
    }
    if (terminal.raw_mode) leave_raw_mode();
}

}  // namespace detail

namespace {

std::string argv0;

}  // namespace

void end_run(int code) { throw ExitRequest{code}; }

namespace {

// A locale that is named but not installed still names the terminal's
// character set: the first of LC_ALL, LC_CTYPE and LANG that is set.
bool locale_name_says_utf8() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, but the first non-empty one decides, even if a later
        // one names UTF-8.
        if (value == nullptr || *value == '\0') continue;
        std::string name;
        for (const char* p = value; *p != '\0'; ++p) {
            char c = *p;
            // Dropping hyphens and lowering case lets one search match every spelling:
            // "en_US.UTF-8" becomes "en_us.utf8".
            if (c == '-') continue;
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        return name.find(".utf8") != std::string::npos;
    }
    return false;
}

bool same_open_file(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    // If either stream can't be examined, they are treated as the same, so streams_apart stays
    // false.
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return true;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void start_process(int argc, char** argv) {
    argv0 = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    detail::terminal.stdin_tty = isatty(STDIN_FILENO) != 0;
    detail::terminal.stdout_tty = isatty(STDOUT_FILENO) != 0;
    detail::terminal.stderr_tty = isatty(STDERR_FILENO) != 0;
    detail::terminal.streams_apart = !same_open_file(STDOUT_FILENO, STDERR_FILENO);
    // The locale says only whether the terminal is UTF-8; the program's
    // own character classes never follow it.
    bool locale_utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        locale_utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    } else {
        locale_utf8 = locale_name_says_utf8();
    }
    std::setlocale(LC_CTYPE, "C");
    detail::set_up_character_set(locale_utf8);
    // Needs the terminal flags set above, and comes before raw mode so that a signal arriving
    // afterwards still restores the terminal.
    detail::install_signal_handlers();
    if (detail::terminal.stdin_tty) detail::enter_raw_mode();
}

void finish_process() {
    try {
        flush_all();
    } catch (const ExitRequest&) {
    }
    detail::restore_terminal();
}

std::string executable_path() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return argv0;
}

std::string executable_dir() {
    std::string path = executable_path();
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string program_base_name() {
    std::string path = executable_path();
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

bool get_environment(const char* name, std::string& value) {
    const char* v = std::getenv(name);
    if (v == nullptr) return false;
    value = v;
    return true;
}

std::string user_config_dir() {
    // The base directory must be absolute; a relative one is ignored, as
    // the XDG base directory rules say.
    std::string base;
    if (get_environment("XDG_CONFIG_HOME", base) && !base.empty() && base[0] == '/') {
        return base + "/tarvelon";
    }
    std::string home;
    if (!get_environment("HOME", home) || home.empty() || home[0] != '/') return "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? "" : home) + "/.config/tarvelon";
}

bool keyboard_is_terminal() { return detail::terminal.stdin_tty; }

}  // namespace tarvelon::platform
