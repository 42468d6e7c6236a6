// ESC from a real terminal while a printer command does not read: the run
// ends with code 3 and the command with it.
#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tarvelon::test {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Polls every 100 ms, so 50 tenths is about five seconds. The closing line feed shows that the
// line was written whole.
bool wait_for_file(const std::string& path, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (read_whole_file(path).ends_with("\n")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(PrinterEscape, EndsTheRunAndTheCommand) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    for (bool long_text : {false, true}) {
        SCOPED_TRACE(long_text ? "while writing" : "while waiting for the command");
        char tmpl[] = "/tmp/tarvelon-tmux-XXXXXX";
        std::string dir = ::mkdtemp(tmpl);
        std::string session = "tarvelon-printer-" + std::to_string(::getpid()) + (long_text ? "-long" : "-short");
        {
            std::ofstream script(dir + "/hang.sh");
            // The shell writes its own process id, and exec lets sleep take over that same
            // process, so hang.pid names the command that hangs.
            script << "#!/bin/sh\necho $$ > hang.pid\nexec sleep 30\n";
        }
        ::chmod((dir + "/hang.sh").c_str(), 0755);
        {
            std::ofstream source(dir + "/a.c");
            // 20000 lines are more than a pipe usually holds, so the run blocks while writing; one
            // line fits, and the run gets as far as waiting for the command.
            for (int i = 0; i < (long_text ? 20000 : 1); ++i) source << "int a" << i << ";\n";
        }
        // The backslash keeps the outer shell from expanding $? inside the double quotes, so the
        // shell in tmux writes the exit code of the run itself.
        std::string command = "tmux new-session -d -s " + session + " -x 80 -y 25 \"cd " + dir +
                              " && TARVELON_PRINTER='|./hang.sh' '" TARVELON_BIN
                              "' /! /NORMAL a.c; echo \\$? > status; sleep 5\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(wait_for_file(dir + "/hang.pid", 50));
        pid_t hang = std::stoi(read_whole_file(dir + "/hang.pid"));
        // hang.pid tells that the command has started, not that the run has come to its wait,
        // hence the pause before the key.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::system(("tmux send-keys -t " + session + " Escape").c_str());
        EXPECT_TRUE(wait_for_file(dir + "/status", 50));
        EXPECT_EQ(read_whole_file(dir + "/status"), "3\n");
        // Signal 0 sends nothing and just asks whether the process exists; a nonzero result means
        // it is gone.
        EXPECT_NE(::kill(hang, 0), 0);
        std::system(("tmux kill-session -t " + session + " 2>/dev/null").c_str());
        std::system(("rm -rf " + dir).c_str());
    }
}

}  // namespace
}  // namespace tarvelon::test
