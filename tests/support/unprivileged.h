// tests/support/unprivileged.h: runs a command as a user without privileges, for
// what root never meets (a file it may not read, a folder it may not write).
// When the tests run as root the command runs as nobody (uid and gid 65534);
// otherwise as the tester, who is unprivileged already.
#pragma once

#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarvelon::test {

constexpr uid_t kNobody = 65534;

inline uid_t unprivileged_uid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
inline gid_t unprivileged_gid() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

// In a child: gives up root for good. False when the system refuses.
inline bool drop_privileges() {
    if (::geteuid() != 0) return true;
    if (::setgroups(0, nullptr) != 0) return false;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return false;
    return ::geteuid() != 0 && ::setuid(0) != 0;
}

// Whether commands can run unprivileged here; the reason when not.
inline bool can_run_unprivileged(std::string& why_not) {
    pid_t pid = ::fork();
    if (pid == 0) _exit(drop_privileges() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why_not = "this process is root and cannot change to the user nobody (uid 65534)";
    return false;
}

struct UnprivilegedRun {
    std::vector<std::string> argv;                              // the command and its arguments
    std::string dir;                                            // the working directory
    std::vector<std::pair<std::string, std::string>> env;       // set for the command
    std::vector<std::string> unset;                             // removed for it
    std::string stdin_text;                                     // its standard input (a file)
};

struct UnprivilegedResult {
    int code = -1;
    std::string out;
    std::string err;
};

// A fresh folder that the unprivileged user owns.
inline std::string make_unprivileged_dir() {
    char tmpl[] = "/tmp/tarvelon-user-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    ::chmod(dir.c_str(), 0755);
    if (::chown(dir.c_str(), unprivileged_uid(), unprivileged_gid()) != 0) {
    }
    return dir;
}

inline void remove_unprivileged_dir(const std::string& dir) {
    std::system(("chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
}

// Exit code 126 means the user could not be changed.
inline UnprivilegedResult run_unprivileged(const UnprivilegedRun& run) {
    char tmpl[] = "/tmp/tarvelon-io-XXXXXX";
    std::string io = ::mkdtemp(tmpl);
    std::string in_path = io + "/in", out_path = io + "/out", err_path = io + "/err";
    write_whole_file(in_path, run.stdin_text);
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(in_path.c_str(), O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!drop_privileges()) _exit(126);
        if (::chdir(run.dir.c_str()) != 0) _exit(125);
        for (const std::string& name : run.unset) ::unsetenv(name.c_str());
        for (const auto& [k, v] : run.env) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    UnprivilegedResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_whole_file(out_path);
    r.err = read_whole_file(err_path);
    std::system(("rm -rf '" + io + "'").c_str());
    return r;
}

// A copy of the program in dir/bin, a folder its user cannot write.
inline std::string install_read_only_copy(const std::string& dir, const std::string& program) {
    std::string bin = dir + "/bin";
    ::mkdir(bin.c_str(), 0755);
    std::string copy = bin + "/tarvelon";
    write_whole_file(copy, read_whole_file(program));
    ::chmod(copy.c_str(), 0555);
    // Root keeps the folder; a tester who is not root takes the write bit
    // away from it, which binds its owner too.
    if (::chown(bin.c_str(), 0, 0) != 0) {
    }
    ::chmod(bin.c_str(), 0555);
    return copy;
}

}  // namespace tarvelon::test
