/*
 * Finds Chromium on the PATH and runs it headless to get a page's DOM or a screenshot. Both go
 * through run_chromium, which starts a child process with a new profile, waits for it and removes
 * the profile. The results come back through files: the DOM is the browser's standard output,
 * caught in a file beside the page, and the screenshot is written by the browser itself.
 */
#include "browser.h"
#include "harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarvelon::test {

namespace {

std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    // The bound is inclusive so that start can step past the end after the last entry, which has
    // no colon behind it.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry, as in "/usr/bin::/bin", is passed over and not taken as the current
        // folder.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs Chromium headless with the extra arguments; its standard output goes
// to the file `out`.
int run_chromium(const std::string& chromium, std::vector<std::string> extra, const std::string& out) {
    char profile_template[] = "/tmp/tarvelon-chromium-XXXXXX";
    if (::mkdtemp(profile_template) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string profile = profile_template;
    std::vector<std::string> args = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    // The sandbox cannot start as root (CI); users of the program are not root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    // The caller's arguments go last, which leaves the page's URL at the end of the command.
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(fd, 1);
        ::dup2(null, 2);
        // execv wants an array of pointers closed by a null one. They point into the strings of
        // args, which must stay unchanged until the call.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(args[0].c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers the child copied from the test.
        _exit(126);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only after waitpid, when the browser's main process no longer uses the profile.
    std::string remove = "rm -rf '" + profile + "'";
    if (std::system(remove.c_str()) != 0) {
        // A profile left behind in /tmp does no harm to the test.
    }
    // A death by signal is given as shells do it: signal 9 becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string find_chromium(std::string& why) {
    for (const char* name : {"chromium", "chromium-browser"}) {
        std::string path = on_path(name);
        if (!path.empty()) return path;
    }
    why = "Chromium is not installed (.ci/run installs Debian's chromium)";
    return {};
}

std::string dump_dom(const std::string& chromium, const std::string& page) {
    std::string out = page + ".dom";
    run_chromium(chromium, {"--allow-file-access-from-files", "--virtual-time-budget=3000", "--dump-dom",
                            "file://" + page},
                 out);
    std::string dom = read_whole_file(out);
    ::unlink(out.c_str());
    return dom;
}

bool screenshot(const std::string& chromium, const std::string& page, const std::string& png, int width,
                int height, bool dark) {
    std::vector<std::string> extra = {"--hide-scrollbars", "--window-size=" + std::to_string(width) + "," +
                                                               std::to_string(height),
                                      "--screenshot=" + png};
    if (dark) extra.push_back("--force-dark-mode");
    extra.push_back("file://" + page);
    std::string out = png + ".log";
    run_chromium(chromium, extra, out);
    ::unlink(out.c_str());
    struct stat st {};
    // The browser's exit code is not looked at; a PNG that exists and is not empty decides.
    return ::stat(png.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace tarvelon::test
