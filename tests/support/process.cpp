/*
 * Starts commands that go on running while the test does other things, and provides the scratch
 * directories they can run in. start_command does the fork and exec; the two start_tarvelon
 * functions only build its argument list. The HeldRun it returns takes input through send_input
 * and ends with finish, which closes the input, reaps the child, loads its output into the record
 * and deletes the capture files.
 */
#include "process.h"

#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tarvelon::test {

namespace {

// A folder is named with a closing slash and then entered. Links are not followed, so a link to a
// folder is listed as a plain name.
void list(const std::string& root, const std::string& rel, std::vector<std::string>& names) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (::lstat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            names.push_back(r + "/");
            list(root, r, names);
        } else {
            names.push_back(r);
        }
    }
    ::closedir(d);
}

}  // namespace

ScratchDir::ScratchDir() {
    char tmpl[] = "/tmp/tarvelon-scratch-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

// The path fits inside the single quotes because it is the fixed template with only its X's
// replaced.
ScratchDir::~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }

void ScratchDir::write(const std::string& name, const std::string& bytes, unsigned mode) const {
    std::string p = at(name);
    {
        // The inner block closes the stream before the mode is set. chmod applies the mode as
        // given, whereas a mode passed at creation would lose the umask's bits.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(p.c_str(), mode);
}

std::string ScratchDir::read(const std::string& name) const { return read_whole_file(at(name)); }

bool ScratchDir::exists(const std::string& name) const {
    struct stat st;
    return ::lstat(at(name).c_str(), &st) == 0;
}

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> names;
    list(path_, "", names);
    std::sort(names.begin(), names.end());
    return names;
}

HeldRun start_command(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env, bool keep_output) {
    static int serial = 0;
    HeldRun run;
    // The process number keeps test processes running side by side apart, and the serial does so
    // for the runs within one.
    std::string stem = "/tmp/tarvelon-held-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    run.out_path = keep_output ? stem + ".out" : "/dev/null";
    run.err_path = stem + ".err";
    // After the fork both processes hold both ends. The child must close its write end, or it
    // would never see the end of its own input; the parent closes the read end, which it does not
    // use.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    run.pid = ::fork();
    if (run.pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(125);
        ::unsetenv("EXCLIST");
        ::unsetenv("OPRLIST");
        ::setenv("TARVELON_PRINTER", "printer.out", 1);
        // LC_ALL is not set here: the child inherits the C locale that harness.cpp sets as the
        // test process starts. The caller's values come last and so override the defaults.
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        int out = ::open(run.out_path.c_str(), O_WRONLY | O_CREAT | (keep_output ? O_TRUNC : 0), 0644);
        int err = ::open(run.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fds[0], 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(args[0].c_str(), argv.data());
        _exit(126);
    }
    ::close(fds[0]);
    run.input = fds[1];
    return run;
}

HeldRun start_tarvelon(const std::string& dir, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env, const std::string& program) {
    std::vector<std::string> argv{program.empty() ? std::string(TARVELON_BIN) : program};
    argv.insert(argv.end(), args.begin(), args.end());
    return start_command(dir, argv, env);
}

HeldRun start_tarvelon_limited(const std::string& dir, long kilobytes, const std::vector<std::string>& args) {
    // bash takes the program's path as $0 and the arguments as "$@", which keeps those with spaces
    // whole. exec puts the program in bash's place, so run.pid is the program itself and signals
    // reach it.
    std::vector<std::string> argv{"/bin/bash", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
                                  TARVELON_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return start_command(dir, argv, {}, false);
}

void send_input(HeldRun& run, const std::string& text) {
    if (run.input < 0) return;
    std::size_t done = 0;
    // A write may take only part of the text, so the loop goes on from where it stopped. It blocks
    // while the pipe is full, and a failed write drops the rest.
    while (done < text.size()) {
        ssize_t n = ::write(run.input, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void close_input(HeldRun& run) {
    if (run.input >= 0) ::close(run.input);
    // The -1 makes a second close harmless and turns a later send_input into a no-op.
    run.input = -1;
}

// finish deletes the file, so from then on the text comes from the record.
std::string error_text(const HeldRun& run) { return run.finished ? run.err : read_whole_file(run.err_path); }

int finish(HeldRun& run) {
    // Closing comes before waiting: a program still reading its input would otherwise never end.
    close_input(run);
    int status = 0;
    // Waits again when a signal interrupts the call. The child must not have been reaped before,
    // so finish is called once for a run.
    while (::waitpid(run.pid, &status, 0) < 0) {
    }
    run.finished = true;
    // /dev/null marks output that was not kept; it must be neither read nor unlinked.
    if (run.out_path != "/dev/null") {
        run.out = read_whole_file(run.out_path);
        ::unlink(run.out_path.c_str());
    }
    run.err = read_whole_file(run.err_path);
    ::unlink(run.err_path.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool wait_until(const std::function<bool()>& condition, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so it is tried at least once even when ms is 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool process_alive(pid_t pid) {
    // Signal 0 delivers nothing; it only asks whether the process can be signalled.
    if (::kill(pid, 0) != 0) return false;
    // A zombie is gone but for its entry: its state says so.
    std::string stat = read_whole_file("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself hold some, so the last ')' is the one
    // that counts. In "12 (sh) Z 1" it is at 6 and the state at 8. A stat text that is empty or
    // too short counts as alive.
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

}  // namespace tarvelon::test
