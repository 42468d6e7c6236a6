// The reformatter in scripts and editors: --check and --diff compare and
// write nothing else, --in-place puts each result in place without asking,
// "-" is a filter from standard input to standard output; a file that
// cannot be read ends the run with its own exit code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "reformat_e2e.h"

namespace tarvelon::test {
namespace {

namespace fs = std::filesystem;

const std::string kRaw = "int   main(){return 0;}\n";

// The line end that opens the output and the banner for any name, width 79:
// (79 - N) / 2 - 3 "=" before the name, 79 - 7 - that - N after it.
std::string banner_named(const std::string& name) {
    const int n = static_cast<int>(name.size());
    const int lead = (79 - n) / 2 - 3;
    return "\n  /*" + repeat('=', lead) + name + repeat('=', 72 - lead - n) + "*/\n /*" + repeat(' ', 72) + "*/\n/*" +
           repeat('=', 72) + "*/\n";
}

// kRaw laid out in the default style, as prog.c: the line end that opens the
// output, the banner, the empty first line and the three blank lines before
// a function, the function, and its three blank lines after it with the two
// empty lines that end the text.
std::string formatted_main(const std::string& name = "prog.c") {
    return banner_named(name) + "\n\n\n\nint main()\n{\n    return 0;\n}\n\n\n\n\n\n";
}

// "int x;\nint y;\n": the empty first line, the blank line before a group of
// declarations, the group, and the two empty lines at the end.
std::string formatted_xy(const std::string& line_end = "\n") {
    std::string text = banner_of("prog.c") + "\n\nint x;\nint y;\n\n\n";
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += line_end;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(ReformatCheck, FailsOnRawTextAndPassesOnItsResult) {
    struct Case {
        const char* what;
        std::string source;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {"raw", kRaw, 1, "prog.c would be reformatted\n"},
        {"laid out", formatted_main(), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* where : {"/S", "/F"}) {
            RunResult r = run_tarvelon({.args = {where, "/FORMAT", "--check", "prog.c"}, .files = {{"prog.c", c.source}}});
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
            // Nothing written at all: no kav.txt, no backup.
            EXPECT_EQ(r.files.size(), 1u);
            EXPECT_EQ(r.files["prog.c"], c.source);
        }
    }
}

TEST(ReformatCheck, NamesEachFileThatWouldChange) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--check", "a.c", "b.c", "c.c"},
                                .files = {{"a.c", kRaw}, {"b.c", formatted_main("b.c")}, {"c.c", "int  y ;\n"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "a.c would be reformatted\nc.c would be reformatted\n");
}

// A file that cannot be read weighs over one that would change.
TEST(ReformatCheck, AnUnreadableFileHasItsOwnCode) {
    for (const char* mode : {"--check", "--diff"}) {
        SCOPED_TRACE(mode);
        RunResult missing = run_tarvelon({.args = {"/FORMAT", mode, "nothere.c"}});
        EXPECT_EQ(missing.code, 4);
        EXPECT_EQ(missing.err, "I can't find \"nothere.c\"\n");
        RunResult both = run_tarvelon({.args = {"/FORMAT", mode, "prog.c", "nothere.c"}, .files = {{"prog.c", kRaw}}});
        EXPECT_EQ(both.code, 4);
    }
}

TEST(ReformatDiff, WritesTheChangesAndNothingElse) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--diff", "prog.c"}, .files = {{"prog.c", kRaw}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    // One hunk: the source's one line goes, the 17 lines of the result come.
    std::string added;
    std::istringstream lines(formatted_main());
    for (std::string line; std::getline(lines, line);) added += "+" + line + "\n";
    EXPECT_EQ(visible(r.out), visible("--- prog.c\n+++ prog.c\n@@ -1 +1,17 @@\n-int   main(){return 0;}\n" + added));
    EXPECT_EQ(r.files.size(), 1u);
    RunResult same = run_tarvelon({.args = {"/FORMAT", "--diff", "prog.c"}, .files = {{"prog.c", formatted_main()}}});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "");
}

bool have_patch() { return std::system("command -v patch >/dev/null 2>&1") == 0; }

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The diff, applied by patch to the file, gives the file that --in-place
// writes: real code, a file with CR LF line ends, one whose last line has
// no line end, in several styles.
TEST(ReformatDiff, PatchAppliesIt) {
    if (!have_patch()) GTEST_SKIP() << "patch is not installed";
    const std::string real = read_test_file("fixtures/real_code/inffast.c");
    std::string crlf;
    for (char c : read_test_file("fixtures/real_code/adler32.c")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* what;
        std::string source;
    };
    const Case cases[] = {
        {"real code", real},
        {"CR LF", crlf},
        {"no line end at the end", "int x;\n/* last */ int y;"},
    };
    for (const Case& c : cases) {
        for (const char* style : {"/FORMAT", "/FORMAT(pah)", "/JOVARK"}) {
            SCOPED_TRACE(std::string(c.what) + " " + style);
            RunResult diff = run_tarvelon({.args = {style, "--diff", "a.c"}, .files = {{"a.c", c.source}}});
            ASSERT_EQ(diff.code, 1) << diff.err;
            RunResult in_place = run_tarvelon({.args = {style, "-i", "--no-backup", "a.c"}, .files = {{"a.c", c.source}}});
            ASSERT_EQ(in_place.code, 0) << in_place.err;
            char dir_template[] = "/tmp/tarvelon-patch-XXXXXX";
            ASSERT_NE(::mkdtemp(dir_template), nullptr);
            fs::path dir = dir_template;
            std::ofstream(dir / "a.c", std::ios::binary) << c.source;
            std::ofstream(dir / "a.diff", std::ios::binary) << diff.out;
            std::string command = "cd '" + dir.string() + "' && patch -s -p0 < a.diff";
            EXPECT_EQ(std::system(command.c_str()), 0);
            EXPECT_EQ(visible(read_whole(dir / "a.c")), visible(in_place.files["a.c"]));
            fs::remove_all(dir);
        }
    }
}

TEST(ReformatInPlace, AsksNothingAndKeepsTheBackup) {
    // Standard input is empty: a question would be answered by ESC.
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--in-place", "prog.c"}, .files = {{"prog.c", kRaw}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(visible(r.files["prog.c"]), visible(formatted_main()));
    EXPECT_EQ(r.files["prog.BAC"], kRaw);
    EXPECT_EQ(r.files.count("kav.txt"), 0u);
    EXPECT_EQ(r.files.size(), 2u);
}

TEST(ReformatInPlace, NoBackupKeepsNone) {
    for (const char* word : {"-i", "--in-place"}) {
        RunResult r = run_tarvelon({.args = {"/FORMAT", word, "--no-backup", "prog.c"}, .files = {{"prog.c", kRaw}}});
        EXPECT_EQ(r.code, 0) << word;
        EXPECT_EQ(visible(r.files["prog.c"]), visible(formatted_main())) << word;
        EXPECT_EQ(r.files.size(), 1u) << word;
    }
    // A name without an extension needs no backup name then.
    RunResult plain = run_tarvelon({.args = {"/FORMAT", "-i", "--no-backup", "--", "prog"}, .files = {{"prog", kRaw}}});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(visible(plain.files["prog"]), visible(formatted_main("prog")));
}

// A file laid out already is not touched: no backup, no kav.txt.
TEST(ReformatInPlace, LeavesALaidOutFileAlone) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "-i", "prog.c"}, .files = {{"prog.c", formatted_main()}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files["prog.c"], formatted_main());
}

TEST(ReformatInPlace, KeepsTheModeBits) {
    char dir_template[] = "/tmp/tarvelon-inplace-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    fs::path dir = dir_template;
    fs::path source = dir / "prog.c";
    std::ofstream(source, std::ios::binary) << kRaw;
    ::chmod(source.c_str(), 0640);
    RunResult r = run_tarvelon({.args = {"/FORMAT", "-i", "--no-backup", source.string()}});
    EXPECT_EQ(r.code, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    fs::remove_all(dir);
}

// An editor's filter: standard input in, the result out, nothing asked and
// no file written.
TEST(ReformatFilter, FromStandardInputToStandardOutput) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--stdin-name=prog.c", "-"}, .stdin_text = kRaw});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(visible(r.out), visible(formatted_main()));
    EXPECT_TRUE(r.files.empty());
    // Its result, filtered again, is the same.
    RunResult again = run_tarvelon({.args = {"/FORMAT", "--stdin-name=prog.c", "-"}, .stdin_text = r.out});
    EXPECT_EQ(visible(again.out), visible(r.out));
    // Checked, it passes; the raw text fails, named as given.
    RunResult check = run_tarvelon({.args = {"/FORMAT", "--check", "--stdin-name=prog.c", "-"}, .stdin_text = r.out});
    EXPECT_EQ(check.code, 0);
    RunResult raw = run_tarvelon({.args = {"/FORMAT", "--check", "--stdin-name=buffer.c", "-"}, .stdin_text = kRaw});
    EXPECT_EQ(raw.code, 1);
    EXPECT_EQ(raw.err, "buffer.c would be reformatted\n");
}

TEST(ReformatLineEnds, CrLfIsKept) {
    const std::string source = "int x;\r\nint y;\r\n";
    RunResult filter = run_tarvelon({.args = {"/FORMAT", "--stdin-name=prog.c", "-"}, .stdin_text = source});
    EXPECT_EQ(visible(filter.out), visible(formatted_xy("\r\n")));
    RunResult dialogue = run_tarvelon({.args = {"/FORMAT", "prog.c"}, .files = {{"prog.c", source}}, .stdin_text = "y"});
    EXPECT_EQ(visible(dialogue.files["prog.c"]), visible(formatted_xy("\r\n")));
    EXPECT_EQ(dialogue.files["prog.BAC"], source);
    RunResult check = run_tarvelon({.args = {"/FORMAT", "--check", "prog.c"}, .files = {{"prog.c", formatted_xy("\r\n")}}});
    EXPECT_EQ(check.code, 0) << check.err;
    // Most line ends decide; the screen gets LF.
    RunResult mixed = run_tarvelon({.args = {"/FORMAT", "--stdin-name=prog.c", "-"}, .stdin_text = "int x;\nint y;\r\n"});
    EXPECT_EQ(visible(mixed.out), visible(formatted_xy()));
    RunResult screen = run_tarvelon({.args = {"/S", "/FORMAT", "prog.c"}, .files = {{"prog.c", source}}});
    EXPECT_EQ(visible(screen.out), visible(formatted_xy()));
}

TEST(ReformatBanner, NoBannerWritesNone) {
    RunResult r = run_tarvelon({.args = {"/FORMAT", "--no-banner", "-"}, .stdin_text = "int x;\nint y;\n"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(visible(r.out), visible("\n\n\nint x;\nint y;\n\n\n"));
    // Read again, in a style that copies blank lines too, it stays.
    for (const char* style : {"/FORMAT", "/FORMAT(dac)"}) {
        RunResult again = run_tarvelon({.args = {style, "--no-banner", "--check", "-"}, .stdin_text = r.out});
        EXPECT_EQ(again.code, 0) << style;
    }
    // A banner the file has is its own text: it stays.
    RunResult kept = run_tarvelon({.args = {"/FORMAT", "--no-banner", "--stdin-name=prog.c", "-"},
                                   .stdin_text = formatted_xy()});
    EXPECT_EQ(visible(kept.out), visible(formatted_xy()));
}

}  // namespace
}  // namespace tarvelon::test
