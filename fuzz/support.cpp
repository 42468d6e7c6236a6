/*
 * Gives the fuzzers one call per program run, made in their own process with files standing in for
 * the console. The first write or run makes the scratch folder and moves the process into it, so
 * relative names such as "in.c" and "stdout.txt" land there. run_program swaps descriptors 0 and 1
 * around the call and reads the caught output back once they are restored. A failed property ends
 * in abort.
 */
#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "run/driver.h"

extern "C" void __sanitizer_report_error_summary(const char* text);

namespace tarvelon::fuzz {

namespace {

std::string scratch_path;

void remove_scratch_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path, ignored);
}

std::string make_scratch_dir() {
    // mkdtemp fills in the X's in this very buffer and returns a pointer into it, so the path must
    // be copied out before the function ends.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelon-fuzz-XXXXXX").string();
    const char* dir = ::mkdtemp(pattern.data());
    if (dir == nullptr || ::chdir(dir) != 0) {
        std::perror("tarvelon fuzz: scratch folder");
        std::abort();
    }
    scratch_path = dir;
    // Runs on a normal exit only: abort skips atexit handlers, so after fail() the folder and its
    // last input remain.
    std::atexit(remove_scratch_dir);
    return scratch_path;
}

// Standard output and input are swapped for files around one run.
struct Redirect {
    int saved_out = -1;
    int saved_in = -1;
    Redirect() {
        // Text still buffered from before the run must go to the old output, not into the file.
        std::fflush(stdout);
        saved_out = ::dup(STDOUT_FILENO);
        saved_in = ::dup(STDIN_FILENO);
        int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(in, STDIN_FILENO);
        ::close(out);
        ::close(in);
    }
    ~Redirect() {
        // Pushes the run's last buffered text into stdout.txt before the descriptor is switched
        // back.
        std::fflush(stdout);
        ::dup2(saved_out, STDOUT_FILENO);
        ::dup2(saved_in, STDIN_FILENO);
        ::close(saved_out);
        ::close(saved_in);
    }
};

}  // namespace

const std::string& scratch_dir() {
    static const std::string dir = make_scratch_dir();
    return dir;
}

void write_file(const std::string& name, std::string_view bytes) {
    scratch_dir();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& name) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Run run_program(const std::vector<std::string>& args) {
    scratch_dir();
    std::vector<std::string> words{"tarvelon"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of `words`, which must not grow or change from here
    // until the run ends.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Run run;
    {
        Redirect redirect;
        run.code = run::run_program(static_cast<int>(words.size()), argv.data());
    }
    // Read only after the block above has closed: the destructor of Redirect does the final flush.
    run.out = read_file("stdout.txt");
    return run;
}

void fail(const std::string& what, std::string_view input) {
    // The fuzzer may have closed standard error for the program's own
    // messages; the sanitizer's report stream stays open.
    std::string text = "property failed: " + what + " (input of " + std::to_string(input.size()) +
                       " bytes)";
    __sanitizer_report_error_summary(text.c_str());
    std::fprintf(stderr, "\n%s\n", text.c_str());
    std::abort();
}

// Taking the earliest match each time leaves the most text for the rest, so no backtracking is
// needed. For "ab" in "xaxb", 'a' is found at 1, the search goes on from 2 and finds 'b' at 3.
// Empty needles give true.
bool is_subsequence(std::string_view needles, std::string_view hay) {
    std::size_t at = 0;
    for (char c : needles) {
        at = hay.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace tarvelon::fuzz
