// A sink installed in the channel sees every character the text output
// shows, told apart by kind, and what the printouts tell of their structure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "options/file_list.h"
#include "options/settings.h"
#include "output/channel.h"
#include "output/sink.h"
#include "run/driver.h"

namespace tarvelon::test {
namespace {

using options::settings;

// Writes down what it is told: the text of both kinds as the text output
// would show it, the program's characters apart, and the structure.
struct RecordingSink : output::Sink {
    std::string all;          // every character and line end, in order
    std::string program;      // the program's characters alone
    std::vector<std::string> events;
    void text(std::string_view bytes, output::TextKind kind) override {
        all += bytes;
        if (kind == output::TextKind::Program) program += bytes;
    }
    void line_end() override { all += '\n'; }
    void page_end() override { events.push_back("page"); }
    void comment_font(bool on) override { events.push_back(on ? "comment" : "code"); }
    void file_begun(std::string_view name) override { events.push_back("file " + std::string(name)); }
    void box_opened(output::BoxKind kind) override {
        events.push_back(kind == output::BoxKind::Function ? "function" : "block");
    }
    void box_closed() override { events.push_back("closed"); }
    void line_numbered(int line) override { events.push_back("line " + std::to_string(line)); }
    void finish() override { events.push_back("finish"); }
};

const std::string kSource =
    "int f(void)\n"
    "{\n"
    "    if (x) {\n"
    "        a();\n"
    "    }\n"
    "    return 0; /* done */\n"
    "}\n";

int count_of(const std::vector<std::string>& events, const std::string& event) {
    int n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
}

class SinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvelon-sink-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ASSERT_NE(::getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        std::ofstream("prog.c") << kSource;
    }
    void TearDown() override {
        run::reset_run();
        ASSERT_EQ(::chdir(old_cwd_), 0);
        std::system(("rm -rf " + dir_).c_str());
    }
    // The printout of prog.c to the screen, its characters going to the sink.
    void print_to(RecordingSink& sink, const std::vector<std::string>& options) {
        run::reset_run();
        options::set_defaults();
        settings.output_target = options::OutputTarget::Screen;
        for (const std::string& o : options) {
            if (o == "/PRINT") settings.print_boxes = 1;
            if (o == "/SIDE") settings.print_side_bar = 1;
            if (o == "/NUMBER") settings.number_lines = 1;
            if (o == "--html") settings.document = options::DocumentKind::Html;
            if (o == "/Pw20") settings.line_width = 20;
        }
        options::complete_settings();
        run::settings_completed();
        options::set_file_name(0, "prog.c");
        options::file_list.count = 1;
        output::use_sink(&sink);
        run::process_file(0);
        output::close_all_outputs();
    }
    std::string dir_;
    char old_cwd_[4096];
};

// The text output without tabs: what the sink must have seen, character for
// character.
std::string text_printout(const std::vector<std::string>& options) {
    std::vector<std::string> args{"/S"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = run_on_source(args, kSource);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

TEST_F(SinkTest, TheBoxPrintoutsCharactersAllReachTheSink) {
    for (const auto& options : std::vector<std::vector<std::string>>{{"/PRINT"}, {"/PRINT", "/NUMBER"}}) {
        RecordingSink sink;
        print_to(sink, options);
        EXPECT_EQ(sink.all, text_printout(options)) << visible(sink.all);
        // Every program character of the box printout is an edge, a rule or
        // a line number's field.
        for (char c : sink.program) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0xB3 || c == ' ' || c == '{' || c == '}' ||
                        c == ':' || (c >= '0' && c <= '9'))
                << visible(sink.program);
        }
        EXPECT_NE(sink.program.find("\xC9\xCD{"), std::string::npos) << visible(sink.program);
        EXPECT_EQ(sink.program.find("int"), std::string::npos) << visible(sink.program);
    }
}

TEST_F(SinkTest, TheBoxPrintoutTellsItsBoxesAndTheFile) {
    RecordingSink sink;
    print_to(sink, {"/PRINT"});
    const std::vector<std::string> expected = {"file prog.c", "function", "block", "closed",
                                               "comment",     "code",     "closed", "finish"};
    EXPECT_EQ(sink.events, expected);
}

TEST_F(SinkTest, TheSideBarPrintoutsCharactersAllReachTheSink) {
    RecordingSink sink;
    print_to(sink, {"/SIDE", "/NUMBER"});
    EXPECT_EQ(sink.all, text_printout({"/SIDE", "/NUMBER"})) << visible(sink.all);
    EXPECT_EQ(sink.program.find("int"), std::string::npos) << visible(sink.program);
    EXPECT_NE(sink.program.find("\xDA"), std::string::npos) << visible(sink.program);
}

// What a document needs besides: the parts, the function of a double box,
// where the scanner saw a body begin, and the breaks of long lines.
struct TellingSink : RecordingSink {
    void part_begun(output::PartKind kind) override {
        events.push_back(kind == output::PartKind::BoxListing ? "part box" : "part other");
    }
    void box_function(std::string_view name, int module, int line) override {
        events.push_back("box function " + std::string(name) + " " + std::to_string(module) + " " +
                         std::to_string(line));
    }
    void function_defined(std::string_view name, int module, int line) override {
        events.push_back("defined " + std::string(name) + " " + std::to_string(module) + " " + std::to_string(line));
    }
    void line_continued() override { events.push_back("continued"); }
};

TEST_F(SinkTest, ADocumentIsToldTheFunctionOfEachDoubleBox) {
    TellingSink sink;
    print_to(sink, {"/PRINT", "--html"});
    const std::vector<std::string> expected = {"file prog.c", "part box", "function", "box function f 0 1",
                                               "defined f 0 1", "block",   "closed",   "comment",
                                               "code",        "closed",   "finish"};
    EXPECT_EQ(sink.events, expected);
}

// At width 20 the comment's line ("    return 0; /* done */", 24 columns
// inside the function box) is broken once.
TEST_F(SinkTest, TheBreakOfALongLineIsTold) {
    TellingSink sink;
    print_to(sink, {"/PRINT", "/Pw20"});
    EXPECT_EQ(count_of(sink.events, "continued"), 1);
}

}  // namespace
}  // namespace tarvelon::test
