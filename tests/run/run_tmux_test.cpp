// ESC from a real terminal: at a page pause and in the middle of a printout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace tarvelon::test {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

struct TmuxRun {
    std::string dir;
    std::string session;
};

TmuxRun start_in_tmux(const std::string& args, const std::string& source) {
    char tmpl[] = "/tmp/tarvelon-tmux-XXXXXX";
    TmuxRun run{::mkdtemp(tmpl), "tarvelon-test-" + std::to_string(::getpid())};
    std::ofstream(run.dir + "/a.c") << source;
    std::string command = "tmux new-session -d -s " + run.session + " -x 80 -y 25 \"cd " + run.dir +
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
    std::system(("tmux kill-session -t " + run.session + " 2>/dev/null").c_str());
    std::system(("rm -rf " + run.dir).c_str());
}

TEST(Terminal, EscAtThePagePauseEndsWithCode3) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string source;
    for (int i = 0; i < 50; ++i) source += "x\n";
    TmuxRun run = start_in_tmux("/S /NORMAL /PAUSE10", source);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::system(("tmux send-keys -t " + run.session + " Escape").c_str());
    EXPECT_EQ(wait_for_status(run), 3);
    finish(run);
}

TEST(Terminal, EscDuringAPrintoutEndsWithCode3) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string source;
    for (int i = 0; i < 2500000; ++i) source += "int variable_number_" + std::to_string(i) + ";\n";
    TmuxRun run = start_in_tmux("/S /NORMAL", source);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::system(("tmux send-keys -t " + run.session + " Escape").c_str());
    EXPECT_EQ(wait_for_status(run), 3);
    finish(run);
}

TEST(Terminal, APdfIsNeverWrittenOntoTheTerminal) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxRun run = start_in_tmux("--pdf /S /PRINT", "int x;\n");
    EXPECT_EQ(wait_for_status(run), 1);
    FILE* pane = ::popen(("tmux capture-pane -p -t " + run.session).c_str(), "r");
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
