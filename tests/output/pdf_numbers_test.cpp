// The page's numbers written as printf writes them: the conversions the PDF
// library asks for, worked out by hand, then checked against the C library
// over many values of the kinds a page holds.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>

#include "output/pdf/numbers.h"

namespace tarvelon::output::pdf {
namespace {

struct Written {
    int length;
    std::string text;
};

// format_number's result, with room for `size` bytes; length -1 where it
// leaves the value to the C library.
Written written(std::size_t size, const char* format, ...) {
    char out[128] = "untouched";
    std::va_list args;
    va_start(args, format);
    const int length = format_number(out, size, format, args);
    va_end(args);
    return {length, out};
}

std::string libc(const char* format, double value) {
    char out[128];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

TEST(PdfNumbers, FixedDecimals) {
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%f", 0, "0.000000"},
        {"%f", 1.5, "1.500000"},
        {"%f", -602, "-602.000000"},
        {"%f", 841.89, "841.890000"},
        {"%f", 59.8284, "59.828400"},
        {"%f", 0.1234567, "0.123457"},    // rounded up
        {"%f", 0.1234564, "0.123456"},    // rounded down
        {"%f", 9.9999999, "10.000000"},   // carried into the whole part
        {"%f", -0.0, "-0.000000"},        // the sign kept
        {"%f", -0.0000001, "-0.000000"},
        {"%.0f", 7.75, "8"},               // no decimal point
        {"%.3f", 2.0004, "2.000"},
        {"%.18f", 0, "0.000000000000000000"},
    };
    for (const auto& c : cases) {
        const Written w = written(128, c.format, c.value);
        EXPECT_EQ(w.text, c.expected) << c.format << " " << c.value;
        EXPECT_EQ(w.length, static_cast<int>(w.text.size()));
    }
    // The precision as an argument.
    const Written w = written(128, "%.*f", 2, 3.14159);
    EXPECT_EQ(w.text, "3.14");
}

TEST(PdfNumbers, Integers) {
    const Written cases[] = {
        written(128, "%d", 0),
        written(128, "%d", -42),
        written(128, "%d", 2147483647),
        written(128, "%u", 4000000000u),
        written(128, "%x", 255),
        written(128, "%X", 255),
        written(128, "%02x", 7),
        written(128, "%0*x", 4, 255),
        written(128, "%05d", -42),
        written(128, "%5d", -42),
        written(128, "%ld", -9000000000L),
        written(128, "%lu", 9000000000UL),
    };
    const char* expected[] = {"0",    "-42",   "2147483647", "4000000000", "ff",          "FF",
                              "07",   "00ff",  "-0042",      "  -42",      "-9000000000", "9000000000"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].text, expected[i]) << i;
        EXPECT_EQ(cases[i].length, static_cast<int>(cases[i].text.size())) << i;
    }
}

TEST(PdfNumbers, TooLittleRoomKeepsTheStartAndTellsTheWholeLength) {
    Written w = written(4, "%d", 123456);
    EXPECT_EQ(w.length, 6);
    EXPECT_EQ(w.text, "123");
    w = written(1, "%f", 1.25);
    EXPECT_EQ(w.length, 8);
    EXPECT_EQ(w.text, "");
}

TEST(PdfNumbers, LeftToTheCLibrary) {
    const Written cases[] = {
        written(128, "%f", 0.5e-6),            // halfway, as far as a double tells
        written(128, "%.0f", 2.5),             // exactly halfway
        written(128, "%f", 1e300),             // more digits than a machine word
        written(128, "%f", 1.0 / 0.0),
        written(128, "%.19f", 0.0),
        written(128, "%g", 1.0),
        written(128, "%s", "text"),
        written(128, "x%d", 1),                // more than the conversion
        written(128, "%d%d", 1, 2),
        written(128, "%8f", 1.0),
    };
    for (const Written& w : cases) {
        EXPECT_EQ(w.length, -1);
        EXPECT_EQ(w.text, "untouched");
    }
}

// Where it gives an answer it is the C library's, for positions on a page,
// glyph advances, and values of every size it takes.
TEST(PdfNumbers, TheSameAsTheCLibrary) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> page(-1000.0, 1000.0);
    std::uniform_int_distribution<int> thousandths(-1000000, 1000000);
    std::uniform_int_distribution<int> exponent(-30, 40);
    int answered = 0;
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        switch (i % 3) {
            case 0: value = page(random); break;
            case 1: value = thousandths(random) / 1000.0; break;
            default: value = std::ldexp(page(random), exponent(random)); break;
        }
        for (const char* format : {"%f", "%.3f", "%.0f"}) {
            const Written w = written(128, format, value);
            if (w.length < 0) continue;
            ++answered;
            ASSERT_EQ(w.text, libc(format, value)) << format << " " << value;
        }
    }
    EXPECT_GT(answered, 500000);
}

}  // namespace
}  // namespace tarvelon::output::pdf
