/*
 * Checks how KAV.BAT is read, rewritten and acted on. Most tests start the real program in a
 * directory of its own, give it a KAV.BAT and the keys for the dialog, then compare the exit code
 * and the files afterwards. The last part reads the file inside the test process instead and looks
 * at the settings directly, which means saving and putting back the file beside the test program.
 * There the order is defaults, write, read, then check, with the format choices loaded separately.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "param_tests.h"
#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "options/config.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "run/driver.h"
#include "options/file_list.h"

namespace tarvelon::test {
namespace {

// Keys as standard input gives them to the dialog: extended keys as a 0 and
// the scan code; the end of the input reads as ESC.
const std::string kEsc = "\x1b";
// After an ESC that leaves the dialog, this key lets the run go ahead and the exit code is 0; a
// second ESC instead ends the program with code 3. Inside the dialog it also opens and closes a
// text entry.
const std::string kEnter = "\r";

// The leftover line of the Default printer's lists, written whenever the
// choices have italics off.
const std::string kDefaultLeftover = "REM Leftover options: /Pi/Pf/P/*27,52/P*/27,53\n";
// Written after the options when the file entries are empty. On reading, these words are skipped
// and do not become file names.
const std::string kBatchParameters = " %1 %2 %3 %4 %5";

// No value and an empty text are different cases. Without a KAV.BAT the dialog starts with the
// screen as output, while an empty one leaves the printer. The program rewrites the file beside
// itself, so it has to be a copy that belongs to this run.
RunResult run_dialog_with(const std::optional<std::string>& kav, const std::string& keys) {
    RunSpec spec;
    spec.own_copy = true;
    spec.stdin_text = keys;
    if (kav) spec.files["bin/KAV.BAT"] = *kav;
    return run_tarvelon(spec);
}

struct ConfigCase {
    const char* what;
    std::optional<std::string> kav;   // KAV.BAT before the run, if any
    std::string keys;
    std::string expected_kav;
    int code;
};

// Lets a failed case be printed by its description; without it googletest would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const ConfigCase& c) { return out << c.what; }

// googletest needs a different name for each instance, so two rows must not have descriptions that
// turn into the same name.
std::string case_name(const ::testing::TestParamInfo<ConfigCase>& info) { return instance_name(info.param.what); }

std::vector<ConfigCase> config_cases() {
    const std::string long_list(1000, 'a');
    std::string all_bytes;
    // Goes through the 256 byte values, among them 0, CR, LF and the control characters. The row
    // uses the text twice, and nothing of it may survive as an option or a name.
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
    std::string thirty_five = "tarvelon/S";
    std::string seventeen = "tarvelon/S";
    // Both texts grow in one loop: the input gets F1 to F35, the expected line stops at F17, the
    // last name the dialog has an entry for.
    for (int i = 1; i <= 35; ++i) {
        thirty_five += " F" + std::to_string(i);
        if (i <= 17) seventeen += " F" + std::to_string(i);
    }
    // The file is written anew, not patched. Word lists come out as EXCLIST before OPRLIST
    // whatever their order was, CR LF becomes LF, and lines such as REM done or a bare PRINT are
    // dropped. PRINT KAV.TXT stays because together with /F it means the spooler. Names are
    // gathered behind the options, so "A /TREE B" turns into "/TREE A B", and the cut-off /PRI
    // disappears while the /F before it is kept.
    return {
        {"first run, ESC then ENTER", std::nullopt, kEsc + kEnter,
         kDefaultLeftover + "tarvelon/S" + kBatchParameters + "\n", 0},
        {"first run, ESC ESC", std::nullopt, kEsc + kEsc,
         kDefaultLeftover + "tarvelon/S" + kBatchParameters + "\n", 3},
        {"no keys at all", std::nullopt, "", kDefaultLeftover + "tarvelon/S" + kBatchParameters + "\n", 3},
        {"a name comes back without its .C", "tarvelon/S PROG\n", kEsc + kEsc, "tarvelon/S PROG\n", 3},
        {"batch parameters are no names", "tarvelon/S %1 %2 %3 %4 %5\n", kEsc + kEsc,
         "tarvelon/S" + kBatchParameters + "\n", 3},
        {"format text with its digit", "REM The format style is (sio3).\ntarvelon/S\n", kEsc + kEsc,
         "REM The format style is (sio3).\ntarvelon/S" + kBatchParameters + "\n", 3},
        {"spooler line", "tarvelon/F PROG\nPRINT KAV.TXT\n", kEsc + kEsc,
         "tarvelon/F PROG\nPRINT KAV.TXT\n", 3},
        {"file without spooler", "tarvelon/F PROG\nREM done\n", kEsc + kEsc, "tarvelon/F PROG\n", 3},
        {"word lists", "SET OPRLIST =  _and,_or\nSET EXCLIST = word1,word2\ntarvelon/S\n", kEsc + kEsc,
         "SET EXCLIST = word1,word2\nSET OPRLIST = _and,_or\ntarvelon/S" + kBatchParameters + "\n", 3},
        {"lines ending in CR LF", "SET EXCLIST = w1\r\ntarvelon/S PROG\r\nPRINT\r\n", kEsc + kEsc,
         "SET EXCLIST = w1\ntarvelon/S PROG\n", 3},
        {"the leftover line keeps the lists",
         "REM Leftover options: /Pi1,2/Pf/P/*27,52/P*/27,53\ntarvelon/E1/F/Pi/Pf/P/*/P*/\n", kEsc + kEsc,
         "REM Leftover options: /Pi1,2/Pf/P/*27,52/P*/27,53\ntarvelon/E1/F/Pi/Pf/P/*/P*/" + kBatchParameters +
             "\n",
         3},
        {"options between the names", "tarvelon/S A /TREE B\n", kEsc + kEsc, "tarvelon/S/TREE A B\n", 3},
        {"more than 17 names", thirty_five + "\n", kEsc + kEsc, seventeen + "\n", 3},
        {"a line of 1000 characters", "SET OPRLIST = " + long_list + "\ntarvelon/S\n", kEsc + kEsc,
         "SET OPRLIST = " + long_list + "\ntarvelon/S" + kBatchParameters + "\n", 3},
        // Nothing on a command line: the output target stays the printer.
        {"empty", "", kEsc + kEsc, kDefaultLeftover + "tarvelon/P/*/P*/" + kBatchParameters + "\n", 3},
        {"binary", all_bytes + all_bytes, kEsc + kEsc, "tarvelon" + kBatchParameters + "\n", 3},
        {"truncated", "tarvelon/F/PRI", kEsc + kEsc, "tarvelon/F" + kBatchParameters + "\n", 3},
        {"Tree switched on", std::nullopt, "T " + kEsc + kEsc,
         kDefaultLeftover + "tarvelon/S/TREE" + kBatchParameters + "\n", 3},
        {"Print Spooler chosen", std::nullopt, "PPPP " + kEsc + kEsc,
         "tarvelon/F" + kBatchParameters + "\nPRINT KAV.TXT\n", 3},
        {"exclusion list typed", std::nullopt, "EEEE" + kEnter + "w1,w2" + kEnter + kEsc + kEsc,
         "SET EXCLIST = w1,w2\n" + kDefaultLeftover + "tarvelon/S" + kBatchParameters + "\n", 3},
    };
}

// Every case runs a copy of the program of its own; as tests of their own
// they run side by side.
class WrittenAfterTheDialog : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(WrittenAfterTheDialog, Holds) {
    const ConfigCase& c = GetParam();
    RunResult r = run_dialog_with(c.kav, c.keys);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_EQ(visible(r.files["bin/KAV.BAT"]), visible(c.expected_kav)) << c.what;
    // KAV.BAT.new must not be left behind in the directory. count() is used because it does not
    // add an entry, as looking the name up with [] would.
    EXPECT_EQ(r.files.count("bin/KAV.BAT.new"), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, WrittenAfterTheDialog, ::testing::ValuesIn(config_cases()), case_name);

TEST(ConfigFile, UnknownOptionsAreReportedBeforeTheDialog) {
    // The message quotes the rest of the line from the unknown option on, yet reading goes on at
    // the next slash: /S and PROG are still taken, and only /ZAP is missing from the saved line.
    RunResult r = run_dialog_with("tarvelon/ZAP/S PROG\n", kEsc + kEsc);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("I don't recognise option '/ZAP/S PROG'.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.files["bin/KAV.BAT"], "tarvelon/S PROG\n");
}

TEST(ConfigFile, TheRunGoesOnFromTheSavedChoices) {
    RunSpec spec;
    spec.own_copy = true;
    spec.stdin_text = kEsc + kEnter;
    spec.files["bin/KAV.BAT"] = "SET EXCLIST = w1\r\ntarvelon/F/INDEX PROG\r\n";
    // w1 is in the exclusion list and zeta is not, so the index must list zeta alone. The source
    // line itself is not printed with /INDEX, otherwise w1 would be found in the output anyway.
    spec.files["prog.c"] = "int zeta, w1;\n";
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["bin/KAV.BAT"], "SET EXCLIST = w1\ntarvelon/F/INDEX PROG\n");
    // Stops the test when the output is missing, since the checks below would only search an empty
    // text. The name is in lower case and in the run's directory, not beside the program in bin.
    ASSERT_EQ(r.files.count("kav.txt"), 1u);
    EXPECT_NE(r.files["kav.txt"].find("zeta"), std::string::npos) << visible(r.files["kav.txt"]);
    EXPECT_EQ(r.files["kav.txt"].find("w1"), std::string::npos) << visible(r.files["kav.txt"]);
    EXPECT_NE(r.files["kav.txt"].find("PROG.C"), std::string::npos) << visible(r.files["kav.txt"]);
}

TEST(ConfigFile, SpoolerRunSendsKavTxtToThePrinter) {
    RunSpec spec;
    spec.own_copy = true;
    spec.stdin_text = kEsc + kEnter;
    // The PRINT line next to /F selects the spooler, so the index is looked for in printer.out.
    spec.files["bin/KAV.BAT"] = "tarvelon/F/INDEX PROG\nPRINT KAV.TXT\n";
    spec.files["prog.c"] = "int zeta;\n";
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["bin/KAV.BAT"], "tarvelon/F/INDEX PROG\nPRINT KAV.TXT\n");
    EXPECT_NE(r.files["printer.out"].find("zeta"), std::string::npos) << visible(r.files["printer.out"]);
}

// KAV.BAT is a directory here: it can be neither read nor replaced.
TEST(ConfigFile, UnwritableKavBatStillRunsTheChoices) {
    RunSpec spec;
    spec.own_copy = true;
    spec.files["bin/KAV.BAT/keep"] = "kept";
    spec.files["prog.c"] = "int zeta;\n";
    // Index on, Clear Files, the name typed into the first entry, then ESC
    // leaves the second entry and starts the exit prompt.
    spec.stdin_text = "I CC" + kEnter + "prog" + kEnter + kEsc + kEnter;
    RunResult r = run_tarvelon(spec);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.files["bin/KAV.BAT/keep"], "kept");
    EXPECT_EQ(r.files.count("bin/KAV.BAT.new"), 0u);
    // Nothing could be read, so the output is the screen, as on a first run, and the index arrives
    // on standard output.
    EXPECT_NE(r.out.find("zeta"), std::string::npos) << visible(r.out);
    EXPECT_NE(r.out.find("PROG.C"), std::string::npos) << visible(r.out);
}

TEST(ConfigFile, TheBatchFileRunsAgainWithTheSameOptions) {
    RunSpec spec;
    spec.own_copy = true;
    spec.files["bin/KAV.BAT"] = "tarvelon/S/INDEX PROG\n";
    spec.files["prog.c"] = "int zeta;\n";
    spec.stdin_text = kEsc + kEnter;
    RunResult dialog = run_tarvelon(spec);
    // The second run takes the same files but gets its options as arguments in place of keys.
    // Equal output shows that going through the dialog and the saved file changes nothing in the
    // result.
    spec.stdin_text.clear();
    spec.own_copy = false;
    spec.args = {"/S", "/INDEX", "PROG"};
    RunResult direct = run_tarvelon(spec);
    EXPECT_EQ(dialog.code, 0);
    EXPECT_EQ(direct.code, 0);
    EXPECT_NE(direct.out.find("zeta"), std::string::npos);
    EXPECT_EQ(visible(dialog.out), visible(direct.out));
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// The test program's own KAV.BAT, beside it in the build directory, read in
// this process; whatever stood there before is put back. One test only, so
// that test processes running side by side never share the file.
class ConfigRead : public ::testing::Test {
protected:
    void SetUp() override {
        platform::console_use_memory_only(true);
        options::set_up_config_path();
        path_ = options::config_file_path();
        // Read in binary so that the file can be put back byte for byte. had_file_ is kept apart
        // from the text because an empty file and a missing one both leave saved_ empty, and
        // TearDown must remove the file in one case and write it in the other.
        std::ifstream in(path_, std::ios::binary);
        had_file_ = static_cast<bool>(in);
        if (had_file_) saved_.assign(std::istreambuf_iterator<char>(in), {});
        options::set_defaults();
    }
    void TearDown() override {
        if (had_file_) {
            std::ofstream(path_, std::ios::binary) << saved_;
        } else {
            std::remove(path_.c_str());
        }
        run::reset_run();
        options::set_defaults();
        menu::set_up_field_table();
        // Undoes the switch made in SetUp, so that later tests in the process do not inherit the
        // in-memory console.
        platform::console_use_memory_only(false);
    }
public:
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before read_config_file opens the path. An existing file is replaced. The member is public
    // because the helper functions below stand outside the class.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    std::string path_;
    std::string saved_;
    bool had_file_ = false;
};

void settings_and_file_entries(ConfigRead& t) {
    t.write("REM The format style is (sio3).\r\nSET EXCLIST = a,b\r\n"
          "tarvelon/E2/PAUSE60 PROG %1 ..\\lib\\x prog.h\r\nPRINT KAV.TXT\r\n");
    options::read_config_file();
    // The dialog takes its format choices from the format text as it starts.
    menu::load_format_choices();
    const options::Settings& s = options::settings;
    // %1 takes no slot, so the second name lands in slot 1. PROG and ..\lib\x get .C added, while
    // prog.h keeps the extension it has.
    EXPECT_EQ(options::file_name(0), "PROG.C");
    EXPECT_EQ(options::file_name(1), "..\\lib\\x.C");
    EXPECT_EQ(options::file_name(2), "prog.h");
    EXPECT_EQ(options::file_name(3), "");
    EXPECT_EQ(s.exclusion_list, "a,b");
    EXPECT_EQ(s.format_text, "sio3");
    // The indent is the digit at the end of the format text sio3.
    EXPECT_EQ(s.indent_size, 3);
    EXPECT_EQ(menu::format_choices.brace, 60);
    EXPECT_EQ(menu::format_choices.case_label, 69);
    EXPECT_EQ(s.printer_kind, options::kPrinterDotMatrix);
    EXPECT_EQ(s.printer_subtype, 2);
    EXPECT_EQ(s.pause_pages, 1);
    EXPECT_EQ(s.page_length, 60);
    EXPECT_EQ(s.use_italics, 1);
    // The printer is the output target of the options; the spooler line
    // does not make it the spooler.
    EXPECT_EQ(s.output_choice, options::kChoicePrinter);
    EXPECT_EQ(menu::dialog_mode, menu::kModeNormal);
}

void output_choices(ConfigRead& t) {
    // PRINT KAV.TXT counts only together with /F. /FORMAT alone means a file, but with /TREE
    // beside it the output is the printer again. Between /C2 and /F the later option wins.
    const std::pair<const char*, int> cases[] = {
        {"tarvelon/S\n", options::kChoiceScreen},
        {"tarvelon/F\n", options::kChoiceFile},
        {"tarvelon/F\nPRINT KAV.TXT\n", options::kChoiceSpooler},
        {"tarvelon\n", options::kChoicePrinter},
        {"tarvelon/FORMAT\n", options::kChoiceFile},
        {"tarvelon/FORMAT/TREE\n", options::kChoicePrinter},
        {"tarvelon/C2/F\n", options::kChoiceFile},
        {"tarvelon/F/C2\n", options::kChoiceScreen},
    };
    for (const auto& [text, choice] : cases) {
        options::set_defaults();
        t.write(text);
        options::read_config_file();
        EXPECT_EQ(options::settings.output_choice, choice) << text;
    }
}

// There is no call to set_defaults here. The last row before left the choices of /F/C2 in place,
// so read_config_file has to bring back the defaults itself and also clear the old name in slot 0.
void no_file_gives_the_defaults(ConfigRead& t) {
    std::remove(t.path_.c_str());
    options::set_file_name(0, "OLD.C");
    options::read_config_file();
    EXPECT_EQ(options::settings.output_choice, options::kChoiceScreen);
    EXPECT_EQ(options::settings.printer_kind, options::kPrinterDefault);
    EXPECT_EQ(options::file_name(0), "");
    EXPECT_EQ(options::settings.format_text, "da`");
}

TEST_F(ConfigRead, SettingsFileEntriesAndOutputChoices) {
    settings_and_file_entries(*this);
    output_choices(*this);
    no_file_gives_the_defaults(*this);
}

}  // namespace
}  // namespace tarvelon::test
