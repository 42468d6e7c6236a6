// The dialog in a real terminal (tmux): it needs the terminal for its screen,
// and it says where it keeps the choices when that is not beside the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "unprivileged.h"
#include "harness.h"

namespace tarvelon::test {
namespace {

// The exit status of the shell's own "command -v" tells whether the tool is on the PATH. The name
// goes into the line unquoted, so it must be a plain word.
bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Inside single quotes the shell takes everything literally but the quote itself. Each quote
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A tmux server of its own, 80x25.
class Terminal {
public:
    // The process id in the socket name keeps test runs that go on at the same time on servers of
    // their own.
    Terminal() : socket_("tarvelon_place_" + std::to_string(::getpid())) {}
    // Ends the session with the sleep still running in it, and frees the socket name for the next
    // test in this process.
    ~Terminal() { tmux("kill-server"); }
    void start(const std::string& shell_command) {
        // The empty configuration keeps the user's tmux settings out, and -d is needed because the
        // test has no terminal to attach. The command passes through a second shell here, hence
        // quoted whole, quotes inside included.
        tmux("-f /dev/null new-session -d -x 80 -y 25 " + shell_quoted(shell_command));
    }
    void keys(const std::string& tmux_keys) { tmux("send-keys -t 0 " + tmux_keys); }
    std::vector<std::string> screen() {
        std::stringstream ss(command_output("tmux -L " + socket_ + " capture-pane -p -t 0"));
        std::vector<std::string> rows;
        std::string line;
        while (std::getline(ss, line)) rows.push_back(line);
        // Makes row 25 readable as screen()[24] even when the capture failed and gave no lines.
        rows.resize(25);
        return rows;
    }
    // Looks up to 100 times with 50 ms between, so it gives up after some five seconds. The text
    // must stand within one row.
    bool shows(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            for (const std::string& row : screen()) {
                if (row.find(text) != std::string::npos) return true;
            }
            ::usleep(50 * 1000);
        }
        return false;
    }
    // The shell creates the file before echo fills it, so its existence proves little; the newline
    // at the end shows that the whole line is there.
    bool file_appears(const std::string& path) {
        for (int i = 0; i < 100; ++i) {
            std::string text = read_whole_file(path);
            if (!text.empty() && text.back() == '\n') return true;
            ::usleep(50 * 1000);
        }
        return false;
    }

private:
    void tmux(const std::string& args) {
        // The status is dropped: a tmux command that failed shows later, when shows or
        // file_appears runs out of time.
        [[maybe_unused]] int rc = std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string socket_;
};

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Keys from the terminal but the screen in a file: a person would wait for a
// dialog they cannot see.
TEST(DialogTerminal, NeedsTheTerminalForItsScreen) {
    if (!have("tmux")) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/tarvelon-place-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    ::mkdir((dir + "/bin").c_str(), 0755);
    write_whole_file(dir + "/bin/tarvelon", read_whole_file(TARVELON_BIN));
    ::chmod((dir + "/bin/tarvelon").c_str(), 0755);
    Terminal term;
    // Only the output streams are redirected, so the keyboard is still the terminal. The semicolon
    // lets the exit code be written after a failure too.
    term.start("cd " + shell_quoted(dir) + " && bin/tarvelon > out.txt 2> err.txt; echo $? > rc.txt; sleep 30");
    ASSERT_TRUE(term.file_appears(dir + "/rc.txt"));
    EXPECT_EQ(read_whole_file(dir + "/rc.txt"), "3\n");
    EXPECT_EQ(read_whole_file(dir + "/err.txt"), "The dialog needs a terminal: standard output is not one.\n");
    EXPECT_EQ(read_whole_file(dir + "/out.txt"), "");
    EXPECT_FALSE(exists(dir + "/bin/KAV.BAT"));
    std::system(("rm -rf " + shell_quoted(dir)).c_str());
}

// The bottom edge of the command line's frame with a note in it from column 3.
std::string bottom_edge_with(const std::string& note) {
    // The corner and one line fill columns 1 and 2. A note of 44 characters then takes columns 3
    // to 46, lines fill 47 to 77 and the corner stands in 78. The size counts bytes, so the note
    // must be ASCII.
    std::string row = "└─" + note;
    for (int column = 3 + static_cast<int>(note.size()); column <= 77; ++column) row += "─";
    return row + "┘";
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class DialogPlace : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves dir_ empty, and TearDown, which still runs, then has nothing to
        // remove.
        if (!have("tmux")) GTEST_SKIP() << "tmux is not installed";
        std::string why;
        if (!can_run_unprivileged(why)) GTEST_SKIP() << why;
        // tmux runs as this user; the program under it as the unprivileged one.
        if (::geteuid() == 0) {
            if (!have("setpriv")) GTEST_SKIP() << "setpriv is needed to run the dialog as nobody";
            // Groups are cleared as well, since one kept from root could still give write access.
            // The space at the end separates the prefix from env in start.
            as_user_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        dir_ = make_unprivileged_dir();
        install_read_only_copy(dir_, TARVELON_BIN);
    }
    void TearDown() override {
        if (!dir_.empty()) remove_unprivileged_dir(dir_);
    }
    void start(Terminal& term, const std::string& home) {
        // With XDG_CONFIG_HOME unset, HOME alone names the place for the choices. The shell opens
        // err.txt and rc.txt, so they need no rights of the unprivileged user. The sleep keeps the
        // screen there to be captured.
        term.start("cd " + shell_quoted(dir_) + " && " + as_user_ + "env -u XDG_CONFIG_HOME HOME=" + shell_quoted(home) +
                   " LANG=C.UTF-8 LC_ALL=C.UTF-8 bin/tarvelon 2> err.txt; echo $? > rc.txt; sleep 30");
    }
    std::string dir_;
    std::string as_user_;
};

TEST_F(DialogPlace, SaysWhereItKeepsTheChoices) {
    std::string home = dir_ + "/home";
    ::mkdir(home.c_str(), 0755);
    if (::chown(home.c_str(), unprivileged_uid(), unprivileged_gid()) != 0) {
    }
    Terminal term;
    start(term, home);
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    EXPECT_EQ(rstrip(term.screen()[24]), bottom_edge_with(" Choices kept in ~/.config/tarvelon/KAV.BAT "));
    term.keys("Escape");
    // The second ESC is sent only once the prompt is seen, so that it answers the prompt and not
    // the dialog.
    ASSERT_TRUE(term.shows("ESC=Exit, RETURN=Do"));
    term.keys("Escape");
    ASSERT_TRUE(term.file_appears(dir_ + "/rc.txt"));
    EXPECT_EQ(read_whole_file(dir_ + "/rc.txt"), "3\n");
    EXPECT_TRUE(exists(home + "/.config/tarvelon/KAV.BAT"));
}

// The home has mode 0555, so the program's user cannot create .config in it. The dialog must still
// open, say so in its frame, and say it again on standard error.
TEST_F(DialogPlace, SaysPlainlyWhenTheChoicesCannotBeSaved) {
    std::string home = dir_ + "/locked";
    ::mkdir(home.c_str(), 0555);
    Terminal term;
    start(term, home);
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    EXPECT_EQ(rstrip(term.screen()[24]),
              bottom_edge_with(" Choices cannot be saved: ~/.config/tarvelon/KAV.BAT cannot be written "));
    term.keys("Escape");
    ASSERT_TRUE(term.shows("ESC=Exit, RETURN=Do"));
    term.keys("Escape");
    ASSERT_TRUE(term.file_appears(dir_ + "/rc.txt"));
    EXPECT_NE(read_whole_file(dir_ + "/err.txt").find("The choices cannot be saved"), std::string::npos);
}

}  // namespace
}  // namespace tarvelon::test
