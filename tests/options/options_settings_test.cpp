// The settings record: defaults, the printer profiles and their completion;
// the profiles end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "options/settings.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::options;

// One row: the selector handed to select_printer_profile and the settings expected after it. The
// selector is an int because it mixes characters with small numbers: '0' gives a dot matrix
// profile, 0 a laser one.
struct ProfileCase {
    int letter;
    const char* init;
    const char* final_;
    const char* on;
    const char* off;
    int kind;
    int extra_lines;
    unsigned char horizontal;   // single horizontal after installing over the IBM set
    unsigned char junction;
};

TEST(Settings, EveryProfileRow) {
    // Literals are split where a hex digit follows the escape: "\x1b4" would be read as one
    // oversized hex escape, while "\x1b@" can stay whole. The last two rows, '7' and 9, stand for
    // selectors without a profile of their own: empty codes, the default kind and the IBM box
    // characters.
    const ProfileCase cases[] = {
        {'I', "", "", "\x1b" "4", "\x1b" "5", kPrinterDefault, 0, 0xC4, 0xC3},
        {'A', "", "", "", "", kPrinterAscii, 0, '-', '|'},
        {'0', "", "", "", "", kPrinterDotMatrix, 0, 0xC4, 0xC3},
        {'1', "\x1b" "A\x08", "\x1b@", "\x1b" "4", "\x1b" "5", kPrinterDotMatrix, 1, 0x9D, 0x9C},
        {'2', "\x1bR\x0a\x1b" "1", "\x1b@", "\x1bR\x13", "\x1bR\x0a", kPrinterDotMatrix, 1, 0xB5, 0xB3},
        {'3', "", "\x1b@", "\x1b" "4", "\x1b" "5", kPrinterDotMatrix, 0, 0x95, 0x93},
        {0, "", "", "", "", kPrinterLaser, 0, 0xC4, 0xC3},
        {1, "\x1b(0U", "\x1b)0U", "\x1b(s1S", "\x1b(s0S", kPrinterLaser, 0, 0xC4, 0xC3},
        {2, "\x1b(10U", "\x1b)10U", "\x1b(s1S", "\x1b(s0S", kPrinterLaser, 0, 0xC4, 0xC3},
        {3, "\x1b(44X", "\x1b(0X\x0c", "\x1b(45X", "\x1b(44X", kPrinterLaser, 0, 0xC4, 0xC3},
        {'C', "", "", "\x1b[31m", "\x1b[0m", kPrinterAnsi, 0, 0xC4, 0xC3},
        {'7', "", "", "", "", kPrinterDefault, 0, 0xC4, 0xC3},
        {9, "", "", "", "", kPrinterDefault, 0, 0xC4, 0xC3},
    };
    for (const ProfileCase& c : cases) {
        // The selector is traced as an int, so a failure in row 'I' shows 73.
        SCOPED_TRACE(c.letter);
        // Each row has to start from defaults, because a selection can leave codes of the previous
        // one in place.
        set_defaults();
        // Starting from 1 makes the rows that expect 0 show that installing really writes the
        // field.
        settings.extra_lines = 1;
        select_printer_profile(c.letter, true);
        EXPECT_EQ(settings.profile.init_codes, c.init);
        EXPECT_EQ(settings.profile.final_codes, c.final_);
        EXPECT_EQ(settings.profile.comment_on_codes, c.on);
        EXPECT_EQ(settings.profile.comment_off_codes, c.off);
        EXPECT_EQ(settings.printer_kind, c.kind);
        EXPECT_EQ(settings.extra_lines, c.extra_lines);
        EXPECT_EQ(settings.profile.box_chars[kSingleHorizontal], c.horizontal);
        EXPECT_EQ(settings.profile.box_chars[kJunction], c.junction);
        EXPECT_EQ(settings.profile.line_end_text, "\n");
    }
    // The settings are global to the process, so later tests would otherwise see the last row's
    // profile.
    set_defaults();
}

TEST(Settings, WithoutInstallingExtraLinesStay) {
    set_defaults();
    settings.extra_lines = 0;
    // With false the codes are still loaded, but the one extra line that '1' installs with true is
    // not.
    select_printer_profile('1', false);
    EXPECT_EQ(settings.extra_lines, 0);
    EXPECT_EQ(settings.profile.init_codes, "\x1b" "A\x08");
    set_defaults();
}

TEST(Settings, DotMatrix3KeepsTheLaserInitialisation) {
    set_defaults();
    select_printer_profile(1, true);
    // From defaults '3' leaves the initialisation empty; here the codes of laser 1 stay, while the
    // final codes are replaced.
    select_printer_profile('3', true);
    EXPECT_EQ(settings.profile.init_codes, "\x1b(0U");
    EXPECT_EQ(settings.profile.final_codes, "\x1b@");
    set_defaults();
}

TEST(Settings, Completion) {
    set_defaults();
    settings.use_italics = 1;
    settings.output_target = OutputTarget::Screen;
    complete_settings();
    EXPECT_EQ(settings.page_length, 22);
    EXPECT_EQ(settings.output_tab_size, 999);
    // No profile was selected here: with italics on, the default comment codes are the same as
    // those of 'I'.
    EXPECT_EQ(settings.profile.comment_on_codes, "\x1b" "4");

    set_defaults();
    settings.use_italics = 0;
    settings.number_lines = 1;
    complete_settings();
    EXPECT_EQ(settings.page_length, 60);
    // Line numbers take 5 columns: 79 - 5 = 74.
    EXPECT_EQ(settings.line_width, 74);
    // Completing twice must not take the columns off again, which would give 69.
    complete_settings();
    EXPECT_EQ(settings.line_width, 74);
    EXPECT_TRUE(settings.profile.comment_on_codes.empty());
    EXPECT_TRUE(settings.profile.comment_off_codes.empty());

    set_defaults();
    settings.line_width = 3;
    settings.number_lines = 1;
    complete_settings();
    // 3 - 5 would be negative; the width stops at 1.
    EXPECT_EQ(settings.line_width, 1);
    set_defaults();
}

TEST(Settings, ReformatRedirectsTheOutput) {
    set_defaults();
    settings.reformat = 1;
    complete_settings();
    EXPECT_EQ(settings.output_target, OutputTarget::File);
    // The target chosen before completion moves to print_target, as output_target now names the
    // file.
    EXPECT_EQ(settings.print_target, OutputTarget::Printer);

    set_defaults();
    settings.reformat = 1;
    settings.print_boxes = 1;
    settings.output_target = OutputTarget::Screen;
    complete_settings();
    EXPECT_EQ(settings.output_target, OutputTarget::File);
    EXPECT_EQ(settings.print_target, OutputTarget::Screen);

    set_defaults();
    settings.reformat = 1;
    settings.output_target = OutputTarget::Screen;
    complete_settings();
    // Without print_boxes a screen target is left alone, unlike in the case above.
    EXPECT_EQ(settings.output_target, OutputTarget::Screen);
    set_defaults();
}

// Printer profiles and code options end to end, in a plain printout of a
// comment: the comment-font codes around it, the rule character of the
// title, the final codes at the end of kav.txt. The initialisation codes have
// no stream to go to before kav.txt is opened; on the screen they come first.
TEST(ProfilesEndToEnd, CodesAroundAComment) {
    const std::string comment = "/*c*/\n";
    // 38 + 3 + 37 gives a title 78 columns wide, the odd rule character standing on the left.
    auto titled = [](char rule) {
        return "\n" + repeat(rule, 38) + "a.c" + repeat(rule, 37) + "\n\n\n";
    };
    struct Case {
        std::vector<std::string> options;
        std::string source;
        std::string file;     // kav.txt, "" when none is made
        std::string screen;
    };
    const std::string ibm = titled('\xC4');
    // Option order counts: /C4 after /S colours the comment, before it the colour is lost. Code
    // lists take decimal or h-prefixed hex numbers, so h1b,65 is ESC A and 27,52 is ESC 4. In the
    // /T8,4 rows input stops are 8 and output stops 4: a leading tab becomes two, and of three
    // blanks after "ab" two become a tab and one stays.
    const Case cases[] = {
        {{"/F"}, comment, ibm + "\x1b" "4/*c*/\x1b" "5\n", ""},
        {{"/F", "/L9"}, comment, ibm + comment, ""},
        {{"/F", "/E7"}, comment, ibm + comment, ""},
        {{"/F", "/L1"}, comment, ibm + "\x1b(s1S/*c*/\x1b(s0S\n\x1b)0U", ""},
        {{"/F", "/E2"}, comment, titled('\xB5') + "\x1bR\x13/*c*/\x1bR\x0a\n\n\x1b@", ""},
        {{"/F", "/A"}, comment, titled('-') + comment, ""},
        {{"/C3", "/F"}, comment, ibm + "\x1b[33m/*c*/\x1b[0m\n", ""},
        {{"/F", "/P/*h1b,65", "/P*/66"}, comment, ibm + "\x1b" "A/*c*/B\n", ""},
        {{"/S", "/pi27,52"}, comment, "", "\x1b" "4" + ibm + comment},
        {{"/S", "/C4"}, comment, "", ibm + "\x1b[34m/*c*/\x1b[0m\n"},
        {{"/C4", "/S"}, comment, "", ibm + comment},
        {{"/F", "/T4"}, "\tx\n", ibm + "    x\n", ""},
        {{"/F", "/T8,4"}, "\tx\n", ibm + "\t\tx\n", ""},
        {{"/F", "/T8,4"}, "ab   x\n", ibm + "ab\t x\n", ""},
    };
    for (const Case& c : cases) {
        RunSpec spec{.files = {{"a.c", c.source}}};
        spec.args = c.options;
        spec.args.push_back("/NORMAL");
        spec.args.push_back("a.c");
        // args[1] exists even for a row with one option, since /NORMAL has been appended by now.
        SCOPED_TRACE(spec.args[0] + " " + spec.args[1]);
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(visible(r.out), visible(c.screen));
        // Counted before the map is indexed below, because operator[] would insert an empty entry
        // for an absent file.
        EXPECT_EQ(r.files.count("kav.txt"), c.file.empty() ? 0u : 1u);
        if (!c.file.empty()) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(c.file));
        }
    }
}

}  // namespace
}  // namespace tarvelon::test
