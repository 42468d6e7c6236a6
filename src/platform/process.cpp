#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace detail {

TerminalState terminal;
volatile int redraw_wanted = 0;

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr char16_t kCp437High[128] = {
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
    terminal.raw_mode = was_raw;
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    errno = saved;
}

void on_continue_signal(int) {
    int saved = errno;
    signal(SIGTSTP, on_stop_signal);
    if (terminal.raw_mode) enter_raw_mode();
    redraw_wanted = 1;
    errno = saved;
}

void on_resize_signal(int) { redraw_wanted = 1; }

void install_signal_handlers() {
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

char32_t cp437_to_unicode(unsigned char byte) {
    return byte < 0x80 ? byte : kCp437High[byte - 0x80];
}

int unicode_to_cp437(char32_t ch) {
    if (ch < 0x80) return static_cast<int>(ch);
    for (int i = 0; i < 128; ++i) {
        if (kCp437High[i] == ch) return 0x80 + i;
    }
    return -1;
}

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

bool same_open_file(int a, int b) {
    struct stat sa {};
    struct stat sb {};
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
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        detail::terminal.utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                                       std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, "C");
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
