// The option language: each option's effect on the settings, the keyword
// rules, numbers, code lists, and what the parser steps over.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "options/parser.h"
#include "options/settings.h"

namespace tarvelon::test {
namespace {

using options::OutputTarget;
using options::settings;
using options::Settings;

// Parses one option text from fresh defaults; gives back what is left.
std::string parse(const std::string& text) {
    // The settings are global and keep what the last text did, so each text starts from the
    // defaults. Italics are switched on afterwards, because set_defaults could undo it.
    options::set_defaults();
    settings.use_italics = 1;
    options::use_option_text(text);
    options::parse_options();
    // The cursor stands where the options ended, so this is the part that will be read as file
    // names. An empty result means the whole text was used up.
    return options::source.text.substr(options::source.option_cursor);
}

// The check is a function because a row often looks at two or three fields at once. It gives only
// true or false, so the trace with the option text is what identifies a failed row.
struct OptionCase {
    const char* text;
    std::function<bool(const Settings&)> holds;
    const char* rest;   // the text left for the file names
};

// Whole keywords are tried before single letters: /SIDE is the side bar, but /SCREEN is /S with
// CREEN left over. Extra letters after a keyword are skipped, as in /PRINTOUT. An unknown option
// is passed over up to the next slash or blank, so /ZAP/S still selects the screen. The first word
// that is no option ends the reading, which leaves "prog.c /S" untouched.
TEST(Options, EffectsOnTheSettings) {
    // Codes are cut to a byte and zeros are dropped: in /Pi0,27,256,300 the 0 and the 256 vanish
    // and 300 becomes 44, so two bytes remain. Widths are stored less one, 200 as 199, and 201 or
    // 1 leaves the default 79. A format text is held to four characters, so 4Axyz is kept as 4Axy.
    // A number too large for an int becomes INT_MAX, and /T0 gives 8.
    const OptionCase cases[] = {
        {"/s", [](const Settings& s) { return s.output_target == OutputTarget::Screen && s.profile.comment_on_codes.empty(); }, ""},
        {"-S x.c", [](const Settings& s) { return s.output_target == OutputTarget::Screen; }, "x.c"},
        {"/SCREEN", [](const Settings& s) { return s.output_target == OutputTarget::Screen; }, "CREEN"},
        {"/S/Q", [](const Settings& s) { return s.output_target == OutputTarget::Screen && s.quick_boxes == 1; }, ""},
        {"/SIDE", [](const Settings& s) { return s.print_side_bar == 1 && s.output_target == OutputTarget::Printer; }, ""},
        {"/f", [](const Settings& s) { return s.output_target == OutputTarget::File && s.reformat == 0; }, ""},
        {"/pi27,52", [](const Settings& s) { return s.profile.init_codes == "\x1b" "4"; }, ""},
        {"/Pih1b,H3a", [](const Settings& s) { return s.profile.init_codes == "\x1b:"; }, ""},
        {"/Pf27,h34", [](const Settings& s) { return s.profile.final_codes == "\x1b" "4"; }, ""},
        {"/Pn13,10", [](const Settings& s) { return s.profile.line_end_text == "\r\n"; }, ""},
        {"/P/*27,52/P*/27,53", [](const Settings& s) { return s.profile.comment_on_codes == "\x1b" "4" && s.profile.comment_off_codes == "\x1b" "5"; }, ""},
        {"/Pi/S", [](const Settings& s) { return s.profile.init_codes.empty() && s.output_target == OutputTarget::Screen; }, ""},
        {"/Pi0,27,256,300", [](const Settings& s) { return s.profile.init_codes == std::string("\x1b\x2c"); }, ""},
        {"/P*x27", [](const Settings& s) { return s.profile.comment_off_codes == "\x1b" "5"; }, "27"},
        {"/P/x", [](const Settings& s) { return s.profile.comment_on_codes == "\x1b" "4"; }, ""},
        {"/PiHx", [](const Settings& s) { return s.profile.init_codes.empty(); }, "Hx"},
        {"/INDEX", [](const Settings& s) { return s.make_index && s.number_lines && s.tree_before_index == 0 && !s.use_exclusions; }, ""},
        {"/INDEX/TREE", [](const Settings& s) { return s.make_index && s.make_tree && s.tree_before_index == 0; }, ""},
        {"/TREE/INDEX", [](const Settings& s) { return s.make_index && s.make_tree && s.tree_before_index == 1; }, ""},
        {"/INDEXC", [](const Settings& s) { return s.make_index && s.use_exclusions; }, ""},
        {"/indexes", [](const Settings& s) { return s.make_index && !s.use_exclusions; }, ""},
        {"/TREEM", [](const Settings& s) { return s.make_tree && s.tree_modules; }, ""},
        {"/TREES", [](const Settings& s) { return s.make_tree && !s.tree_modules; }, ""},
        {"/PRINTOUT", [](const Settings& s) { return s.print_boxes == 1; }, ""},
        {"/NUMBERS", [](const Settings& s) { return s.number_lines == 1 && s.print_normal == 0; }, ""},
        {"/NORMAL", [](const Settings& s) { return s.print_normal == 1 && s.number_lines == 0; }, ""},
        {"/Pw132", [](const Settings& s) { return s.line_width == 131; }, ""},
        {"/Pw201", [](const Settings& s) { return s.line_width == 79; }, ""},
        {"/Pw200", [](const Settings& s) { return s.line_width == 199; }, ""},
        {"/Pw 40", [](const Settings& s) { return s.line_width == 39; }, ""},
        {"/Pw132/PRINT", [](const Settings& s) { return s.line_width == 131 && s.print_boxes; }, ""},
        {"/Pw1", [](const Settings& s) { return s.line_width == 79; }, ""},
        {"/Pw-5/Q", [](const Settings& s) { return s.line_width == 79 && s.quick_boxes; }, ""},
        {"/Pw", [](const Settings& s) { return s.line_width == 79; }, ""},
        {"/T4", [](const Settings& s) { return s.input_tab_size == 4 && s.output_tab_size == 0; }, ""},
        {"/T0", [](const Settings& s) { return s.input_tab_size == 8; }, ""},
        {"/T8,4", [](const Settings& s) { return s.input_tab_size == 8 && s.output_tab_size == 4; }, ""},
        {"/FORMAT(4Ax)", [](const Settings& s) { return s.reformat == 1 && s.format_text == "4Ax"; }, ""},
        {"/FORMAT(4Axy)", [](const Settings& s) { return s.format_text == "4Axy"; }, ""},
        {"/FORMAT(4Axyz)/Q", [](const Settings& s) { return s.format_text == "4Axy" && s.quick_boxes; }, ""},
        {"/FORMAT(ab", [](const Settings& s) { return s.format_text == "ab"; }, ""},
        {"/FORMAT(4.) prog.c", [](const Settings& s) { return s.format_text == "4."; }, "prog.c"},
        {"/FORMAT(da`)/Q", [](const Settings& s) { return s.format_text == "da`" && s.quick_boxes; }, ""},
        {"/FORMAT", [](const Settings& s) { return s.reformat == 1 && s.format_text == "da`"; }, ""},
        {"/FORMAT prog.c", [](const Settings& s) { return s.reformat == 1; }, "prog.c"},
        {"/JOVARK", [](const Settings& s) { return s.reformat == 1 && s.format_text == "`e`4"; }, ""},
        {"/C4", [](const Settings& s) { return s.profile.comment_on_codes == "\x1b[34m" && s.output_target == OutputTarget::Screen && s.printer_subtype == 4 && s.printer_kind == options::kPrinterAnsi; }, ""},
        {"/C", [](const Settings& s) { return s.profile.comment_on_codes == "\x1b[31m" && s.output_target == OutputTarget::Screen; }, ""},
        {"/E1", [](const Settings& s) { return s.printer_kind == options::kPrinterDotMatrix && s.extra_lines == 1 && s.printer_subtype == 1; }, ""},
        {"/E5", [](const Settings& s) { return s.printer_kind == options::kPrinterDefault && s.profile.comment_on_codes.empty(); }, ""},
        {"/L9", [](const Settings& s) { return s.printer_kind == options::kPrinterDefault && s.profile.init_codes.empty() && s.profile.comment_on_codes.empty(); }, ""},
        {"/L1", [](const Settings& s) { return s.printer_kind == options::kPrinterLaser && s.profile.init_codes == "\x1b(0U"; }, ""},
        {"/E", [](const Settings& s) { return s.printer_kind == options::kPrinterDefault && s.profile.comment_on_codes == "\x1b" "4"; }, ""},
        {"/L", [](const Settings& s) { return s.printer_kind == options::kPrinterDefault && s.profile.comment_on_codes == "\x1b" "4"; }, ""},
        {"/A", [](const Settings& s) { return s.printer_kind == options::kPrinterAscii && s.profile.box_chars[options::kDoubleVertical] == ':'; }, ""},
        {"/X", [](const Settings& s) { return s.extra_lines == 1; }, ""},
        {"/X/X", [](const Settings& s) { return s.extra_lines == 0; }, ""},
        {"/{", [](const Settings& s) { return s.show_braces == 0; }, ""},
        {"/!", [](const Settings& s) { return s.ignore_printer_status == 1; }, ""},
        {"/PAUSE60", [](const Settings& s) { return s.pause_pages && s.page_length == 60; }, ""},
        {"/PAUSE", [](const Settings& s) { return s.pause_pages && s.page_length == 0; }, ""},
        {"/PAGEh10", [](const Settings& s) { return s.form_feeds && s.page_length == 10; }, ""},
        {"/PAGE 60", [](const Settings& s) { return s.form_feeds && s.page_length == 0; }, "60"},
        {"/PAUSE99999999999999", [](const Settings& s) { return s.page_length == INT_MAX; }, ""},
        {"/ZAP/S", [](const Settings& s) { return s.output_target == OutputTarget::Screen; }, ""},
        {"/ZAP x.c", [](const Settings& s) { return s.output_target == OutputTarget::Printer; }, "x.c"},
        {"/INDE/Q", [](const Settings& s) { return !s.make_index && s.quick_boxes; }, ""},
        {"/FO", [](const Settings& s) { return s.reformat == 0 && s.output_target == OutputTarget::Printer; }, ""},
        {"/Px/Q", [](const Settings& s) { return s.quick_boxes == 1; }, ""},
        {"/", [](const Settings& s) { return s.output_target == OutputTarget::Printer; }, ""},
        {"prog.c /S", [](const Settings& s) { return s.output_target == OutputTarget::Printer; }, "prog.c /S"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string rest = parse(c.text);
        EXPECT_TRUE(c.holds(settings));
        EXPECT_EQ(rest, c.rest);
    }
    // Leaves the shared settings clean for other tests in the same process.
    options::set_defaults();
}

TEST(Options, LongCodeListsAndWords) {
    std::string list = "/Pi";
    // i % 255 + 1 runs from 1 to 255 and is never 0: 254 gives 255 and 255 gives 1 again. A zero
    // would be dropped from the list and the count would fall short of 500. The comma after the
    // last number adds no code.
    for (int i = 1; i <= 500; ++i) list += std::to_string(i % 255 + 1) + ",";
    parse(list);
    EXPECT_EQ(settings.profile.init_codes.size(), 500u);
    // An unknown word of 1000 letters is passed over like a short one, and the /S behind it must
    // still take effect.
    std::string word = "/" + std::string(1000, 'Z');
    EXPECT_EQ(parse(word + "/S"), "");
    EXPECT_EQ(settings.output_target, OutputTarget::Screen);
    options::set_defaults();
}

TEST(Options, NumbersInTheNextCommandLineWord) {
    options::set_defaults();
    // When the options come as separate words, a number may stand in the word after its option,
    // and after the comma of /T4, as well. In a single text this differs: "/PAGE 60" leaves the 60
    // behind as a file name.
    options::use_command_line({"/PAGE", "60", "/Pw", "41", "/T4,", "2", "a.c"});
    options::parse_options();
    EXPECT_EQ(settings.page_length, 60);
    EXPECT_EQ(settings.line_width, 40);
    EXPECT_EQ(settings.input_tab_size, 4);
    EXPECT_EQ(settings.output_tab_size, 2);
    // The words used as numbers are gone from the text, so only the file name is left.
    EXPECT_EQ(options::source.text, "a.c");
    options::set_defaults();
}

TEST(Options, MatchKeywordNeverAbbreviates) {
    options::set_defaults();
    // The cursor is at 2, behind the slash and the first letter, which is where match_keyword
    // expects it. One missing letter is enough for a refusal, and the cursor must then stay put so
    // that another keyword can be tried at the same place.
    options::use_option_text("/TRE", 2);
    EXPECT_FALSE(options::match_keyword("TREE"));
    EXPECT_EQ(options::source.option_cursor, 2u);
    options::use_option_text("/treeXY z", 2);
    EXPECT_TRUE(options::match_keyword("TREE"));
    // The seven characters of /treeXY are passed, so the letters after the keyword are skipped and
    // the cursor stops on the blank.
    EXPECT_EQ(options::source.option_cursor, 7u);
}

TEST(Options, CodeListText) {
    EXPECT_EQ(options::format_code_list("\x1b" "4"), "27,52");
    EXPECT_EQ(options::format_code_list(""), "");
    // Bytes count as unsigned: \xff is written as 255, not as -1. There is a comma between two
    // codes and none at the end.
    EXPECT_EQ(options::format_code_list("\xff\x01"), "255,1");
}

TEST(OptionsEndToEnd, UnrecognisedOptionMessage) {
    RunResult r = run_tarvelon({.args = {"/ZAP/S", "a.c"}, .files = {{"a.c", ""}}});
    // An unknown option does not stop the run. The file is still printed, on the screen because
    // the /S inside the same word is obeyed, and the exit code 5 records the problem.
    EXPECT_EQ(r.code, 5);
    EXPECT_NE(r.err.find("I don't recognise option '/ZAP/S'.\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("a.c"), std::string::npos);
    // The message shows a slash even though the option was given with a dash, and it ends with its
    // own word.
    r = run_tarvelon({.args = {"-Px", "/S", "a.c"}, .files = {{"a.c", ""}}});
    EXPECT_NE(r.err.find("I don't recognise option '/Px'.\n"), std::string::npos) << r.err;
}

TEST(OptionsEndToEnd, AbsolutePathsAreFileNames) {
    std::string path = std::string(TARVELON_TEST_DIR) + "/options/fixtures/abs.c";
    // The path starts with a slash like an option, but it names an existing file. The /S before it
    // is still read as an option.
    RunResult r = run_tarvelon({.args = {"/S", path}});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find(path), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("recognise"), std::string::npos) << r.err;
    // With the path first, the options are over before /S is reached. It is therefore looked for
    // as the file /S.C, and standard output stays empty because the screen was never selected.
    r = run_tarvelon({.args = {path, "/S"}});
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("I can't find \"/S.C\""), std::string::npos) << r.err;
}

TEST(OptionsEndToEnd, DoubleDashEndsTheOptions) {
    RunResult r = run_tarvelon({.args = {"/S", "--", "/Q"}, .files = {{"a.c", ""}}});
    // The code for a file that can't be found is 4, where an unrecognised option would have given
    // 5. So the word after the double dash was really taken as a name, with .C added to it.
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find("I can't find \"/Q.C\""), std::string::npos) << r.err;
}

// The word rules of a POSIX command line: "--" ends the options, and a word
// that names an existing file by an absolute path is a file name.
TEST(PosixWords, DoubleDashAndAbsolutePaths) {
    // mkdtemp writes the name it chose over the six X's, so this must be an array that can be
    // changed and not a pointer to a literal.
    char tmpl[] = "/tmp/tarvelon-abs-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::string abs_c = dir + "/Prog.c";
    std::string abs_lnk = dir + "/list.lnk";
    // The list file names a.obj, and the run is expected to print a.C for it. Binary mode keeps
    // the bytes exactly as given here.
    for (const auto& [path, text] : {std::pair{abs_c, std::string("x\n")}, std::pair{abs_lnk, std::string("a.obj\n")}}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err_part;   // "" when none is looked for
        int code;
    };
    // "--" without a name after it prints nothing and is no error. A missing second file gives
    // code 4, but what was printed for the first one stays. For the folder only Prog.c appears,
    // although list.lnk lies beside it.
    const Case cases[] = {
        {{"/S", "--", "-x.c"}, title("-x.c"), "", 0},
        {{"/S", "--"}, "", "", 0},
        {{"--", "/S"}, "", "I can't find \"/S.C\"", 4},
        {{"/S", "/NORMAL", abs_c, "/Q"}, title(abs_c) + "x\n", "I can't find \"/Q.C\"", 4},
        {{"/S", abs_lnk}, title("a.C"), "", 0},
        // A folder stands for its C files.
        {{"/S", dir}, title(abs_c), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunResult r = run_tarvelon({.args = c.args, .files = {{"-x.c", ""}, {"a.C", ""}}});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(visible(r.out), visible(c.out));
        // Whatever else happens, a path or a word after "--" must not be reported as an unknown
        // option.
        EXPECT_FALSE(contains(r.err, "recognise")) << r.err;
        if (!c.err_part.empty()) {
            EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
        }
    }
    // The directory still holds the two files, so it is removed with its contents. The checks
    // above are EXPECTs, and a failed one does not keep the test from getting here.
    std::system(("rm -rf " + dir).c_str());
}

// /Pw whose number is the next command-line word: a width that is too small
// is reported with that word, and the options go on after it.
TEST(WidthOption, NumberInTheNextWord) {
    struct Case {
        std::vector<std::string> args;
        const char* message;   // nullptr: no message
        // The width the title is printed with, which is one less than the number given: 41 makes
        // 40, and a refused number leaves 79.
        int width;
    };
    // In the third row the 0 is refused and reported with its whole word, then reading goes on
    // inside that word at /Pw21, which sets 20. In the last row a.c is no number, so it is not
    // used up by /Pw and stays the file name.
    const Case cases[] = {
        {{"/S", "/Pw", "41", "a.c"}, nullptr, 40},
        {{"/S", "/Pw", "1", "a.c"}, "I don't recognise option '/Pw 1'.\n", 79},
        {{"/S", "/Pw", "0/Pw21", "a.c"}, "I don't recognise option '/Pw 0/Pw21'.\n", 20},
        {{"/S", "/Pw", "a.c"}, "I don't recognise option '/Pw'.\n", 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        RunResult r = run_tarvelon({.args = c.args, .files = {{"a.c", ""}}});
        // An option that is not recognised leaves its mark on the exit code.
        EXPECT_EQ(r.code, c.message != nullptr ? 5 : 0);
        EXPECT_EQ(visible(r.out), visible(title("a.c", c.width)));
        if (c.message != nullptr) {
            EXPECT_TRUE(contains(r.err, c.message)) << visible(r.err);
        } else {
            EXPECT_FALSE(contains(r.err, "recognise")) << visible(r.err);
        }
    }
}

// A tab size larger than a 16-bit number is held at 32767: the tab after one
// character gives 32766 blanks, and the line is then broken at the width.
TEST(TabOption, HugeInputTabSizeIsHeldAtTheLargest) {
    // The first value is the limit itself and the second is too large even for a 32-bit number.
    // Both must print the same, so the number has to be held back before it serves as a tab size.
    for (const char* option : {"/T32767", "/T99999999999"}) {
        SCOPED_TRACE(option);
        RunResult r = run_tarvelon({.args = {"/S", option, "/NORMAL", "t.c"}, .files = {{"t.c", "a\tb\n"}}});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, title("t.c") + "a" + repeat(' ', 32766) + "b\n\n");
    }
}

TEST(OptionsEndToEnd, HelpAndVersion) {
    RunResult r = run_tarvelon({.args = {"--help"}});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("/PRINT"), std::string::npos);
    EXPECT_EQ(r.err, "");
    r = run_tarvelon({.args = {"--version"}});
    EXPECT_EQ(r.code, 0);
    // rfind with position 0 can match only at the start of the text, so this asks whether the
    // output begins with the program's name and a blank.
    EXPECT_EQ(r.out.rfind("tarvelon ", 0), 0u);
}

}  // namespace
}  // namespace tarvelon::test
