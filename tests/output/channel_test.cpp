// The output channel, driven in-process: blank-to-tab compression, line and
// page counting, form feeds and the printer's line ends; and end to end, when
// kav.txt is made anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "reformat_e2e.h"
#include "options/settings.h"
#include "output/channel.h"
#include "options/file_list.h"
#include "run/driver.h"
#include "run/files.h"
#include "scan/reader.h"

namespace tarvelon::test {
namespace {

using options::OutputTarget;
using options::settings;

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvelon-channel-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::getcwd(old_cwd_, sizeof old_cwd_);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        std::ofstream("in.c") << "x\n";
        ::setenv("TARVELON_PRINTER", "printer.out", 1);
        run::reset_run();
        options::set_defaults();
        settings.use_italics = 1;
        options::set_file_name(0, "in.c");
        options::file_list.count = 1;
    }
    void TearDown() override {
        scan::close_input_file();
        output::close_all_outputs();
        ::chdir(old_cwd_);
        std::system(("rm -rf " + dir_).c_str());
        run::reset_run();
        options::set_defaults();
    }
    // Opens in.c with the output, then writes `text` through emit_char; the
    // file's first line end and title are left out of the result.
    std::string emit_to(OutputTarget target, const std::string& text, int tabs, int page = 60) {
        settings.output_target = target;
        settings.output_tab_size = tabs;
        settings.page_length = page;
        settings.reformat = 1;   // no title
        EXPECT_TRUE(run::open_file_and_output(0));
        output::set_page_line(0);
        output::reset_line_counters();
        output::emit_text(text);
        output::close_all_outputs();
        std::string out = read_whole_file(target == OutputTarget::File ? "kav.txt" : "printer.out");
        EXPECT_FALSE(out.empty());
        return out.empty() ? out : out.substr(target == OutputTarget::Printer ? 2 : 1);
    }
    std::string dir_;
    char old_cwd_[4096];
};

struct CompressionCase {
    const char* name;
    const char* text;
    int tabs;
    const char* expected;
};

TEST_F(ChannelTest, BlankToTabCompression) {
    const CompressionCase cases[] = {
        {"six blanks reach a stop", "ab      x", 8, "ab\tx"},
        {"one blank reaching a stop stays", "abcdefg x", 8, "abcdefg x"},
        {"blanks held before a character", "a  b", 8, "a  b"},
        {"stops of 4", "a   b       c", 4, "a\tb\t\tc"},
        {"blanks before a line end are written", "a  \nb", 8, "a  \nb"},
        {"no tabs with 999", "        x", 999, "        x"},
        {"a run over two stops", "a               x", 8, "a\t\tx"},
        {"a run that stops short of the second stop", "a              x", 8, "a\t       x"},
    };
    for (const CompressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(emit_to(OutputTarget::File, c.text, c.tabs)), visible(c.expected));
        TearDown();
        SetUp();
    }
}

TEST_F(ChannelTest, NoTabAtColumn999Either) {
    std::string text = std::string(990, 'a') + std::string(20, ' ') + "x";
    EXPECT_EQ(emit_to(OutputTarget::File, text, 999), text);
}

TEST_F(ChannelTest, PrinterGetsNoTabsAndCrLf) {
    EXPECT_EQ(visible(emit_to(OutputTarget::Printer, "ab      x\ny", 8)),
              visible("ab      x\r\ny"));
}

TEST_F(ChannelTest, FormFeedGoesBeforeTheLineEndThatEndsThePage) {
    settings.form_feeds = 1;
    EXPECT_EQ(visible(emit_to(OutputTarget::File, "a\nb\nc\nd\ne", 8, 2)),
              visible("a\nb\f\nc\nd\f\ne"));
}

TEST_F(ChannelTest, PageCountAboveTheLengthStillBreaks) {
    settings.form_feeds = 1;
    settings.output_target = OutputTarget::File;
    settings.output_tab_size = 8;
    settings.page_length = 3;
    settings.reformat = 1;
    ASSERT_TRUE(run::open_file_and_output(0));
    output::set_page_line(10);
    output::emit_text("a\nb\n");
    output::close_all_outputs();
    EXPECT_EQ(visible(read_whole_file("kav.txt")), visible("\na\f\nb\n"));
}

TEST_F(ChannelTest, SendCodeBypassesCompressionAndCounting) {
    settings.output_target = OutputTarget::File;
    settings.output_tab_size = 8;
    settings.reformat = 1;
    ASSERT_TRUE(run::open_file_and_output(0));
    output::reset_line_counters();
    output::send_code("\x1b" "4");
    EXPECT_EQ(output::out_column(), 0);
    output::emit_text("       x");
    output::close_all_outputs();
    EXPECT_EQ(visible(read_whole_file("kav.txt")), visible("\n\x1b" "4       x"));
}

// The index and the tree go to kav.txt even when no file could be opened; a
// kav.txt of an earlier run is then made anew, while the index after a
// reformatted file is added to the end of that file's text.
TEST(IndexToFile, NewKavTxtUnlessThisRunMadeIt) {
    RunResult fresh = run_tarvelon({.args = {"/F", "/INDEX", "/TREE", "missing.c"}});
    RunResult stale = run_tarvelon({.args = {"/F", "/INDEX", "/TREE", "missing.c"},
                                    .files = {{"kav.txt", "OLD RUN\n"}}});
    EXPECT_EQ(stale.code, 4);
    EXPECT_FALSE(contains(stale.files["kav.txt"], "OLD RUN"));
    EXPECT_EQ(visible(stale.files["kav.txt"]), visible(fresh.files["kav.txt"]));

    // The index numbers the lines, which takes 5 columns off the width: 84 - 5
    // gives the reformatter the usual width of 79.
    RunResult r = run_tarvelon({.args = {"/F", "/Pw85", "/P/*", "/P*/", "/FORMAT", "/INDEX", "aaaa.c"},
                                .files = {{"aaaa.c", "int x;\n"}}});
    EXPECT_EQ(r.code, 0);
    const std::string text = reformatted_int_x("aaaa.c");
    ASSERT_GT(r.files["kav.txt"].size(), text.size());
    EXPECT_EQ(visible(r.files["kav.txt"].substr(0, text.size())), visible(text));
    EXPECT_TRUE(contains(r.files["kav.txt"].substr(text.size()), "x:")) << visible(r.files["kav.txt"]);
}

}  // namespace
}  // namespace tarvelon::test
