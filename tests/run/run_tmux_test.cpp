// ESC from a real terminal: at a page pause and in the middle of a printout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace tarvelon::test {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Each run has a tmux server of its own, on a socket in the run's folder, so
// that runs side by side neither share nor end one another's server, the
// user's sessions are not touched and the socket goes with the folder.
struct TmuxRun {
    std::string dir;
    std::string tmux;   // the tmux command on the run's own server
};

TmuxRun start_in_tmux(const std::string& args, const std::string& source) {
    char tmpl[] = "/tmp/tarvelon-tmux-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    TmuxRun run{dir, "tmux -S " + dir + "/socket"};
    std::ofstream(run.dir + "/a.c") << source;
    std::string command = run.tmux + " -f /dev/null new-session -d -s run -x 80 -y 25 \"cd " + run.dir +
                          " && '" TARVELON_BIN "' " + args + " a.c; echo \\$? > status; sleep 5\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return run;
}

// The program's exit code, or -1 when it has not ended within the time.
int wait_for_status(const TmuxRun& run) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(run.dir + "/status");
        int code;
        if (in >> code) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

void finish(const TmuxRun& run) {
    std::system((run.tmux + " kill-server 2>/dev/null").c_str());
    std::system(("rm -rf " + run.dir).c_str());
}

TEST(Terminal, EscAtThePagePauseEndsWithCode3) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string source;
    for (int i = 0; i < 50; ++i) source += "x\n";
    TmuxRun run = start_in_tmux("/S /NORMAL /PAUSE10", source);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::system((run.tmux + " send-keys -t run Escape").c_str());
    EXPECT_EQ(wait_for_status(run), 3);
    finish(run);
}

TEST(Terminal, EscDuringAPrintoutEndsWithCode3) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string source;
    // Pieces appended in place: the sanitizer build takes seconds over a
    // temporary string for each of the lines.
    char number[16];
    for (int i = 0; i < 2500000; ++i) {
        char* end = std::to_chars(number, number + sizeof number, i).ptr;
        source.append("int variable_number_").append(number, end).append(";\n");
    }
    TmuxRun run = start_in_tmux("/S /NORMAL", source);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::system((run.tmux + " send-keys -t run Escape").c_str());
    EXPECT_EQ(wait_for_status(run), 3);
    finish(run);
}

TEST(Terminal, APdfIsNeverWrittenOntoTheTerminal) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxRun run = start_in_tmux("--pdf /S /PRINT", "int x;\n");
    EXPECT_EQ(wait_for_status(run), 1);
    FILE* pane = ::popen((run.tmux + " capture-pane -p -t run").c_str(), "r");
    std::string screen;
    char buffer[256];
    while (pane != nullptr && std::fgets(buffer, sizeof buffer, pane) != nullptr) screen += buffer;
    if (pane != nullptr) ::pclose(pane);
    EXPECT_NE(screen.find("A document is not written to a terminal"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("%PDF"), std::string::npos) << screen;
    finish(run);
}

}  // namespace
}  // namespace tarvelon::test
