// The input and screen buffers: bytes come out as they went in, also where a
// CR LF pair or a printout crosses the end of a buffer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace tarvelon::test {
namespace {

constexpr std::size_t kBuffer = 1 << 16;

std::string read_all(const std::string& bytes) {
    char name[] = "/tmp/tarvelon-input-XXXXXX";
    int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    platform::InputFile in;
    EXPECT_TRUE(platform::open_input(in, name));
    std::string out;
    for (int c; (c = platform::read_byte(in)) >= 0;) out += static_cast<char>(c);
    EXPECT_EQ(platform::read_byte(in), -1) << "the end stays the end";
    platform::close_input(in);
    ::unlink(name);
    return out;
}

struct InputCase {
    const char* what;
    std::string bytes;
    std::string expected;
};

TEST(InputBuffer, CarriageReturnsBeforeLineFeedsAreDropped) {
    const std::string fill(kBuffer - 1, 'a');
    const InputCase cases[] = {
        {"empty file", "", ""},
        {"CR LF", "x\r\ny\r\n", "x\ny\n"},
        {"lone CR kept", "x\ry", "x\ry"},
        {"CR CR LF", "x\r\r\n", "x\r\n"},
        {"CR at the end", "x\r", "x\r"},
        {"CR LF across the buffer end", fill + "\r\nz", fill + "\nz"},
        {"CR at the buffer end, no LF", fill + "\rz", fill + "\rz"},
        {"CR as the last byte of a full buffer", std::string(kBuffer - 1, 'b') + "\r",
         std::string(kBuffer - 1, 'b') + "\r"},
        {"bytes 0 and 255", std::string("\0\xff\r\n", 4), std::string("\0\xff\n", 3)},
    };
    for (const InputCase& c : cases) {
        EXPECT_EQ(read_all(c.bytes), c.expected) << c.what;
    }
}

TEST(InputBuffer, RewindStartsAgainFromTheFirstByte) {
    char name[] = "/tmp/tarvelon-input-XXXXXX";
    int fd = ::mkstemp(name);
    std::string bytes(kBuffer + 10, 'q');
    bytes[0] = 'F';
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    platform::InputFile in;
    ASSERT_TRUE(platform::open_input(in, name));
    for (std::size_t i = 0; i < kBuffer + 5; ++i) platform::read_byte(in);
    platform::rewind_input(in);
    EXPECT_EQ(platform::read_byte(in), 'F');
    std::size_t rest = 0;
    while (platform::read_byte(in) >= 0) ++rest;
    EXPECT_EQ(rest, bytes.size() - 1);
    platform::close_input(in);
    ::unlink(name);
}

// The size hint is the file's size; a device has none.
TEST(InputBuffer, SizeHintIsTheFileSize) {
    char name[] = "/tmp/tarvelon-input-XXXXXX";
    int fd = ::mkstemp(name);
    const std::string bytes(kBuffer + 3, 'h');
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    platform::InputFile in;
    ASSERT_TRUE(platform::open_input(in, name));
    EXPECT_EQ(platform::input_size_hint(in), bytes.size());
    platform::close_input(in);
    ::unlink(name);
    ASSERT_TRUE(platform::open_input(in, "/dev/null"));
    EXPECT_EQ(platform::input_size_hint(in), 0u);
    platform::close_input(in);
    EXPECT_EQ(platform::input_size_hint(in), 0u) << "no file open";
}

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
