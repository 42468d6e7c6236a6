// tests/support/process.h: a run of the program that the test holds while
// it goes on (to answer it late, to run two at once, to send it a signal),
// and a scratch directory whose files can be links, pipes or owned by
// someone else.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelon::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes, unsigned mode = 0644) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;   // the name itself (a dangling link counts)
    // Every name in the directory and below it, hidden ones too, sorted;
    // directories end in '/'.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

struct HeldRun {
    pid_t pid = -1;
    int input = -1;           // the write end of its standard input
    std::string out_path;
    std::string err_path;
    bool finished = false;
    std::string out;          // once finished: what it wrote
    std::string err;
};

// Starts the program in `dir` with its standard input a pipe that the test
// writes to. The environment is that of run_tarvelon. `program` runs another
// copy of the program (one beside its own KAV.BAT).
HeldRun start_tarvelon(const std::string& dir, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {},
                       const std::string& program = "");
// Starts any command the same way: argv[0] is the program's path. Without
// keep_output its standard output goes nowhere.
HeldRun start_command(const std::string& dir, const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {}, bool keep_output = true);
// The program run under `ulimit -v` (kilobytes), through bash; its standard
// output goes nowhere.
HeldRun start_tarvelon_limited(const std::string& dir, long kilobytes, const std::vector<std::string>& args);
void send_input(HeldRun& run, const std::string& text);
void close_input(HeldRun& run);
std::string error_text(const HeldRun& run);
// Waits for the run's end: its exit code, 128 + the signal that ended it.
// What it wrote stays in the record.
int finish(HeldRun& run);

// Polls until the condition holds, for at most `ms` milliseconds.
bool wait_until(const std::function<bool()>& condition, int ms = 5000);

// Whether a process of that number still runs (a zombie counts as gone).
bool process_alive(pid_t pid);

}  // namespace tarvelon::test
