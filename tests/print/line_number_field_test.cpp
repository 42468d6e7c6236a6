// The line-number field of a numbered printout, which the printout writes
// digit by digit instead of through a formatted print: every line number of
// a long file, in each width and past the wrap at ten thousand.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace tarvelon::test {
namespace {

const std::string V = "\xB3";

// Lines up to 9999 show their number right-aligned in four columns; from
// 10000 on, the last four digits with their zeros.
std::string expected_field(int n) {
    std::string digits = std::to_string(n);
    if (n >= 10000) return digits.substr(digits.size() - 4);
    return std::string(4 - digits.size(), ' ') + digits;
}

TEST(LineNumberField, EveryLineOfALongFile) {
    const int lines = 21000;
    std::string source;
    for (int i = 0; i < lines; ++i) source += "x\n";
    RunResult r = run_on_source({"/S", "/NORMAL", "/NUMBER"}, source);
    ASSERT_EQ(r.code, 0);
    std::size_t at = r.out.find(expected_field(1) + V + "x\n");
    ASSERT_NE(at, std::string::npos);
    for (int n = 1; n <= lines; ++n) {
        std::string line = expected_field(n) + V + "x\n";
        ASSERT_EQ(r.out.compare(at, line.size(), line), 0) << "line " << n << ": " << r.out.substr(at, 8);
        at += line.size();
    }
    EXPECT_EQ(r.out.substr(at), expected_field(lines + 1) + V);
}

// Each line of the file names its own number, so that the field printed
// before it can be found without counting; the fields are written out here
// by hand.
TEST(LineNumberField, SpotChecks) {
    const struct {
        int n;
        const char* field;
    } cases[] = {{1, "   1"}, {9, "   9"}, {10, "  10"}, {99, "  99"}, {100, " 100"},
                 {1000, "1000"}, {9999, "9999"}, {10000, "0000"}, {10007, "0007"},
                 {10070, "0070"}, {10700, "0700"}, {17000, "7000"}, {20000, "0000"}};
    std::string source;
    for (int n = 1; n <= 20000; ++n) source += "L" + std::to_string(n) + "\n";
    RunResult r = run_on_source({"/S", "/NORMAL", "/NUMBER"}, source);
    ASSERT_EQ(r.code, 0);
    for (const auto& c : cases) {
        const std::string text = V + "L" + std::to_string(c.n) + "\n";
        std::size_t at = r.out.find(text);
        ASSERT_NE(at, std::string::npos) << c.n;
        ASSERT_GE(at, 5u) << c.n;
        EXPECT_EQ(r.out[at - 5], '\n') << c.n << ": the field starts the line";
        EXPECT_EQ(r.out.substr(at - 4, 4), c.field) << c.n;
    }
}

}  // namespace
}  // namespace tarvelon::test
