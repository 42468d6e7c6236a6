// The screen buffer: a printout comes out as it went in, also where it
// crosses the end of the buffer, and messages on standard error keep their
// place among its bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"

namespace tarvelon::test {
namespace {

constexpr std::size_t kBuffer = 1 << 16;   // the size of the screen buffer

// A printout several times the screen buffer's size reaches standard output
// whole: the same bytes as the file output of the same printout.
TEST(ScreenBuffer, LongPrintoutMatchesTheFileOutput) {
    std::string source;
    for (int i = 0; source.size() < 4 * kBuffer + 123; ++i) {
        source += "int value_" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\r\n";
    }
    RunResult screen = run_tarvelon({.args = {"/S", "/NORMAL", "prog.c"}, .files = {{"prog.c", source}}});
    RunResult file = run_tarvelon({.args = {"/F", "/NORMAL", "prog.c"}, .files = {{"prog.c", source}}});
    ASSERT_EQ(screen.code, 0);
    ASSERT_EQ(file.code, 0);
    ASSERT_GT(screen.out.size(), 3 * kBuffer);
    EXPECT_TRUE(screen.out == file.files["kav.txt"]) << "sizes " << screen.out.size() << " and "
                                                      << file.files["kav.txt"].size();
    EXPECT_EQ(screen.out.find('\r'), std::string::npos);
}

// Standard output and standard error into one file: a message stands where
// it was given, between the lines before and after it. Into two files each
// gets its own bytes whole.
TEST(ScreenBuffer, MessagesKeepTheirPlaceOnlyWhereBothStreamsMeet) {
    char dir[] = "/tmp/tarvelon-streams-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string d = dir;
    std::ofstream(d + "/prog.c") << "x = " << std::string(200, 'a') << ";\ny = 1;\n";
    const std::string run = "cd " + d + " && " + TARVELON_BIN + " /S /FORMAT prog.c </dev/null";
    ASSERT_EQ(std::system((run + " >both.txt 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((run + " >out.txt 2>err.txt").c_str()), 0);
    auto read = [&d](const char* name) {
        std::ifstream in(d + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string both = read("both.txt");
    const std::string message = "Error:A token is too long\a\n";
    std::size_t at = both.find(message);
    ASSERT_NE(at, std::string::npos) << both;
    EXPECT_LT(both.find("prog.c"), at) << "the banner comes first";
    EXPECT_GT(both.find("y=1;"), at) << "the line after the message follows it";
    const std::string out = read("out.txt");
    const std::string err = read("err.txt");
    EXPECT_EQ(err.find(message), err.size() - message.size());
    EXPECT_EQ(out.find("Error"), std::string::npos);
    EXPECT_EQ(out.size() + err.size(), both.size());
    std::system(("rm -rf " + d).c_str());
}

}  // namespace
}  // namespace tarvelon::test
