// The printouts in a real terminal, in a UTF-8 locale and in the C locale:
// what the terminal shows, and the bytes the program writes to it.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelon::test {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A shell in an 80x25 terminal of a tmux server of its own, in a folder of
// its own that holds a.c; every byte the shell's programs write to the
// terminal is kept in raw.log.
class Terminal {
public:
    explicit Terminal(const std::string& source) {
        char tmpl[] = "/tmp/tarvelon-charset-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        std::ofstream(dir_ + "/a.c", std::ios::binary) << source;
        tmux_ = "tmux -S " + dir_ + "/socket ";
        run(tmux_ + "-f /dev/null new-session -d -x 80 -y 25 'cd " + dir_ + " && PS1= sh'");
        run(tmux_ + "pipe-pane -t 0 -o 'cat > " + dir_ + "/raw.log'");
    }
    ~Terminal() {
        run(tmux_ + "kill-server");
        run("rm -rf " + dir_);
    }
    // Types a command and waits for it to end.
    bool command(const std::string& line) {
        std::remove((dir_ + "/status").c_str());
        std::string typed = line + "; echo $? > status";
        run(tmux_ + "send-keys -t 0 -l \"" + typed + "\"");
        run(tmux_ + "send-keys -t 0 Enter");
        for (int i = 0; i < 200; ++i) {
            std::string status = read_whole_file(dir_ + "/status");
            if (!status.empty() && status.back() == '\n') return status == "0\n";
            ::usleep(50 * 1000);
        }
        return false;
    }
    std::vector<std::string> screen() const {
        std::string text = command_output(tmux_ + "capture-pane -p -t 0");
        std::vector<std::string> rows;
        std::stringstream ss(text);
        std::string row;
        while (std::getline(ss, row)) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            rows.push_back(row);
        }
        return rows;
    }
    bool shows(const std::string& row) const {
        for (const std::string& r : screen()) {
            if (r == row) return true;
        }
        return false;
    }
    std::string raw() const { return read_whole_file(dir_ + "/raw.log"); }
    std::string file(const std::string& name) const { return read_whole_file(dir_ + "/" + name); }
    const std::string& program() const { return program_; }

private:
    static void run(const std::string& command) {
        [[maybe_unused]] int rc = std::system((command + " >/dev/null 2>&1").c_str());
    }
    std::string dir_;
    std::string tmux_;
    std::string program_ = TARVELON_BIN;
};

const std::string kSource = "f()\n{\n    \xE6\xBC\xA2 = 1;\n}\n";

// The box's edges stand where the terminal shows them, right of a wide
// character, and the key hint shows on the terminal.
TEST(CharsetTerminal, Utf8LocaleShowsTheBoxes) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    Terminal term(kSource);
    ASSERT_TRUE(term.command("LC_ALL=C.UTF-8 " + term.program() + " /S /PRINT a.c"));
    EXPECT_TRUE(term.shows("╔═{════════╗"));
    EXPECT_TRUE(term.shows("║   漢 = 1;║"));
    EXPECT_TRUE(term.shows("╚═}════════╝"));
    EXPECT_TRUE(term.shows("Hit ESC to abort it."));
    std::string rule;
    for (int i = 0; i < 38; ++i) rule += "─";
    EXPECT_TRUE(term.shows(rule + "a.c" + rule.substr(3)));
    EXPECT_EQ(term.raw().find("\xC9\xCD{"), std::string::npos);
}

// In the C locale the terminal gets the code page 437 bytes as ever.
TEST(CharsetTerminal, CLocaleWritesCodePage437) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    Terminal term(kSource);
    ASSERT_TRUE(term.command("LC_ALL=C " + term.program() + " /S /PRINT a.c"));
    std::string raw = term.raw();
    // A byte a column: the three bytes of the ideograph take three.
    EXPECT_NE(raw.find("\xC9\xCD{" + std::string(9, '\xCD') + "\xBB"), std::string::npos);
    EXPECT_NE(raw.find("\xBA   \xE6\xBC\xA2 = 1;\xBA"), std::string::npos);
    EXPECT_EQ(raw.find("╔"), std::string::npos);
}

// With standard error sent to a file, the terminal shows the printout and
// the file holds no hint; the progress count of a printout into kav.txt is
// left out too.
TEST(CharsetTerminal, QuietErrorStreamInAFile) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    Terminal term(kSource);
    ASSERT_TRUE(term.command("LC_ALL=C.UTF-8 " + term.program() + " /S /PRINT a.c 2> err.txt"));
    EXPECT_TRUE(term.shows("║   漢 = 1;║"));
    EXPECT_EQ(term.file("err.txt"), "");
    EXPECT_EQ(term.raw().find("Hit ESC"), std::string::npos);
    ASSERT_TRUE(term.command("LC_ALL=C.UTF-8 " + term.program() + " /F /PRINT a.c 2> err.txt"));
    EXPECT_EQ(term.file("err.txt"), "");
    EXPECT_NE(term.file("kav.txt").find("║   漢 = 1;║"), std::string::npos);
    // On the terminal the count shows.
    ASSERT_TRUE(term.command("LC_ALL=C.UTF-8 " + term.program() + " /F /PRINT a.c"));
    EXPECT_NE(term.raw().find("\r[   4]"), std::string::npos);
}

}  // namespace
}  // namespace tarvelon::test
