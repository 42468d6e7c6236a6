// Runs of the program one after another in the same process: each starts
// from the reset state, whatever the run before it left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "run/driver.h"

namespace tarvelon::test {
namespace {

int run_in_process(std::vector<std::string> args) {
    std::vector<std::string> words{"tarvelon"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return run::run_program(static_cast<int>(words.size()), argv.data());
}

class RunsInOneProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvelon-runs-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ASSERT_NE(::getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        std::ofstream("a.c") << "int a;\n";
        std::ofstream("b.c") << "int b;\n";
    }
    void TearDown() override {
        run::reset_run();
        ASSERT_EQ(::chdir(old_cwd_), 0);
        std::system(("rm -rf " + dir_).c_str());
    }
    std::string dir_;
    char old_cwd_[4096];
};

// The first run ends with exit code 1 while its kav.txt is being written
// (its second input is the kav.txt an earlier run left); the second run
// writes a kav.txt of its own.
TEST_F(RunsInOneProcess, ASecondRunNeverWritesIntoTheFirstRunsOpenFile) {
    std::ofstream("kav.txt") << "old\n";
    ::testing::internal::CaptureStderr();
    int first = run_in_process({"/F", "/NORMAL", "a.c", "kav.txt"});
    int second = run_in_process({"/F", "/NORMAL", "b.c"});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, 1) << err;
    EXPECT_EQ(second, 0) << err;
    EXPECT_EQ(read_whole_file("kav.txt"), title("b.c") + "int b;\n") << visible(read_whole_file("kav.txt"));
}

// The settings of one run do not carry over: /S /NUMBER first, then a
// plain run to kav.txt.
TEST_F(RunsInOneProcess, TheSettingsStartAgain) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int first = run_in_process({"/S", "/NORMAL", "/NUMBER", "/T4", "a.c"});
    int second = run_in_process({"/F", "/NORMAL", "b.c"});
    ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_NE(out.find("int a;"), std::string::npos);
    EXPECT_EQ(read_whole_file("kav.txt"), title("b.c") + "int b;\n") << visible(read_whole_file("kav.txt"));
}

}  // namespace
}  // namespace tarvelon::test
