// The reformatter's files under attack: runs at once in one directory,
// signals inside the replacement, planted links and names, sources that are
// links, pipes, someone else's or changed meanwhile, answers from a pipe, a
// full disk. No original may be lost or mixed, no planted name followed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"

namespace tarvelon::test {
namespace {

const std::string kRule = repeat('\xC4', 61);

std::string question(const std::string& backup, const std::string& source) {
    return "\n\n" + kRule + "\nReformatting has been completed. Do you want me to rename\nthe original \"" +
           backup + "\" and name the output as \n\"" + source + "\"?\n" + kRule + "\n( )\r(";
}

// The reformatted text of a one-line declaration at the width of 79: the
// channel's first line end, the banner around the name, an empty line, the
// empty line before the group of declarations, the declaration and the two
// closing line ends.
std::string reformatted(const std::string& name, const std::string& declaration) {
    const int n = static_cast<int>(name.size());
    const int lead = (79 - n) / 2 - 3;
    const int tail = 79 - 7 - lead - n;
    return "\n  /*" + repeat('=', lead) + name + repeat('=', tail) + "*/\n /*" + repeat(' ', 72) + "*/\n/*" +
           repeat('=', 72) + "*/\n\n\n" + declaration + "\n\n\n";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool at_question(const HeldRun& run) { return contains(error_text(run), "( )\r("); }

std::vector<std::string> names(std::initializer_list<const char*> list) {
    std::vector<std::string> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    return v;
}

struct stat lstat_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

const std::string kChanged =
    "\n\"prog.c\" has changed since it was read: it stays as it is, and the output is in \"kav.txt\".\n";

// Two runs on one file, both holding their question open: whichever is
// answered second finds the file replaced and leaves it; the original is in
// the backup, whole.
TEST(TwoRunsAtOnce, OnOneFileTheOriginalSurvives) {
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "answered together" : "answered one after the other");
        ScratchDir dir;
        dir.write("prog.c", "int   x ;\n");
        HeldRun first = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
        HeldRun second = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
        ASSERT_TRUE(wait_until([&] { return at_question(first) && at_question(second); }));
        send_input(first, "y\n");
        int first_code = together ? -1 : finish(first);
        send_input(second, "y\n");
        int second_code = finish(second);
        const std::string& second_err = second.err;
        if (together) first_code = finish(first);
        // Together, either may come first; one replaces, the other finds
        // the file changed.
        EXPECT_EQ(first_code + second_code, 1);
        EXPECT_EQ(dir.read("prog.BAC"), "int   x ;\n");
        EXPECT_EQ(dir.read("prog.c"), reformatted("prog.c", "int x;"));
        EXPECT_EQ(dir.read("kav.txt"), reformatted("prog.c", "int x;"));
        EXPECT_EQ(dir.names(), names({"kav.txt", "prog.BAC", "prog.c"}));
        if (!together) {
            EXPECT_EQ(first_code, 0);
            EXPECT_TRUE(contains(second_err, kChanged)) << visible(second_err);
        }
    }
}

TEST(TwoRunsAtOnce, OnTwoFilesEachKeepsItsOwnText) {
    ScratchDir dir;
    dir.write("a.c", "int aaa;\n");
    dir.write("b.c", "int bbb;\n");
    HeldRun a = start_tarvelon(dir.path(), {"/FORMAT", "a.c"});
    HeldRun b = start_tarvelon(dir.path(), {"/FORMAT", "b.c"});
    ASSERT_TRUE(wait_until([&] { return at_question(a) && at_question(b); }));
    send_input(a, "y\n");
    send_input(b, "y\n");
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    EXPECT_EQ(dir.read("a.c"), reformatted("a.c", "int aaa;"));
    EXPECT_EQ(dir.read("b.c"), reformatted("b.c", "int bbb;"));
    EXPECT_EQ(dir.read("a.BAC"), "int aaa;\n");
    EXPECT_EQ(dir.read("b.BAC"), "int bbb;\n");
    // Each kav.txt went into its source, as a rename would have taken it.
    EXPECT_EQ(dir.names(), names({"a.BAC", "a.c", "b.BAC", "b.c"}));
}

// The replacement waits (a hook for the tests) between making the backup and
// renaming the new text over the source; a signal sent there ends the run
// only once the source holds the new text.
TEST(SignalInTheReplacement, TakesEffectAfterIt) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        ScratchDir dir;
        dir.write("prog.c", "int   x ;\n");
        HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"}, {{"TARVELON_TEST_REPLACE_PAUSE", "700"}});
        ASSERT_TRUE(wait_until([&] { return at_question(run); }));
        send_input(run, "y\n");
        ASSERT_TRUE(wait_until([&] { return dir.exists("prog.BAC"); }));
        ::kill(run.pid, sig);
        EXPECT_EQ(finish(run), 128 + sig);
        EXPECT_EQ(dir.read("prog.c"), reformatted("prog.c", "int x;"));
        EXPECT_EQ(dir.read("prog.BAC"), "int   x ;\n");
        EXPECT_EQ(dir.names(), names({"prog.BAC", "prog.c"}));
    }
}

// A signal while the output is written leaves no file behind: the private
// one goes, and kav.txt never appears.
TEST(SignalInTheReplacement, WhileWritingLeavesNoFile) {
    ScratchDir dir;
    dir.write("prog.c", "int   x ;\n");
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
    ASSERT_TRUE(wait_until([&] { return at_question(run); }));
    ::kill(run.pid, SIGTERM);
    EXPECT_EQ(finish(run), 128 + SIGTERM);
    // At the question kav.txt is complete and stays; nothing else is left.
    EXPECT_EQ(dir.names(), names({"kav.txt", "prog.c"}));
    EXPECT_EQ(dir.read("prog.c"), "int   x ;\n");
}

TEST(PlantedNames, LinksAreNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* planted;   // the name made a link to the secret
        std::vector<std::string> args;
        const char* answer;
    };
    const Case cases[] = {
        {"kav.txt", "kav.txt", {"/FORMAT", "prog.c"}, "n\n"},
        {"kav.tmp", "kav.tmp", {"/F", "/FORMAT", "/NORMAL", "prog.c"}, ""},
        {"the backup name", "prog.BAC", {"/FORMAT", "prog.c"}, "y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScratchDir elsewhere;
        elsewhere.write("secret", "secret\n", 0600);
        dir.write("prog.c", "int   x ;\n");
        ASSERT_EQ(::symlink(elsewhere.at("secret").c_str(), dir.at(c.planted).c_str()), 0);
        HeldRun run = start_tarvelon(dir.path(), c.args);
        send_input(run, c.answer);
        EXPECT_EQ(finish(run), 0);
        EXPECT_EQ(elsewhere.read("secret"), "secret\n");
        EXPECT_EQ(lstat_of(elsewhere.at("secret")).st_mode & 07777, 0600u);
        // The name now holds a file of the program's own.
        EXPECT_TRUE(S_ISREG(lstat_of(dir.at(c.planted)).st_mode));
    }
}

TEST(PlantedNames, AUsersKavTxtInAnotherCaseIsLeftAlone) {
    for (const char* answer : {"n\n", "y\n"}) {
        SCOPED_TRACE(answer);
        ScratchDir dir;
        dir.write("KAV.TXT", "mine\n");
        dir.write("prog.c", "int   x ;\n");
        HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
        send_input(run, answer);
        EXPECT_EQ(finish(run), 0);
        EXPECT_EQ(dir.read("KAV.TXT"), "mine\n");
        if (answer[0] == 'y') {
            EXPECT_EQ(dir.read("prog.c"), reformatted("prog.c", "int x;"));
            EXPECT_EQ(dir.names(), names({"KAV.TXT", "prog.BAC", "prog.c"}));
        } else {
            EXPECT_EQ(dir.read("kav.txt"), reformatted("prog.c", "int x;"));
            EXPECT_EQ(dir.names(), names({"KAV.TXT", "kav.txt", "prog.c"}));
        }
    }
}

// prog.c and prog.cpp both back up to prog.BAC: the second original takes
// the first free name after it, which the question gives.
TEST(Backups, TwoSourcesWithOneBackupNameKeepBothOriginals) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "prog.c", "prog.cpp"},
                                .files = {{"prog.c", "int aaa;\n"}, {"prog.cpp", "int bbb;\n"}},
                                .stdin_text = "y\ny\n"});
    EXPECT_EQ(r.code, 0) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("prog.BAC", "prog.c") + "y\n")) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("prog.BAC.1", "prog.cpp") + "y\n")) << visible(r.err);
    EXPECT_FALSE(contains(r.err, "has been deleted"));
    EXPECT_EQ(r.files["prog.BAC"], "int aaa;\n");
    EXPECT_EQ(r.files["prog.BAC.1"], "int bbb;\n");
    EXPECT_EQ(r.files["prog.c"], reformatted("prog.c", "int aaa;"));
    EXPECT_EQ(r.files["prog.cpp"], reformatted("prog.cpp", "int bbb;"));
    EXPECT_EQ(r.files.size(), 4u);
}

// `yes | tarvelon /FORMAT a.c b.c c.c`: every line is one answer, its first
// character the answer.
TEST(PipedAnswers, ALineIsOneAnswer) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "a.c", "b.c", "c.c"},
                                .files = {{"a.c", "int aaa;\n"}, {"b.c", "int bbb;\n"}, {"c.c", "int ccc;\n"}},
                                .stdin_text = "y\nyes\nno thanks\n"});
    EXPECT_EQ(r.code, 0) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("a.BAC", "a.c") + "y\n")) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("b.BAC", "b.c") + "y\n")) << visible(r.err);
    EXPECT_TRUE(contains(r.err, question("c.BAC", "c.c") + "n\n\nOk. The output is in the file \"kav.txt\".\n"))
        << visible(r.err);
    EXPECT_EQ(r.files["a.c"], reformatted("a.c", "int aaa;"));
    EXPECT_EQ(r.files["b.c"], reformatted("b.c", "int bbb;"));
    EXPECT_EQ(r.files["c.c"], "int ccc;\n");
    EXPECT_EQ(r.files["kav.txt"], reformatted("c.c", "int ccc;"));
    EXPECT_EQ(r.files.size(), 6u);
}

TEST(Owners, TheNewFileKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    ScratchDir dir;
    dir.write("prog.c", "int   x ;\n", 0640);
    ASSERT_EQ(::chown(dir.at("prog.c").c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(dir.at("prog.c").c_str(), 02640), 0);
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
    send_input(run, "y\n");
    EXPECT_EQ(finish(run), 0);
    EXPECT_EQ(dir.read("prog.c"), reformatted("prog.c", "int x;"));
    for (const char* name : {"prog.c", "prog.BAC"}) {
        SCOPED_TRACE(name);
        struct stat st = lstat_of(dir.at(name));
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
        EXPECT_EQ(st.st_mode & 07777, 02640u);
    }
}

// kav.txt is no more open than its sources: it takes the source's mode,
// and the most private of several.
TEST(Owners, KavTxtTakesTheSourcesMode) {
    struct Case {
        std::vector<std::string> args;
        unsigned a_mode;
        unsigned b_mode;
        unsigned expected;
    };
    const Case cases[] = {
        {{"/FORMAT", "a.c"}, 0600, 0644, 0600},
        {{"/FORMAT", "a.c"}, 0640, 0644, 0640},
        {{"/F", "/NORMAL", "a.c", "b.c"}, 0644, 0600, 0600},
        {{"/F", "/NORMAL", "a.c", "b.c"}, 0664, 0644, 0644},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("a.c", "int aaa;\n", c.a_mode);
        dir.write("b.c", "int bbb;\n", c.b_mode);
        HeldRun run = start_tarvelon(dir.path(), c.args);
        send_input(run, "n\n");
        EXPECT_EQ(finish(run), 0);
        EXPECT_EQ(lstat_of(dir.at("kav.txt")).st_mode & 07777, c.expected) << c.args.size() << " " << c.a_mode;
    }
}

TEST(Sources, ALinkStaysALinkAndItsTargetGetsTheText) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.at("real").c_str(), 0755), 0);
    dir.write("real/t.c", "int   z ;\n", 0640);
    ASSERT_EQ(::symlink("real/t.c", dir.at("s.c").c_str()), 0);
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "s.c"});
    ASSERT_TRUE(wait_until([&] { return at_question(run); }));
    std::string err = error_text(run);
    send_input(run, "y\n");
    EXPECT_EQ(finish(run), 0);
    EXPECT_TRUE(contains(err, question("real/s.BAC", "s.c"))) << visible(err);
    EXPECT_TRUE(S_ISLNK(lstat_of(dir.at("s.c")).st_mode));
    EXPECT_EQ(dir.read("real/t.c"), reformatted("s.c", "int z;"));
    EXPECT_EQ(dir.read("real/s.BAC"), "int   z ;\n");
    EXPECT_EQ(lstat_of(dir.at("real/t.c")).st_mode & 07777, 0640u);
    EXPECT_EQ(dir.names(), names({"real/", "real/s.BAC", "real/t.c", "s.c"}));
}

// A pipe is read and reformatted, never renamed away nor replaced by a
// plain file; the question is not asked, and the run says why and fails.
TEST(Sources, APipeIsLeftAlone) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.at("f.c").c_str(), 0644), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
        int fd = ::open(dir.at("f.c").c_str(), O_WRONLY);
        const char text[] = "int   y ;\n";
        if (fd >= 0 && ::write(fd, text, sizeof text - 1) < 0) _exit(1);
        _exit(0);
    }
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "f.c"});
    send_input(run, "y\n");
    std::string err;
    ASSERT_TRUE(wait_until([&] { return contains(err = error_text(run), "kav.txt"); }));
    EXPECT_EQ(finish(run), 1);
    ::waitpid(writer, nullptr, 0);
    EXPECT_TRUE(contains(err, "\n\"f.c\" is not a regular file: it stays as it is, and the output is in \"kav.txt\".\n"))
        << visible(err);
    EXPECT_FALSE(contains(err, "Reformatting has been completed"));
    EXPECT_TRUE(S_ISFIFO(lstat_of(dir.at("f.c")).st_mode));
    EXPECT_EQ(dir.read("kav.txt"), reformatted("f.c", "int y;"));
    EXPECT_EQ(dir.names(), names({"f.c", "kav.txt"}));
}

// The source is written to, or replaced, while the question waits: nothing
// is replaced, and the new text stays in kav.txt.
TEST(Sources, ChangedMeanwhileIsLeftAlone) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced by another file" : "written to");
        ScratchDir dir;
        dir.write("prog.c", "int   x ;\n");
        HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "prog.c"});
        ASSERT_TRUE(wait_until([&] { return at_question(run); }));
        if (replaced) {
            dir.write("other", "int   x ;\n");
            ASSERT_EQ(::rename(dir.at("other").c_str(), dir.at("prog.c").c_str()), 0);
        } else {
            dir.write("prog.c", "int   y ;\n");
        }
        send_input(run, "y\n");
        std::string err;
        ASSERT_TRUE(wait_until([&] { return contains(err = error_text(run), "stays as it is"); }));
        EXPECT_EQ(finish(run), 1);
        EXPECT_TRUE(contains(err, kChanged)) << visible(err);
        EXPECT_EQ(dir.read("prog.c"), replaced ? "int   x ;\n" : "int   y ;\n");
        EXPECT_EQ(dir.read("kav.txt"), reformatted("prog.c", "int x;"));
        EXPECT_EQ(dir.names(), names({"kav.txt", "prog.c"}));
    }
}

// A run that ends before its output is whole never gives kav.txt a part of
// it: here the second input is the output's own name, found once the first
// file's text is written.
TEST(Sources, NoPartialOutput) {
    RunResult r = run_tarvelon({.args = {"/F", "/NORMAL", "a.c", "kav.txt"},
                                .files = {{"a.c", "int aaa;\n"}, {"kav.txt", "old\n"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.files["kav.txt"], "old\n");
    EXPECT_EQ(r.files.size(), 2u);
}

// A small file system of its own (root only, where the machine allows it).
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(dir.at("full").c_str(), 0755), 0);
        if (::mount("tarvelon-test", dir.at("full").c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno) << ")";
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.at("full").c_str(), MNT_DETACH);
    }
    // Fills what is left of the file system.
    void fill() {
        int fd = ::open(dir.at("full/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    ScratchDir dir;
    bool mounted = false;
};

TEST_F(FullDisk, KavTxtThatCannotBeWrittenNeverAppears) {
    std::string source;
    for (int i = 0; i < 10000; ++i) source += "int a" + std::to_string(i) + ";\n";
    dir.write("big.c", source);
    HeldRun run = start_tarvelon(dir.at("full"), {"/FORMAT", "../big.c"});
    EXPECT_EQ(finish(run), 1);
    const std::string& err = run.err;
    EXPECT_TRUE(contains(err, "\nI couldn't write the output file \"kav.txt\": No space left on device.\n"))
        << visible(err.substr(err.size() > 300 ? err.size() - 300 : 0));
    EXPECT_TRUE(contains(err, "\nI had trouble closing the files.\n"));
    EXPECT_FALSE(contains(err, "Reformatting has been completed"));
    EXPECT_EQ(dir.names(), names({"big.c", "full/"}));
}

TEST_F(FullDisk, ASourceThatCannotBeReplacedStaysWhole) {
    dir.write("full/prog.c", "int   x ;\n");
    fill();
    HeldRun run = start_tarvelon(dir.path(), {"/FORMAT", "full/prog.c"});
    send_input(run, "y\n");
    std::string err;
    ASSERT_TRUE(wait_until([&] { return contains(err = error_text(run), "Output is in"); }));
    EXPECT_EQ(finish(run), 1);
    EXPECT_TRUE(contains(err, ": No space left on device.\n\nSome error occurred. Output is in \"kav.txt\".\n"))
        << visible(err);
    EXPECT_EQ(dir.read("full/prog.c"), "int   x ;\n");
    EXPECT_EQ(dir.read("kav.txt"), reformatted("full/prog.c", "int x;"));
    EXPECT_EQ(dir.names(), names({"full/", "full/filler", "full/prog.c", "kav.txt"}));
}

}  // namespace
}  // namespace tarvelon::test
