/*
 * Runs the program under test once in a fresh temporary directory and gathers what it left: exit
 * code, output, error text and the regular files. run_tarvelon lays out the inputs, forks, points
 * the child's standard streams at dot files in that directory (or standard error at a
 * pseudo-terminal), waits, reads the results back and only then deletes the tree. The reading has
 * to come before the deletion, as the captured streams lie in the same directory. The file helpers
 * serve tests directly as well as the run.
 */
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvelon::test {

std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_whole_file(const std::string& path, const std::string& bytes) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        std::string dir = path.substr(0, slash);
        std::string part;
        // The loop goes one step past the end so that the last folder is made too: for "a/b" it
        // makes "a" at the slash and "a/b" at i == 3. An absolute path has an empty part at its
        // first slash, which is skipped. For a folder that exists already mkdir just fails and
        // changes nothing.
        for (std::size_t i = 0; i <= dir.size(); ++i) {
            if (i == dir.size() || dir[i] == '/') {
                if (!part.empty()) ::mkdir(part.c_str(), 0755);
            }
            if (i < dir.size()) part += dir[i];
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string command_output(const std::string& command) {
    std::string out;
    // The shell runs the command. Its standard error is not captured and its exit status is
    // dropped, so a failing command gives whatever it printed before.
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

namespace {

// Keys are paths relative to root, such as "bin/KAV.BAT". Because lstat does not follow links, a
// link is neither read nor entered, so a link back to a parent cannot cause a loop. Pipes and
// empty folders leave no entry.
void collect_files(const std::string& root, const std::string& rel,
                   std::map<std::string, std::string>& files) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        std::string full = root + "/" + r;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            collect_files(root, r, files);
        } else if (S_ISREG(st.st_mode)) {
            files[r] = read_whole_file(full);
        }
    }
    ::closedir(d);
}

// Works depth first, since rmdir takes only an empty folder. A link to a folder is unlinked, not
// entered, so nothing outside the tree is deleted.
void remove_tree(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (d != nullptr) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = path + "/" + name;
            struct stat st;
            // A folder whose permissions a test took away gets them back first; without them its
            // entries could not be listed or removed.
            if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                ::chmod(full.c_str(), 0755);
                remove_tree(full);
            } else {
                ::unlink(full.c_str());
            }
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

// A pseudo-terminal for standard error: the program sees a terminal there,
// and the test reads the bytes from its other side as they were written.
struct ErrorTerminal {
    // Stays -1 when no terminal was asked for; the child closes it only when it is set.
    int master = -1;
    std::string slave_name;
    bool open() {
        // The slave side can be opened only after grantpt and unlockpt. The master is then made
        // non-blocking, so that a read with nothing waiting returns at once.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        slave_name = ::ptsname(master);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }
    // The slave side, raw, so that no byte is changed on the way.
    int open_slave() const {
        int fd = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return fd;
        // A terminal's usual output processing would turn "\n" into "\r\n"; raw mode switches that
        // off.
        struct termios t;
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
        return fd;
    }
    // Reads what is waiting within the time; the count of bytes read, 0
    // when none came, -1 once the other side is closed.
    int drain(std::string& into, int wait_ms) const {
        struct pollfd p {master, POLLIN, 0};
        // A timeout and a failed poll both count as nothing read.
        if (::poll(&p, 1, wait_ms) <= 0) return 0;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
        // EAGAIN means only that nothing has come yet. On Linux a read of the master fails with
        // EIO once no slave side is open, and that gives -1.
        if (n < 0 && errno == EAGAIN) return 0;
        return n > 0 ? static_cast<int>(n) : -1;
    }
};

// Every test starts under the C locale: the bytes the tests expect are the
// code page 437 ones. A test that wants another says so for its run.
const bool kInCLocale = [] {
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("TARVELON_CHARSET");
    return true;
}();

}  // namespace

// Throws when the directory or the terminal cannot be made. Failures in the child show only as
// exit codes: 125 when it could not enter the directory, 126 when the program could not be
// started.
RunResult run_tarvelon(const RunSpec& spec) {
    char dir_template[] = "/tmp/tarvelon-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
    if (::mkdtemp(dir_template) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string dir = dir_template;
    for (const auto& [name, bytes] : spec.files) write_whole_file(dir + "/" + name, bytes);
    for (const std::string& name : spec.executables) ::chmod((dir + "/" + name).c_str(), 0755);
    std::string program = TARVELON_BIN;
    if (spec.own_copy) {
        ::mkdir((dir + "/bin").c_str(), 0755);
        std::string copy = dir + "/bin/tarvelon";
        write_whole_file(copy, read_whole_file(program));
        ::chmod(copy.c_str(), 0755);
        // The PDF renderer goes with it, as it is installed beside it.
        std::string renderer = program.substr(0, program.find_last_of('/') + 1) + "tarvelon-pdf";
        if (::access(renderer.c_str(), X_OK) == 0) {
            write_whole_file(dir + "/bin/tarvelon-pdf", read_whole_file(renderer));
            ::chmod((dir + "/bin/tarvelon-pdf").c_str(), 0755);
        }
        program = copy;
    }
    // These three names belong to the harness: a file that a test gives or expects under one of
    // them does not appear in the result.
    std::string in_path = dir + "/.stdin", out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    write_whole_file(in_path, spec.stdin_text);

    ErrorTerminal terminal;
    if (spec.error_terminal && !terminal.open()) throw std::runtime_error("no pseudo-terminal");
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(125);
        ::unsetenv("EXCLIST");
        ::unsetenv("OPRLIST");
        // The bytes the tests expect are code page 437 ones: the C locale,
        // unless a test asks for another.
        ::unsetenv("TARVELON_CHARSET");
        ::setenv("LC_ALL", "C", 1);
        ::setenv("TARVELON_PRINTER", "printer.out", 1);
        // The order decides who wins: the spec's values replace the defaults set above, and a name
        // that is also in unset_env ends up unset.
        for (const auto& [k, v] : spec.env) ::setenv(k.c_str(), v.c_str(), 1);
        for (const std::string& k : spec.unset_env) ::unsetenv(k.c_str());
        int in = ::open(in_path.c_str(), O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The slave is opened in the child alone. If the parent held it too, drain could not see
        // the program close it.
        int err = spec.error_terminal ? terminal.open_slave()
                                      : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (terminal.master >= 0) ::close(terminal.master);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The pointers borrow from program and spec.args, which live until execv has replaced the
        // process. execv needs the closing null pointer.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(126);
    }
    int status = 0;
    std::string terminal_bytes;
    if (spec.error_terminal) {
        // The terminal is read while the program runs, so that it never
        // waits for room to write.
        while (::waitpid(pid, &status, WNOHANG) == 0) terminal.drain(terminal_bytes, 20);
        // The program's last bytes may still be in the terminal after it has ended, so reading
        // goes on until 50 ms bring nothing or the other side is closed.
        while (terminal.drain(terminal_bytes, 50) > 0) {
        }
        ::close(terminal.master);
    } else {
        ::waitpid(pid, &status, 0);
    }
    RunResult r;
    // A program killed by signal 11 gives 139.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_whole_file(out_path);
    r.err = spec.error_terminal ? terminal_bytes : read_whole_file(err_path);
    collect_files(dir, "", r.files);
    r.files.erase(".stdin");
    r.files.erase(".stdout");
    r.files.erase(".stderr");
    // Only the copied binaries are struck out; other files in bin, such as bin/KAV.BAT, stay in
    // the result.
    if (spec.own_copy) {
        r.files.erase("bin/tarvelon");
        r.files.erase("bin/tarvelon-pdf");
    }
    remove_tree(dir);
    return r;
}

// The file name goes after the given arguments: {"/S"} runs as "/S prog.c".
RunResult run_on_source(const std::vector<std::string>& args, const std::string& source) {
    RunSpec spec;
    spec.args = args;
    spec.args.push_back("prog.c");
    spec.files["prog.c"] = source;
    return run_tarvelon(spec);
}

std::string read_test_file(const std::string& relative) {
    return read_whole_file(std::string(TARVELON_TEST_DIR) + "/" + relative);
}

std::string visible(const std::string& bytes) {
    std::string out;
    // Bytes are taken as unsigned: 0xC4 then prints as \xC4, while a negative char would widen to
    // \xFFFFFFC4 and be cut off by buf.
    for (unsigned char c : bytes) {
        if (c == '\n') {
            // The escape is followed by a real line end, so the message keeps the text's lines.
            out += "\\n\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace tarvelon::test
