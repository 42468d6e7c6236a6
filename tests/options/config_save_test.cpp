// KAV.BAT is written beside the file it resolves to and renamed over it: a
// link stays a link, the file keeps its mode (and, for root, its owner).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"

namespace tarvelon::test {
namespace {

const std::string kEsc = "\x1b";
// Read back and written again: the line ends become LF, the choices stay.
const std::string kSaved = "SET EXCLIST = w1\r\ntarvelon/S PROG\r\n";
const std::string kWritten = "SET EXCLIST = w1\ntarvelon/S PROG\n";

// A copy of the program in dir/bin, beside its KAV.BAT.
std::string copy_program(const ScratchDir& dir) {
    ::mkdir(dir.at("bin").c_str(), 0755);
    // Copied byte for byte and made executable, so the run finds its KAV.BAT in the scratch folder
    // and not beside the built program.
    std::ifstream in(TARVELON_BIN, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    dir.write("bin/tarvelon", bytes.str(), 0755);
    return dir.at("bin/tarvelon");
}

// Two Escapes leave the dialog; the result is the exit code, which the tests below expect to be 3
// even though KAV.BAT is written.
int run_dialog(const ScratchDir& dir, const std::string& program) {
    HeldRun run = start_tarvelon(dir.path(), {}, {}, program);
    send_input(run, kEsc + kEsc);
    return finish(run);
}

std::string link_text(const std::string& path) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink adds no closing NUL, so the length comes from n; a path that is no link gives an
    // empty text, which fails the comparisons.
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

struct stat lstat_of(const std::string& path) {
    // Zeroed first, so when lstat fails the mode is 0 and matches none of the expected modes.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

TEST(ConfigSave, ALinkStaysALinkAndItsTargetKeepsItsMode) {
    ScratchDir dir;
    std::string program = copy_program(dir);
    // Mode 0444 forbids writing into the file itself; replacing it by a rename needs write
    // permission on its folder only.
    dir.write("saved.bat", kSaved, 0444);
    // A relative target counts from the link's own folder: from bin/, "../saved.bat" is saved.bat
    // at the top of the scratch folder.
    ASSERT_EQ(::symlink("../saved.bat", dir.at("bin/KAV.BAT").c_str()), 0);
    EXPECT_EQ(run_dialog(dir, program), 3);
    EXPECT_EQ(link_text(dir.at("bin/KAV.BAT")), "../saved.bat");
    EXPECT_EQ(visible(dir.read("saved.bat")), visible(kWritten));
    EXPECT_EQ(lstat_of(dir.at("saved.bat")).st_mode & 07777, 0444u);
    // The full list of names, so a temporary file left in either folder fails the test.
    std::vector<std::string> expected{"bin/", "bin/KAV.BAT", "bin/tarvelon", "saved.bat"};
    EXPECT_EQ(dir.names(), expected);
}

TEST(ConfigSave, ALinkToNoFileYetMakesItsTarget) {
    ScratchDir dir;
    std::string program = copy_program(dir);
    ASSERT_EQ(::symlink("../new.bat", dir.at("bin/KAV.BAT").c_str()), 0);
    EXPECT_EQ(run_dialog(dir, program), 3);
    EXPECT_EQ(link_text(dir.at("bin/KAV.BAT")), "../new.bat");
    // Only the last line is compared; whatever is written before it is left open.
    EXPECT_TRUE(dir.read("new.bat").ends_with("tarvelon/S %1 %2 %3 %4 %5\n")) << visible(dir.read("new.bat"));
}

TEST(ConfigSave, TheFileKeepsItsModeAndOwner) {
    ScratchDir dir;
    std::string program = copy_program(dir);
    dir.write("bin/KAV.BAT", kSaved, 0600);
    // Giving a file to another user needs root, so other users check the mode alone.
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.at("bin/KAV.BAT").c_str(), 1234, 2345), 0);
    }
    EXPECT_EQ(run_dialog(dir, program), 3);
    EXPECT_EQ(visible(dir.read("bin/KAV.BAT")), visible(kWritten));
    struct stat st = lstat_of(dir.at("bin/KAV.BAT"));
    // lstat does not follow links, so a link put in the file's place would fail here.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
    }
    std::vector<std::string> expected{"bin/", "bin/KAV.BAT", "bin/tarvelon"};
    EXPECT_EQ(dir.names(), expected);
}

}  // namespace
}  // namespace tarvelon::test
