#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

namespace tarvelon::platform {

namespace {

// Standard output and standard error are buffered here and written in large
// pieces; both are flushed before every key read and at the end of the run.
constexpr std::size_t kFlushSize = 1 << 16;

// Printouts arrive one byte at a time: a plain array keeps each byte a store
// and a compare. The bytes held end at the screen room's next pointer.
struct ScreenBuffer {
    char bytes[kFlushSize];
    bool failed = false;   // a write to standard output failed
};

ScreenBuffer screen;
std::string errors;

// The screen's buffer with the program's characters in their converted
// forms: three bytes for each at the most.
std::unique_ptr<char[]> converted_screen;

std::size_t screen_size() { return static_cast<std::size_t>(detail::screen_room.next - screen.bytes); }

// Messages go out before the screen bytes that follow them, unless the two
// streams are different files.
bool messages_go_first() { return !errors.empty() && !detail::terminal.streams_apart; }

// The room is open while no message waits to go out before the next byte; its
// last slot is kept for the slow path, which then writes the full buffer.
void update_screen_room() {
    detail::ScreenRoom& room = detail::screen_room;
    room.end = messages_go_first() ? room.next : screen.bytes + kFlushSize - 1;
}

void set_screen_size(std::size_t n) {
    detail::screen_room.next = screen.bytes + n;
    update_screen_room();
}

void flush_errors() {
    if (!errors.empty()) {
        detail::write_all(STDERR_FILENO, errors);
        errors.clear();
        update_screen_room();
    }
}

// The buffer with the program's characters it holds converted: the bytes
// between them are copied as they stand.
// Copies the bytes between two stretches; most are a few blanks or a
// piece of a line, moved in two overlapping moves.
inline char* copy_between(char* out, const char* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
    } else if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
    } else {
        std::memcpy(out, from, n);
    }
    return out + n;
}

std::string_view converted_held(std::string_view held) {
    if (!converted_screen) converted_screen = std::make_unique<char[]>(3 * kFlushSize + 4);
    char* out = converted_screen.get();
    const char* from = held.data();
    detail::ProgramMarks& marks = detail::program_marks;
    for (std::size_t i = 0; i < marks.count; ++i) {
        const detail::ProgramStretch& stretch = marks.at[i];
        out = copy_between(out, from, static_cast<std::size_t>(stretch.begin - from));
        for (const char* p = stretch.begin; p != stretch.end; ++p) {
            const ConvertedForm& f = detail::converted_forms[static_cast<unsigned char>(*p)];
            std::memcpy(out, &f, sizeof f);
            out += f.length;
        }
        from = stretch.end;
    }
    out = copy_between(out, from, static_cast<std::size_t>(held.data() + held.size() - from));
    marks.count = 0;
    return {converted_screen.get(), static_cast<std::size_t>(out - converted_screen.get())};
}

void write_screen_now() {
    std::string_view held(screen.bytes, screen_size());
    set_screen_size(0);
    if (detail::program_marks.count != 0) held = converted_held(held);
    bool ok = held.empty() || detail::write_all(STDOUT_FILENO, held);
    if (!ok) screen.failed = true;
    if (!ok && errno == EPIPE) end_run(kExitOutputFailed);
}

void append_screen_byte(char byte) {
    if (messages_go_first()) flush_errors();
    std::size_t size = screen_size();
    screen.bytes[size] = byte;
    set_screen_size(size + 1);
    if (size + 1 == kFlushSize) write_screen_now();
}


bool find_on_path(const std::string& command) {
    if (command.find('/') != std::string::npos) return ::access(command.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir.assign(1, '.');
        std::string candidate = dir + "/" + command;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> split_blanks(std::string_view text) { return detail::split_words(text, " \t"); }

// The printer destination: a path, or a command after '|'.
struct PrinterDestination {
    bool is_command = false;
    std::string path;
    std::vector<std::string> command;
};

PrinterDestination printer_destination() {
    PrinterDestination d;
    std::string value;
    if (!get_environment("TARVELON_PRINTER", value)) {
        d.is_command = true;
        d.command = {"lp"};
        return d;
    }
    std::size_t first = value.find_first_not_of(" \t");
    if (first != std::string::npos && value[first] == '|') {
        d.is_command = true;
        d.command = split_blanks(value.substr(first + 1));
    } else {
        d.path = value;
    }
    return d;
}

bool spawn_printer_command(OutputStream& out, const std::vector<std::string>& command) {
    if (command.empty()) {
        out.error = ENOENT;
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        out.error = errno;
        return false;
    }
    // Both ends above the standard streams (one of which may be closed), and
    // closed in the command but for its standard input.
    for (int& fd : fds) {
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    if (fds[0] < 0 || fds[1] < 0) {
        out.error = errno;
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        out.error = rc;
        return false;
    }
    detail::note_child(pid);
    // Writes never block: while the command does not read, the keyboard is
    // watched for ESC.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    out.pipe = fds[1];
    out.pid = pid;
    return true;
}

// Waits until the pipe takes bytes again, or ESC is pressed.
void wait_for_pipe(int fd) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {STDIN_FILENO, POLLIN, 0}};
    int n = detail::terminal.stdin_tty ? 2 : 1;
    while (::poll(p, static_cast<nfds_t>(n), 100) < 0 && errno == EINTR) {
    }
    if (n == 2 && (p[1].revents & POLLIN) != 0 && key_waiting()) {
        if (read_key_byte() == kKeyEsc) end_run(kExitUserAbort);
    }
}

// How the command ended; ESC while it is still at work ends it.
void wait_for_command(OutputStream& out) {
    if (out.pid <= 0) return;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(out.pid, &status, detail::terminal.stdin_tty ? WNOHANG : 0);
        if (done == out.pid) break;
        if (done < 0 && errno != EINTR) {
            status = 0;
            break;
        }
        if (done == 0) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            while (::poll(&p, 1, 100) < 0 && errno == EINTR) {
            }
            if ((p.revents & POLLIN) != 0 && key_waiting() && read_key_byte() == kKeyEsc) {
                end_run(kExitUserAbort);
            }
        }
    }
    detail::forget_child(out.pid);
    out.pid = -1;
    out.exit_status = status;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.failed = true;
}

void stop_command(OutputStream& out) {
    if (out.pipe >= 0) ::close(out.pipe);
    out.pipe = -1;
    out.waiting.clear();
    wait_for_command(out);
}

// A command that stops reading ends the run at once: what it would not take
// is lost. How it ended says why.
[[noreturn]] void printer_stopped_reading(OutputStream& out) {
    out.failed = true;
    out.error = EPIPE;
    stop_command(out);
    write_error("\n" + printer_failure(out) + "\n");
    end_run(kExitOutputFailed);
}

// Hands the waiting bytes to the command, as far as it takes them.
void drain_pipe(OutputStream& out) {
    std::size_t done = 0;
    while (done < out.waiting.size()) {
        ssize_t n = ::write(out.pipe, out.waiting.data() + done, out.waiting.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            wait_for_pipe(out.pipe);
        } else if (n < 0 && errno == EPIPE) {
            printer_stopped_reading(out);
        } else if (n < 0 && errno != EINTR) {
            out.failed = true;
            if (out.error == 0) out.error = errno;
            break;
        }
    }
    out.waiting.clear();
}

void to_pipe(OutputStream& out, std::string_view bytes) {
    out.waiting.append(bytes);
    if (out.waiting.size() >= kFlushSize) drain_pipe(out);
}

void to_printer_file(OutputStream& out, std::string_view bytes) {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) {
        if (!out.failed) out.error = errno;
        out.failed = true;
        // A device that is a pipe at heart whose reader has gone.
        if (errno == EPIPE) {
            write_error("\n" + printer_failure(out) + "\n");
            end_run(kExitOutputFailed);
        }
    }
}

void to_printer(OutputStream& out, std::string_view bytes) {
    if (out.command) {
        to_pipe(out, bytes);
    } else {
        to_printer_file(out, bytes);
    }
}

}  // namespace

namespace detail {

ScreenRoom screen_room{screen.bytes, screen.bytes + kFlushSize - 1};

}  // namespace detail

void write_screen_byte_slowly(unsigned char byte) { append_screen_byte(static_cast<char>(byte)); }

namespace detail {

ProgramMarks program_marks;

void grow_program_marks() {
    static std::vector<ProgramStretch> stretches;
    stretches.resize(stretches.empty() ? 4096 : 2 * stretches.size());
    program_marks.at = stretches.data();
    program_marks.room = stretches.size();
}

}  // namespace detail

namespace {

void note_write_failure(OutputStream& out) {
    if (!out.failed) out.error = errno;
    out.failed = true;
}

[[gnu::noinline]] void write_stream_byte_slowly(OutputStream& out, unsigned char byte) {
    if (out.kind == StreamKind::Screen) {
        append_screen_byte(static_cast<char>(byte));
    } else if (out.kind == StreamKind::File) {
        if (putc_unlocked(byte, out.file) == EOF) note_write_failure(out);
    } else {
        char c = static_cast<char>(byte);
        write_stream(out, std::string_view(&c, 1));
    }
}

}  // namespace

void write_stream_byte(OutputStream& out, unsigned char byte) {
    // The common cases, a byte for the screen with room in the buffer and no
    // message waiting, or a byte for a file, stay a handful of instructions.
    if (out.kind == StreamKind::Screen) {
        write_screen_byte(byte);
        return;
    }
    if (out.kind == StreamKind::File) {
        if (putc_unlocked(byte, out.file) == EOF) note_write_failure(out);
        return;
    }
    write_stream_byte_slowly(out, byte);
}

void write_screen(std::string_view bytes) {
    if (messages_go_first()) flush_errors();
    while (!bytes.empty()) {
        std::size_t size = screen_size();
        std::size_t n = std::min(bytes.size(), kFlushSize - size);
        std::memcpy(screen.bytes + size, bytes.data(), n);
        set_screen_size(size + n);
        bytes.remove_prefix(n);
        if (size + n == kFlushSize) write_screen_now();
    }
}

bool screen_is_terminal() { return detail::terminal.stdout_tty; }

bool error_is_terminal() { return detail::terminal.stderr_tty; }

OutputStream open_screen_stream() {
    OutputStream s;
    s.kind = StreamKind::Screen;
    return s;
}

bool open_printer_stream(OutputStream& out) {
    PrinterDestination d = printer_destination();
    out = OutputStream{};
    out.kind = StreamKind::Printer;
    out.command = d.is_command;
    if (d.is_command) {
        out.path = d.command.empty() ? std::string() : d.command[0];
        out.opened = spawn_printer_command(out, d.command);
    } else {
        out.path = d.path;
        int fd = ::open(d.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) out.file = ::fdopen(fd, "ab");
        if (out.file == nullptr) {
            out.error = errno;
            if (fd >= 0) ::close(fd);
        }
        out.opened = out.file != nullptr;
    }
    if (!out.opened) {
        out.failed = true;
        out.kind = StreamKind::None;
    }
    return out.opened;
}

bool is_printer_command(const OutputStream& out) { return out.command; }

std::string reason_text(int error) { return error == 0 ? "an unknown error" : std::strerror(error); }

std::string printer_failure(const OutputStream& out) {
    const std::string name = "\"" + out.path + "\"";
    if (!out.command) {
        if (!out.opened) return "I couldn't open the printer " + name + ": " + reason_text(out.error) + ".";
        return "I couldn't write to the printer " + name + ": " + reason_text(out.error) + ".";
    }
    if (!out.opened) return "I couldn't start the printer command " + name + ": " + reason_text(out.error) + ".";
    int status = out.exit_status;
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return "The printer command " + name + " failed: it ended with exit code " +
               std::to_string(WEXITSTATUS(status)) + ".";
    }
    if (status >= 0 && WIFSIGNALED(status)) {
        return "The printer command " + name + " failed: it was ended by signal " + std::to_string(WTERMSIG(status)) +
               ".";
    }
    if (out.error == EPIPE) return "The printer command " + name + " stopped reading before the end of the printout.";
    return "I couldn't write to the printer command " + name + ": " + reason_text(out.error) + ".";
}

void write_stream(OutputStream& out, std::string_view bytes, bool raw) {
    switch (out.kind) {
        case StreamKind::Screen:
            write_screen(bytes);
            return;
        case StreamKind::File:
            if (std::fwrite(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) note_write_failure(out);
            return;
        case StreamKind::Printer: {
            if (raw) {
                to_printer(out, bytes);
                return;
            }
            // The DOS printer device turned each line feed into CR LF.
            std::size_t start = 0;
            for (std::size_t i = 0; i <= bytes.size(); ++i) {
                if (i == bytes.size() || bytes[i] == '\n') {
                    to_printer(out, bytes.substr(start, i - start));
                    if (i < bytes.size()) to_printer(out, "\r\n");
                    start = i + 1;
                }
            }
            return;
        }
        case StreamKind::None:
            return;
    }
}

bool close_stream(OutputStream& out) {
    bool ok = !out.failed;
    if (out.kind == StreamKind::Screen) {
        flush_all();
        if (screen.failed) ok = false;
    } else if (out.kind == StreamKind::Printer && out.command) {
        drain_pipe(out);
        stop_command(out);
        if (out.failed) ok = false;
    } else if (out.kind == StreamKind::File && !out.temporary.empty()) {
        // A private file that was never published is not wanted.
        discard_file(out);
    } else if (out.file != nullptr) {
        if (std::fclose(out.file) != 0) {
            if (ok) out.error = errno;
            ok = false;
            out.failed = true;
        }
    }
    out.file = nullptr;
    out.kind = StreamKind::None;
    return ok;
}

// Ends the command: asked first, then given a second, then no choice.
void end_command(OutputStream& out) {
    if (out.pipe >= 0) ::close(out.pipe);
    out.pipe = -1;
    out.waiting.clear();
    if (out.pid <= 0) return;
    ::kill(out.pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(out.pid, nullptr, WNOHANG) == 0; ++i) ::poll(nullptr, 0, 10);
    if (::waitpid(out.pid, nullptr, WNOHANG) == 0) {
        ::kill(out.pid, SIGKILL);
        ::waitpid(out.pid, nullptr, 0);
    }
    detail::forget_child(out.pid);
    out.pid = -1;
}

void abandon_stream(OutputStream& out, bool user_abort) {
    if (out.kind == StreamKind::Printer && out.command) {
        if (user_abort) {
            end_command(out);
        } else {
            try {
                stop_command(out);
            } catch (const ExitRequest&) {
                // ESC while an abandoned command finishes: it is ended now.
                end_command(out);
            }
        }
    } else if (out.kind == StreamKind::File && !out.temporary.empty()) {
        discard_file(out);
    } else if (out.file != nullptr) {
        std::fclose(out.file);
    }
    out.file = nullptr;
    out.kind = StreamKind::None;
}

namespace {

void append_error(std::string_view text, bool program_text) {
    if (!detail::terminal.streams_apart) {
        // Messages and screen output share a file or the terminal: keep
        // their order.
        if (screen_size() > 0) write_screen_now();
    }
    if (program_text && detail::terminal.utf8) {
        detail::append_converted(errors, text);
    } else {
        errors.append(text);
    }
    if (!detail::terminal.streams_apart) {
        update_screen_room();
        if (errors.size() >= kFlushSize) flush_all();
        return;
    }
    // Apart from the screen, messages go out at once on a terminal; to a file
    // or a pipe they go out a buffer at a time, as the screen's bytes do.
    if (detail::terminal.stderr_tty || errors.size() >= kFlushSize) flush_errors();
}

}  // namespace

void write_error(std::string_view text) { append_error(text, true); }

void write_error_name(std::string_view bytes) { append_error(bytes, false); }

void write_error_hint(std::string_view text) {
    if (detail::terminal.stderr_tty) append_error(text, true);
}

void flush_all() {
    write_screen_now();
    flush_errors();
}

int printer_status(int port) {
    if (port != 0) return 0x08;
    PrinterDestination d = printer_destination();
    if (d.is_command) return !d.command.empty() && find_on_path(d.command[0]) ? 0x50 : 0x08;
    int fd = ::open(d.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return 0x08;
    ::close(fd);
    return 0x50;
}

}  // namespace tarvelon::platform
