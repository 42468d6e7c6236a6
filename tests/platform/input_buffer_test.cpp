// The input buffer: bytes come out as they went in, also where a CR LF pair
// crosses the end of the buffer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tarvelon::test {
namespace {

constexpr std::size_t kBuffer = 1 << 16;   // the size of the input buffer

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

// A file that fits in the buffer is read once however often it is rewound
// (the branch plan reads it before the printout does): written over after
// the first reading, it still gives what that reading got. A larger one is
// read again from its first byte, rewound before or after its end.
TEST(InputBuffer, AFileThatFitsTheBufferIsReadOnce) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t read_before_rewind;
        bool read_again;
    };
    const Case cases[] = {
        {"small file read whole", 100, 101, false},
        {"small file rewound half read", 100, 50, false},
        {"file one byte short of the buffer", kBuffer - 1, kBuffer, false},
        {"file the size of the buffer", kBuffer, kBuffer + 1, true},
        {"larger file read whole", kBuffer + 10, kBuffer + 11, true},
    };
    for (const Case& c : cases) {
        char name[] = "/tmp/tarvelon-input-XXXXXX";
        int fd = ::mkstemp(name);
        std::string first(c.size, 'a');
        ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        platform::InputFile in;
        ASSERT_TRUE(platform::open_input(in, name));
        for (std::size_t i = 0; i < c.read_before_rewind; ++i) platform::read_byte(in);
        std::string second(c.size, 'b');
        ASSERT_EQ(::pwrite(fd, second.data(), second.size(), 0), static_cast<ssize_t>(second.size()));
        ::close(fd);
        platform::rewind_input(in);
        std::string got;
        for (int ch; (ch = platform::read_byte(in)) >= 0;) got += static_cast<char>(ch);
        EXPECT_EQ(got, c.read_again ? second : first) << c.what;
        platform::close_input(in);
        ::unlink(name);
    }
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

}  // namespace
}  // namespace tarvelon::test
