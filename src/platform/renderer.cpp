// The PDF renderer runs as a process of its own: the printing program
// starts it, writes the printout to it through a pipe, and waits for it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

namespace tarvelon::platform {

namespace {

constexpr const char* kRendererName = "tarvelon-pdf";

bool is_program(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Beside the executable in a build tree, in libexec when installed.
std::string find_renderer() {
    std::string dir = executable_dir();
    for (const std::string& candidate : {dir + "/" + kRendererName, dir + "/../libexec/tarvelon/" + kRendererName}) {
        if (!dir.empty() && is_program(candidate)) return candidate;
    }
    return "";
}

// The renderer's standard output buffered: the document's pieces are many
// and small.
struct StandardOutput {
    std::string held;
    bool failed = false;
};

StandardOutput standard_output;

bool flush_standard_output() {
    if (!standard_output.held.empty() && !detail::write_all(STDOUT_FILENO, standard_output.held)) {
        standard_output.failed = true;
    }
    standard_output.held.clear();
    return !standard_output.failed;
}

}  // namespace

bool start_renderer(OutputStream& destination, RendererProcess& renderer) {
    renderer.program = find_renderer();
    if (renderer.program.empty()) {
        write_error(std::string("\nI couldn't find the PDF renderer \"") + kRendererName + "\" beside the program.\n");
        return false;
    }
    int output = STDOUT_FILENO;
    if (destination.kind == StreamKind::Screen) {
        flush_all();
    } else if (destination.kind == StreamKind::Printer && destination.command && destination.pipe >= 0) {
        output = destination.pipe;
    } else if (destination.file != nullptr) {
        std::fflush(destination.file);
        output = ::fileno(destination.file);
    } else {
        return false;
    }
    // The renderer writes as a program writes to its standard output,
    // waiting when the reader is slow (a printer command's pipe is kept from
    // blocking for the printing program's own writes).
    renderer.output = output;
    renderer.output_flags = ::fcntl(output, F_GETFL);
    if (renderer.output_flags >= 0 && (renderer.output_flags & O_NONBLOCK) != 0) {
        ::fcntl(output, F_SETFL, renderer.output_flags & ~O_NONBLOCK);
    }
    // Messages written so far go out before the renderer's own.
    flush_all();
    int fds[2];
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (output != STDOUT_FILENO) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* args[] = {const_cast<char*>(renderer.program.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, renderer.program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        write_error("\nI couldn't start the PDF renderer \"" + renderer.program + "\".\n");
        return false;
    }
    detail::note_child(pid);
    renderer.pid = pid;
    renderer.input = fds[1];
    return true;
}

namespace {

void restore_output(RendererProcess& renderer) {
    if (renderer.output >= 0 && renderer.output_flags >= 0) ::fcntl(renderer.output, F_SETFL, renderer.output_flags);
    renderer.output = -1;
    renderer.output_flags = -1;
}

}  // namespace

bool write_renderer(RendererProcess& renderer, std::string_view bytes) {
    return renderer.input >= 0 && detail::write_all(renderer.input, bytes);
}

bool finish_renderer(RendererProcess& renderer) {
    if (renderer.pid < 0) return true;
    if (renderer.input >= 0) ::close(renderer.input);
    renderer.input = -1;
    int status = 0;
    while (::waitpid(renderer.pid, &status, 0) < 0 && errno == EINTR) {
    }
    detail::forget_child(renderer.pid);
    renderer.pid = -1;
    restore_output(renderer);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void abandon_renderer(RendererProcess& renderer) {
    if (renderer.pid < 0) return;
    ::kill(renderer.pid, SIGTERM);
    finish_renderer(renderer);
}

bool read_standard_input(std::string& piece) {
    piece.resize(1 << 16);
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, piece.data(), piece.size())) < 0 && errno == EINTR) {
    }
    piece.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return n > 0;
}

bool write_standard_output(std::string_view bytes) {
    standard_output.held.append(bytes);
    if (standard_output.held.size() >= (1 << 16)) return flush_standard_output();
    return !standard_output.failed;
}

bool finish_standard_output() { return flush_standard_output(); }

}  // namespace tarvelon::platform
