// What documents ask of the platform: source text as characters, the paper
// size of the system, the day of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tarvelon::test {
namespace {

std::u32string decoded(const std::string& bytes) {
    std::u32string out;
    platform::decode_source_text(bytes, out);
    return out;
}

TEST(PdfPages, SourceTextIsUtf8OrCodePage437) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"int x;", U"int x;"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x94\x82 \xF0\x9F\x98\x80", U"\u2502 \U0001F600"},
        {"r\xE9sum\xE9", U"r\u0398sum\u0398"},          // Latin-1 bytes: code page 437
        {"\xB3\xC4", U"\u2502\u2500"},                   // code page 437 lines
        {"\xC3", U"\u251C"},                              // a UTF-8 start with nothing after it
        {"\xC0\xAF", U"\u2514\u00BB"},                   // an overlong form
        {"\xED\xA0\x80", U"\u03C6\u00E1\u00C7"},         // a surrogate
        {"\xE2\x82", U"\u0393\u00E9"},                   // cut short
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(decoded(bytes), expected) << bytes;
}

TEST(PdfPages, ThePaperSizeOfTheSystem) {
    struct Case {
        const char* variable;
        const char* file;
        const char* locale;
        const char* paper;
    };
    const Case cases[] = {
        {"letter", "a4\n", "de_DE.UTF-8", "letter"},
        {"A4", "", "en_US.UTF-8", "a4"},
        {"", "# the paper\n  letter\n", "de_DE.UTF-8", "letter"},
        {"", "a4", "en_US.UTF-8", "a4"},
        {"legal", "", "en_CA.UTF-8", "letter"},
        {"", "", "fr_FR.UTF-8", "a4"},
        {"", "", "en_US", "letter"},
        {"", "", "es_MX.utf8@euro", "letter"},
        {"", "", "C.UTF-8", ""},
        {"", "", "POSIX", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::paper_size_from(c.variable, c.file, c.locale), c.paper)
            << c.variable << "|" << c.file << "|" << c.locale;
    }
}

TEST(PdfPages, TheDayOfTheRunFromSourceDateEpoch) {
    ::setenv("SOURCE_DATE_EPOCH", "1234567890", 1);
    EXPECT_EQ(platform::run_date(false), "2009-02-13");
    EXPECT_EQ(platform::run_date(true), "2009-02-13T23:31:30");
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(platform::run_date(false).size(), 10u);
}

}  // namespace
}  // namespace tarvelon::test
