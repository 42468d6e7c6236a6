// Endless and huge input: the reformatter and the side-bar printout run in
// bounded memory (an input read a piece at a time, long tokens and lines
// given out in pieces, with no text lost), and a run that still runs out of
// memory says so and ends cleanly.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVELON_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELON_UNDER_ASAN 1
#endif
#endif

namespace tarvelon::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A writer that feeds a pipe with one byte for ever, until its reader goes.
pid_t feed_for_ever(const std::string& fifo, char byte) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        int fd = ::open(fifo.c_str(), O_WRONLY);
        std::string block(1 << 16, byte);
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        _exit(0);
    }
    return pid;
}

// Under a limit of 200 MB the runs go on reading for a second, where a
// memory that grew with the input would have run out many times over; then
// they are ended by a signal, and leave no file behind.
TEST(EndlessInput, RunsInBoundedMemory) {
#ifdef TARVELON_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under ulimit -v";
#endif
    ScratchDir dir;
    ASSERT_EQ(::symlink("/dev/zero", dir.at("z.c").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.at("name.c").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(dir.at("line.c").c_str(), 0644), 0);
    std::vector<pid_t> writers = {feed_for_ever(dir.at("name.c"), 'a'), feed_for_ever(dir.at("line.c"), 'a')};
    struct Case {
        std::vector<std::string> args;
        HeldRun run;
    };
    std::vector<Case> cases = {
        {{"/S", "/FORMAT", "z.c"}, {}},
        {{"/S", "/SIDE", "z.c"}, {}},
        {{"/S", "/FORMAT", "name.c"}, {}},   // one endless name
        {{"/S", "/SIDE", "/INDEX", "line.c"}, {}},   // one endless line
    };
    for (Case& c : cases) c.run = start_tarvelon_limited(dir.path(), 200000, c.args);
    ::usleep(1000 * 1000);
    for (Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        EXPECT_TRUE(process_alive(c.run.pid));
        ::kill(c.run.pid, SIGTERM);
        EXPECT_EQ(finish(c.run), 128 + SIGTERM);
        EXPECT_FALSE(contains(c.run.err, "terminate")) << c.run.err;
    }
    for (pid_t w : writers) {
        ::kill(w, SIGKILL);
        ::waitpid(w, nullptr, 0);
    }
}

// An endless reformat into kav.txt ended by a signal: its private file goes,
// and no kav.txt appears.
TEST(EndlessInput, EndedWhileWritingLeavesNoFile) {
    ScratchDir dir;
    ASSERT_EQ(::symlink("/dev/zero", dir.at("z.c").c_str()), 0);
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "z.c"});
    ::usleep(200 * 1000);
    ::kill(run.pid, SIGTERM);
    EXPECT_EQ(finish(run), 128 + SIGTERM);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"z.c"});
}

TEST(EndlessInput, OutOfMemoryEndsTheRunCleanly) {
#ifdef TARVELON_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under ulimit -v";
#endif
    ScratchDir dir;
    // A regular file of a size that is read whole, more than the limit.
    dir.write("big.c", std::string(30 << 20, 'x'));
    HeldRun run = start_tarvelon_limited(dir.path(), 40000, {"/FORMAT", "big.c"});
    EXPECT_EQ(finish(run), 1);
    EXPECT_TRUE(contains(run.err, "\nError:Out of memory.\a\n")) << run.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.c"});
}

// The longest run of one character in a text.
std::size_t longest_run(const std::string& text, char c) {
    std::size_t best = 0;
    std::size_t n = 0;
    for (char x : text) {
        n = x == c ? n + 1 : 0;
        best = std::max(best, n);
    }
    return best;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A name of three million characters is cut into tokens of 2^20 that are
// put right after one another: it comes out whole. A line comment of one and
// a half million goes on, after 2^20 characters, on a next line joined to it
// with a backslash.
TEST(LongTokens, GoOutInPiecesWithNoTextLost) {
    const std::string name(3000000, 'a');
    const std::string comment(1500000, 'c');
    RunResult r = run_on_source({"/S", "/FORMAT"}, "int x = " + name + ";\n// " + comment + "\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(longest_run(r.out, 'a'), 3000000u);
    // A declaration's initializer takes no blanks around its "="; the line
    // has no blank to break at past its first columns.
    EXPECT_TRUE(contains(r.out, "\nint x=" + name + ";\n"));
    std::vector<std::string> lines = lines_of(r.out);
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("// c"); });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*first, "// " + std::string((1 << 20) - 3, 'c') + "\\");
    ASSERT_NE(first + 1, lines.end());
    EXPECT_TRUE((first + 1)->starts_with(std::string(1500000 - ((1 << 20) - 3), 'c')));
    EXPECT_EQ(longest_run(*(first + 1), 'c'), 1500000u - ((1u << 20) - 3));
}

// A line of three million characters in the side-bar printout: printed in
// pieces, the margin's bar merged into its first blank as for any line.
TEST(LongTokens, ASideBarLineGoesOutInPieces) {
    const std::string text(3000000, 'a');
    RunResult r = run_on_source({"/S", "/SIDE", "/A"}, "{\n   " + text + "\n}\n");
    EXPECT_EQ(r.code, 0);
    const std::string title = "\n" + repeat('-', 36) + "prog.c" + repeat('-', 35) + "\n\n\n";
    EXPECT_TRUE(r.out == title + "\n{\n|  " + text + "\n}\n") << visible(r.out.substr(0, 200));
}

// Reading the input in pieces of any size gives the text that reading it
// whole gives, in every style.
TEST(PiecewiseInput, GivesTheSameText) {
    std::vector<std::string> files;
    std::string dir = std::string(TARVELON_TEST_DIR) + "/fixtures/real_code";
    DIR* d = ::opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.ends_with(".c")) files.push_back(name);
    }
    ::closedir(d);
    ASSERT_GE(files.size(), 6u);
    // Six files of real code are enough, and keep the test quick.
    std::sort(files.begin(), files.end());
    files.resize(6);
    for (const std::string& name : files) {
        const std::string source = read_test_file("fixtures/real_code/" + name);
        for (const char* style : {"/FORMAT", "/FORMAT(pah)", "/FORMAT(mi!)"}) {
            RunResult whole = run_on_source({"/S", style}, source);
            for (const char* piece : {"1", "750"}) {
                SCOPED_TRACE(name + " " + style + " in pieces of " + piece);
                RunResult pieces = run_tarvelon({.args = {"/S", style, "prog.c"},
                                                 .files = {{"prog.c", source}},
                                                 .env = {{"TARVELON_TEST_INPUT_PIECE", piece}}});
                EXPECT_EQ(pieces.code, whole.code);
                EXPECT_TRUE(pieces.out == whole.out);
            }
        }
    }
}

}  // namespace
}  // namespace tarvelon::test
