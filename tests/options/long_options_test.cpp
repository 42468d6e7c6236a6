// The long options: each gives the bytes of the DOS option it stands for,
// wherever it stands on the line; what is not one of them is an error; the
// help lists them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "options/long_options.h"

namespace tarvelon::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Real code from another project, so that every printout has something to
// draw: boxes, comments, tabs, calls.
std::string real_file() { return read_test_file("fixtures/real_code/adler32.c"); }

RunResult run_on_real_file(std::vector<std::string> args, bool name_first = false) {
    RunSpec spec;
    spec.args = std::move(args);
    if (name_first) {
        spec.args.insert(spec.args.begin(), "adler32.c");
    } else {
        spec.args.push_back("adler32.c");
    }
    spec.files["adler32.c"] = real_file();
    spec.env = {{"EXCLIST", "adler,buf"}};
    return run_tarvelon(spec);
}

struct FormPair {
    std::vector<std::string> long_form;
    std::vector<std::string> short_form;
};

void expect_same_run(const RunResult& a, const RunResult& b) {
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(visible(a.out), visible(b.out));
    EXPECT_EQ(visible(a.err), visible(b.err));
    EXPECT_EQ(a.files, b.files);
}

TEST(LongOptions, GiveTheBytesOfTheirShortForms) {
    const FormPair cases[] = {
        {{"--screen", "--box"}, {"/S", "/PRINT"}},
        {{"--screen", "--box", "--quick"}, {"/S", "/PRINT", "/Q"}},
        {{"--screen", "--box", "--no-braces"}, {"/S", "/PRINT", "/{"}},
        {{"--screen", "--box", "--ascii"}, {"/S", "/PRINT", "/A"}},
        {{"--screen", "--side", "--number"}, {"/S", "/SIDE", "/NUMBER"}},
        {{"--screen", "--normal", "--extra-lines"}, {"/S", "/NORMAL", "/X"}},
        {{"--screen", "--index", "--tree"}, {"/S", "/INDEX", "/TREE"}},
        {{"--screen", "--tree-modules", "--index-excluding"}, {"/S", "/TREEM", "/INDEXC"}},
        {{"--screen", "--format"}, {"/S", "/FORMAT"}},
        {{"--screen", "--format=2pah"}, {"/S", "/FORMAT(2pah)"}},
        {{"--format=pa"}, {"/FORMAT(pa)"}},
        {{"--file", "--box"}, {"/F", "/PRINT"}},
        {{"--no-wait", "--side"}, {"/!", "/SIDE"}},
        {{"--colour=4", "--box"}, {"/C4", "/PRINT"}},
        {{"--colour", "--side"}, {"/C", "/SIDE"}},
        {{"--screen", "--width=60", "--box"}, {"/S", "/Pw60", "/PRINT"}},
        {{"--screen", "--width", "60", "--box"}, {"/S", "/Pw60", "/PRINT"}},
        {{"--screen", "--tabs=4,4", "--normal"}, {"/S", "/T4,4", "/NORMAL"}},
        {{"--screen", "--tabs", "3", "--normal"}, {"/S", "/T3", "/NORMAL"}},
        {{"--screen", "--page=20", "--normal"}, {"/S", "/PAGE20", "/NORMAL"}},
        {{"--pause", "30", "--screen", "--normal"}, {"/PAUSE30", "/S", "/NORMAL"}},
        {{"--file", "--format", "--side"}, {"/F", "/FORMAT", "/SIDE"}},
    };
    for (const FormPair& c : cases) {
        std::string shown;
        for (const std::string& w : c.long_form) shown += w + " ";
        SCOPED_TRACE(shown);
        RunResult long_run = run_on_real_file(c.long_form);
        RunResult short_run = run_on_real_file(c.short_form);
        expect_same_run(long_run, short_run);
        EXPECT_EQ(short_run.code, 0) << short_run.err;
        // Both runs printed something: the file's name stands in the output.
        bool printed = contains(short_run.out, "adler32") || contains(short_run.files["kav.txt"], "adler32") ||
                       contains(short_run.files["printer.out"], "adler32");
        EXPECT_TRUE(printed);
    }
}

TEST(LongOptions, MayStandAfterTheFileNames) {
    const FormPair cases[] = {
        {{"--screen", "--box"}, {"/S", "/PRINT"}},
        {{"--side", "--screen", "--number"}, {"/S", "/SIDE", "/NUMBER"}},
        {{"--tree", "--screen", "--width", "70"}, {"/S", "/TREE", "/Pw70"}},
    };
    for (const FormPair& c : cases) {
        SCOPED_TRACE(c.long_form[0]);
        expect_same_run(run_on_real_file(c.long_form, true), run_on_real_file(c.short_form));
    }
    // Between two names, and mixed with the DOS options before them.
    RunResult mixed = run_tarvelon({.args = {"/S", "a.c", "--normal", "b.c"},
                                    .files = {{"a.c", "int a;\n"}, {"b.c", "int b;\n"}}});
    RunResult plain = run_tarvelon({.args = {"/S", "/NORMAL", "a.c", "b.c"},
                                    .files = {{"a.c", "int a;\n"}, {"b.c", "int b;\n"}}});
    expect_same_run(mixed, plain);
}

// After the names, a word of the DOS language stays a name, and after "--"
// every word is one, long options too.
TEST(LongOptions, NamesAfterTheNamesAndAfterDoubleDash) {
    struct Case {
        std::vector<std::string> args;
        const char* err_part;
        int code;
    };
    const Case cases[] = {
        {{"/S", "a.c", "/NORMAL"}, "I can't find \"/NORMAL.C\"\n", 4},
        {{"/S", "a.c", "-x"}, "I can't find \"-x.C\"\n", 4},
        {{"/S", "--", "a.c", "--box"}, "I can't find \"--box.C\"\n", 4},
        {{"/S", "a.c", "--", "-h"}, "I can't find \"-h.C\"\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunResult r = run_tarvelon({.args = c.args, .files = {{"a.c", "int a;\n"}}});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
        EXPECT_FALSE(contains(r.err, "recognise")) << r.err;
        EXPECT_TRUE(contains(r.out, "a.c"));
    }
}

// A long option that is not one, or whose value does not fit, is reported;
// the run goes on without it and ends with exit code 5.
TEST(LongOptions, WhatIsNotRecognised) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "I don't recognise option '--bogus'.\n"},
        {{"--box=yes"}, "I don't recognise option '--box=yes'.\n"},
        {{"--width=1"}, "I don't recognise option '--width=1'.\n"},
        {{"--width=wide"}, "I don't recognise option '--width=wide'.\n"},
        {{"--width", "wide"}, "I don't recognise option '--width wide'.\n"},
        {{"--tabs=4,"}, "I don't recognise option '--tabs=4,'.\n"},
        {{"--colour=12"}, "I don't recognise option '--colour=12'.\n"},
        {{"--format=toolong"}, "I don't recognise option '--format=toolong'.\n"},
        {{"--page="}, "I don't recognise option '--page='.\n"},
        {{"--BOX"}, "I don't recognise option '--BOX'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"/S"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("a.c");
        RunResult r = run_tarvelon({.args = args, .files = {{"a.c", "int a;\n"}}});
        EXPECT_EQ(r.code, 5);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        // The file is printed all the same, plainly (no printout was asked for
        // by a recognised option: only its title).
        EXPECT_TRUE(contains(r.out, "a.c"));
    }
    // An option that needs a value and is the last word.
    RunResult r = run_tarvelon({.args = {"/S", "a.c", "--width"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(contains(r.err, "The option '--width' needs a value.\n")) << r.err;
    r = run_tarvelon({.args = {"/S", "a.c", "-o"}, .files = {{"a.c", ""}}});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(contains(r.err, "The option '-o' needs a value.\n")) << r.err;
}

TEST(LongOptions, DosOptionsNotRecognisedGiveExitCode5) {
    const std::vector<std::string> cases[] = {{"/PRITN", "a.c"}, {"/BOGUS", "a.c"}, {"/BOGUS"}, {"-Px", "/S", "a.c"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        RunResult r = run_tarvelon({.args = args, .files = {{"a.c", ""}}});
        EXPECT_EQ(r.code, 5);
        EXPECT_TRUE(contains(r.err, "I don't recognise option '/")) << r.err;
    }
}

TEST(LongOptions, HelpListsEveryLongOptionWithItsShortForm) {
    RunResult help = run_tarvelon({.args = {"--help"}});
    RunResult h = run_tarvelon({.args = {"-h"}});
    RunResult late = run_tarvelon({.args = {"/S", "a.c", "--help"}, .files = {{"a.c", "int a;\n"}}});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(late.out, help.out);   // help is all the run does
    EXPECT_EQ(help.err, "");
    for (const options::LongOption& o : options::long_options()) {
        if (o.help.empty()) continue;
        SCOPED_TRACE(std::string(o.name));
        std::string first = options::long_option_shown(o);
        std::string short_form = options::short_form_shown(o);
        // One line holds the long form and then its short form.
        std::size_t at = help.out.find("  " + first + " ");
        ASSERT_NE(at, std::string::npos) << help.out;
        std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        if (!short_form.empty()) {
            EXPECT_TRUE(contains(line, " " + short_form + " ")) << line;
        }
    }
    for (const char* part : {"--box", "/PRINT", "--format[=STYLE]", "/FORMAT[(STYLE)]", "-o, --output=FILE",
                             "--width=N", "/Pw N", "--colour[=d]", "/C[d]", "--exclude=GLOB", "--stdin-name=NAME"}) {
        EXPECT_TRUE(contains(help.out, part)) << part;
    }
    RunResult version = run_tarvelon({.args = {"/S", "--version"}});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("tarvelon ", 0), 0u) << version.out;
}

// The table carries what the options of other kinds need: flags, values,
// values that may be repeated.
TEST(LongOptions, TableRows) {
    using options::find_long_option;
    using options::Sets;
    using options::Takes;
    const options::LongOption* exclude = find_long_option("exclude");
    ASSERT_NE(exclude, nullptr);
    EXPECT_EQ(exclude->takes, Takes::Value);
    EXPECT_EQ(exclude->sets, Sets::Texts);
    const options::LongOption* output = options::find_letter_option('o');
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->name, "output");
    EXPECT_EQ(find_long_option("bogus"), nullptr);
    options::set_defaults();
    options::apply_long_option(*exclude, "a*", true);
    options::apply_long_option(*exclude, "b*", true);
    EXPECT_EQ(options::settings.exclude_patterns, (std::vector<std::string>{"a*", "b*"}));
    options::apply_long_option(*find_long_option("stdin-name"), "in.c", true);
    EXPECT_EQ(options::settings.stdin_name, "in.c");
    options::apply_long_option(*find_long_option("tabs"), "4,2", true);
    EXPECT_EQ(options::settings.input_tab_size, 4);
    EXPECT_EQ(options::settings.output_tab_size, 2);
    options::set_defaults();
}

}  // namespace
}  // namespace tarvelon::test
