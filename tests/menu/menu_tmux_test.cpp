// Drives the real program in a real 80x25 terminal: tmux runs it, takes the
// keys and shows what the user would see.
#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelon::test {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// One tmux server of its own, on a socket in a folder of its own: nothing of
// the user's sessions is touched, tests that run side by side never meet
// (nor one that finds the server a crashed run left), and no socket stays
// behind.
class Terminal {
public:
    explicit Terminal(const std::string& dir) : dir_(dir) {
        char socket_dir[] = "/tmp/tarvelon-tmux-XXXXXX";
        if (::mkdtemp(socket_dir) != nullptr) socket_dir_ = socket_dir;
        socket_ = socket_dir_ + "/socket";
    }
    ~Terminal() {
        tmux("kill-server");
        ::unlink(socket_.c_str());
        ::rmdir(socket_dir_.c_str());
    }

    void start(const std::string& shell_command) {
        tmux("-f /dev/null new-session -d -x 80 -y 25 " + quoted(shell_command));
    }
    void keys(const std::string& tmux_keys) { tmux("send-keys -t 0 " + tmux_keys); }
    std::vector<std::string> screen() {
        std::string text = command_output("tmux -S '" + socket_ + "' capture-pane -p -t 0");
        std::vector<std::string> rows;
        std::stringstream ss(text);
        std::string line;
        while (std::getline(ss, line)) rows.push_back(line);
        rows.resize(25);
        return rows;
    }
    // Waits for the screen to show a text; the program answers each key at
    // once, the wait only covers the scheduling of two processes.
    bool shows(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            for (const std::string& row : screen()) {
                if (row.find(text) != std::string::npos) return true;
            }
            ::usleep(50 * 1000);
        }
        return false;
    }
    // Waits for the shell to write a whole line into a file.
    bool file_appears(const std::string& path) {
        for (int i = 0; i < 200; ++i) {
            std::string text = read_whole_file(path);
            if (!text.empty() && text.back() == '\n') return true;
            ::usleep(50 * 1000);
        }
        return false;
    }

private:
    void tmux(const std::string& args) {
        std::string command = "tmux -S '" + socket_ + "' " + args + " >/dev/null 2>&1";
        [[maybe_unused]] int rc = std::system(command.c_str());
    }
    std::string dir_;
    std::string socket_dir_;
    std::string socket_;
};

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(RealTerminal, FromTheDialogToKavBatAndTheRun) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    char dir_template[] = "/tmp/tarvelon_tmux_XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    ::mkdir((dir + "/bin").c_str(), 0755);
    write_whole_file(dir + "/bin/tarvelon", read_whole_file(TARVELON_BIN));
    ::chmod((dir + "/bin/tarvelon").c_str(), 0755);
    write_whole_file(dir + "/prog.c", "int zeta;\n");

    Terminal term(dir);
    term.start("cd " + quoted(dir) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 TARVELON_PRINTER=printer.out bin/tarvelon; echo $? > rc.txt; sleep 60");
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    std::vector<std::string> rows = term.screen();
    EXPECT_EQ(rstrip(rows[0]), "┌───────────Commands────────────┐ ┌──────Goes to──────┐ ┌────────Files────────┐");
    EXPECT_EQ(rstrip(rows[1]), "│ ( ) Format       F1=Help      │ │ (*) Screen        │ │    Clear Files      │");
    EXPECT_EQ(rstrip(rows[22]), "│ tarvelon/S                                                                 │");
    EXPECT_EQ(rstrip(rows[24]), "└────────────────────────────────────────────────────────────────────────────┘");

    // Index on; the command line follows.
    term.keys("I Space");
    ASSERT_TRUE(term.shows("tarvelon/S/INDEX "));
    EXPECT_NE(term.screen()[4].find("│ (*) Index"), std::string::npos);

    // Clear Files, then the name typed into the first entry.
    term.keys("C C Enter p r o g Enter");
    ASSERT_TRUE(term.shows("tarvelon/S/INDEX PROG "));
    EXPECT_NE(term.screen()[2].find("│ PROG.C              │"), std::string::npos);

    // ESC starts the exit prompt; an arrow key leaves it again.
    term.keys("Escape");
    ASSERT_TRUE(term.shows("ESC=Exit, RETURN=Do"));
    EXPECT_NE(term.screen()[20].find("< >"), std::string::npos);
    term.keys("Up");
    ASSERT_TRUE(term.shows("Hit ESC to finish. "));

    // From the last file entry back to the finish button, then by the hot
    // key F over Format and the File output to the Format Style screen.
    term.keys("Down F F F Enter");
    ASSERT_TRUE(term.shows("Select your options, and hit ESC to finish: < >"));
    term.keys("Escape");
    ASSERT_TRUE(term.shows("Equivalent Command Line"));

    term.keys("Escape");
    ASSERT_TRUE(term.shows("ESC=Exit, RETURN=Do"));
    term.keys("Enter");
    ASSERT_TRUE(term.file_appears(dir + "/rc.txt"));
    ASSERT_TRUE(term.shows("zeta"));
    EXPECT_EQ(read_whole_file(dir + "/rc.txt"), "0\n");
    EXPECT_EQ(read_whole_file(dir + "/bin/KAV.BAT"),
              "REM Leftover options: /Pi/Pf/P/*27,52/P*/27,53\ntarvelon/S/INDEX PROG\n");
    std::system(("rm -rf " + quoted(dir)).c_str());
}

TEST(RealTerminal, TooSmallForTheDialog) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    char dir_template[] = "/tmp/tarvelon_tmux_XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    ::mkdir((dir + "/bin").c_str(), 0755);
    write_whole_file(dir + "/bin/tarvelon", read_whole_file(TARVELON_BIN));
    ::chmod((dir + "/bin/tarvelon").c_str(), 0755);
    write_whole_file(dir + "/bin/KAV.BAT", "tarvelon/S/TREE\n");

    Terminal term(dir);
    term.start("stty cols 60 rows 20; cd " + quoted(dir) + " && bin/tarvelon 2> err.txt; echo $? > rc.txt; sleep 60");
    ASSERT_TRUE(term.file_appears(dir + "/rc.txt"));
    EXPECT_EQ(read_whole_file(dir + "/rc.txt"), "3\n");
    EXPECT_EQ(read_whole_file(dir + "/err.txt"), "The dialog needs a terminal of 80 columns and 25 rows.\n");
    EXPECT_EQ(read_whole_file(dir + "/bin/KAV.BAT"), "tarvelon/S/TREE\n");
    std::system(("rm -rf " + quoted(dir)).c_str());
}

// A scratch directory with the program in bin/ and, when given, its KAV.BAT.
std::string program_dir(const std::string& kav_bat) {
    char dir_template[] = "/tmp/tarvelon_tmux_XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) return "";
    const std::string dir = dir_template;
    ::mkdir((dir + "/bin").c_str(), 0755);
    write_whole_file(dir + "/bin/tarvelon", read_whole_file(TARVELON_BIN));
    ::chmod((dir + "/bin/tarvelon").c_str(), 0755);
    if (!kav_bat.empty()) write_whole_file(dir + "/bin/KAV.BAT", kav_bat);
    return dir;
}

// The terminal modes the program leaves, as stty names them.
bool cooked_again(const std::string& stty) {
    return stty.find(" icanon") != std::string::npos && stty.find(" echo ") != std::string::npos &&
           stty.find("-icanon") == std::string::npos && stty.find("-echo ") == std::string::npos;
}

// Without UTF-8 the frames come from the terminal's line-drawing set, whose
// letters tmux reports for those cells. SIGTERM ends the dialog at once:
// the terminal is given back and KAV.BAT is not written.
TEST(RealTerminal, LineDrawingSetAndTermination) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = program_dir("tarvelon/S/TREE\n");
    ASSERT_FALSE(dir.empty());
    Terminal term(dir);
    term.start("cd " + quoted(dir) + " && sh -c 'echo $$ > pid.txt; exec env LANG=C LC_ALL=C bin/tarvelon'; echo $? > rc.txt; stty -a > stty.txt; sleep 60");
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    std::vector<std::string> rows = term.screen();
    EXPECT_EQ(rstrip(rows[0]), "lqqqqqqqqqqqCommandsqqqqqqqqqqqqk lqqqqqqGoes toqqqqqqk lqqqqqqqqFilesqqqqqqqqk");
    EXPECT_EQ(rstrip(rows[6]), "x [ ] Pause   qwqPage Length:N/Ax lqqFormat optionsqqqk x >                   x");
    term.keys("Down Space");
    ASSERT_TRUE(term.shows("tarvelon/S/SIDE/TREE"));
    ASSERT_TRUE(term.file_appears(dir + "/pid.txt"));
    ::kill(std::stoi(read_whole_file(dir + "/pid.txt")), SIGTERM);
    ASSERT_TRUE(term.file_appears(dir + "/rc.txt"));
    EXPECT_EQ(read_whole_file(dir + "/rc.txt"), "143\n");
    ASSERT_TRUE(term.file_appears(dir + "/stty.txt"));
    EXPECT_TRUE(cooked_again(read_whole_file(dir + "/stty.txt")));
    EXPECT_EQ(read_whole_file(dir + "/bin/KAV.BAT"), "tarvelon/S/TREE\n");
    std::system(("rm -rf " + quoted(dir)).c_str());
}

// Ctrl-Z gives the shell its terminal back; fg draws the dialog again as it
// was, and it goes on from there.
TEST(RealTerminal, StoppedAndContinued) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = program_dir("");
    ASSERT_FALSE(dir.empty());
    Terminal term(dir);
    term.start("cd " + quoted(dir) + " && PS1='$ ' bash --norc --noprofile -i");
    term.keys("'LANG=C.UTF-8 LC_ALL=C.UTF-8 bin/tarvelon' Enter");
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    term.keys("Down Space");
    ASSERT_TRUE(term.shows("tarvelon/S/SIDE "));
    term.keys("C-z");
    ASSERT_TRUE(term.shows("Stopped"));
    term.keys("'stty -a > stty.txt' Enter");
    ASSERT_TRUE(term.file_appears(dir + "/stty.txt"));
    EXPECT_TRUE(cooked_again(read_whole_file(dir + "/stty.txt")));
    term.keys("fg Enter");
    ASSERT_TRUE(term.shows("Equivalent Command Line"));
    std::vector<std::string> rows = term.screen();
    EXPECT_EQ(rstrip(rows[2]), "│ (*) SidePrint                 │ │ ( ) File 'kav.txt'│ │ >                   │");
    EXPECT_EQ(rstrip(rows[22]), "│ tarvelon/S/SIDE" + std::string(60, ' ') + "│");
    term.keys("Escape Escape");
    ASSERT_TRUE(term.file_appears(dir + "/bin/KAV.BAT"));
    EXPECT_EQ(read_whole_file(dir + "/bin/KAV.BAT"),
              "REM Leftover options: /Pi/Pf/P/*27,52/P*/27,53\ntarvelon/S/SIDE %1 %2 %3 %4 %5\n");
    std::system(("rm -rf " + quoted(dir)).c_str());
}

// Reads what the program writes to its terminal until `text` has come.
bool terminal_shows(int master, const std::string& text) {
    std::string seen;
    char buf[4096];
    while (seen.find(text) == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        // Only a guard against a program that never answers.
        if (::poll(&p, 1, 20000) <= 0) return false;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// The terminal window is closed while the dialog runs. The program is not
// that terminal's session, so no hang-up signal reaches it from the kernel:
// it only finds its terminal gone. The choices were never confirmed, so
// KAV.BAT stays as it was.
TEST(RealTerminal, TerminalClosedUnderTheDialog) {
    char dir_template[] = "/tmp/tarvelon_pty_XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    ::mkdir((dir + "/bin").c_str(), 0755);
    write_whole_file(dir + "/bin/tarvelon", read_whole_file(TARVELON_BIN));
    ::chmod((dir + "/bin/tarvelon").c_str(), 0755);
    write_whole_file(dir + "/bin/KAV.BAT", "tarvelon/S/TREE\n");

    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &ws), 0);

    pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::close(master);
        ::setsid();
        int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(100);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("LANG", "C.UTF-8", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl("bin/tarvelon", "tarvelon", static_cast<char*>(nullptr));
        ::_exit(101);
    }
    bool shown = terminal_shows(master, "Equivalent Command Line");
    // Down and SPACE: the side-bar printout is chosen.
    if (shown) shown = ::write(master, "\x1b[B ", 4) == 4 && terminal_shows(master, "SIDE");
    ::close(master);
    int status = 0;
    ::waitpid(program, &status, 0);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    EXPECT_EQ(read_whole_file(dir + "/bin/KAV.BAT"), "tarvelon/S/TREE\n");
    std::system(("rm -rf " + quoted(dir)).c_str());
}

}  // namespace
}  // namespace tarvelon::test
