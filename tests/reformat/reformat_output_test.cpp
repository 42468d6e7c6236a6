#include <gtest/gtest.h>

#include "harness.h"
#include "reformat_fixture.h"
#include "output/channel.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

class OutputLine : public ReformatFixture {
protected:
    // One line put whole and ended, with the given continuation column.
    std::string flushed(const std::string& line, int width = 80, int continuation = 0) {
        out.clear();
        start("", "da`", width);
        rf.out.continuation_column = continuation;
        put(line);
        put_char('\n');
        return out;
    }
};

std::string a(int n) { return std::string(static_cast<std::size_t>(n), 'a'); }
std::string b(int n) { return std::string(static_cast<std::size_t>(n), 'b'); }
std::string c(int n) { return std::string(static_cast<std::size_t>(n), 'c'); }

struct FlushCase {
    const char* what;
    std::string line;
    int continuation;
    std::string expected;
};

// Width 80: breaks are looked for from column 79 back to 26; a line of up
// to 91 characters is never broken.
TEST_F(OutputLine, BreakingFigures) {
    const FlushCase cases[] = {
        {"91 characters stay whole", a(50) + " " + b(40), 0, a(50) + " " + b(40) + "\n"},
        {"92 characters, blank at 60: the rest flush right", a(10) + " " + b(49) + " " + c(31), 0,
         a(10) + " " + b(49) + "\n" + blanks(48) + c(31) + "\n"},
        {"blanks only left of 26: forward to 85", a(10) + " " + b(74) + " " + c(6), 0,
         a(10) + " " + b(74) + "\n" + blanks(73) + c(6) + "\n"},
        {"blanks only left of 26 and none beyond 80", a(10) + " " + b(81), 0,
         a(10) + " " + b(81) + "\n"},
        {"short line", "x = 1;", 0, "x = 1;\n"},
        {"empty line", "", 0, "\n"},
        // The piece before the break holds only indentation: the
        // continuation blanks take its place.
        {"indentation left of the continuation column", blanks(40) + a(60), 40,
         blanks(19) + a(60) + "\n"},
        // Text before a break left of the continuation column is kept: the
        // forward search gives the break.
        {"text left of the continuation column", a(30) + " " + b(54) + " " + c(14), 40,
         a(30) + " " + b(54) + "\n" + blanks(65) + c(14) + "\n"},
        {"text left of the continuation column, no forward blank", a(30) + " " + b(69), 40,
         a(30) + " " + b(69) + "\n"},
        {"three pieces", a(30) + " " + b(60) + " " + c(40), 0,
         a(30) + "\n" + b(60) + "\n" + blanks(39) + c(40) + "\n"},
    };
    for (const FlushCase& f : cases) {
        EXPECT_EQ(flushed(f.line, 80, f.continuation), f.expected) << f.what;
    }
}

TEST_F(OutputLine, HardSpaceIsNoBreakPoint) {
    start("");
    Text line = to_text(a(30) + " \"");
    for (int i = 0; i < 34; ++i) {
        line.push_back('b');
        line.push_back(kHardSpace);
    }
    line += u"\"";
    put_string(line);    // 30 + 2 + 68 + 1 = 101 characters, one plain blank at 30
    put_char('\n');
    std::string rest = '"' + repeat("b ", 34);
    rest += '"';
    EXPECT_EQ(out, a(30) + "\n" + blanks(80 - 70 - 1) + rest + "\n");
}

// Width 40: a directive piece ends in a blank and a backslash and, with
// them, stays within 39 columns.
TEST_F(OutputLine, DirectiveLineBreaksWithBackslash) {
    start("#define X aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj\n", "da`", 40);
    EXPECT_EQ(read_token(0), TOK_END);
    const std::string first = "#define X aaaa bbbb cccc dddd eeee \\";
    EXPECT_LE(first.size(), 39u);
    EXPECT_EQ(out, "\n" + first + "\n" + blanks(15) + "ffff gggg hhhh iiii jjjj\n");
}

TEST_F(OutputLine, DirectiveBlanksInQuotesNeverBreak) {
    std::string line = "#define S \"" + repeat("aaaa ", 10) + "\"";
    start(line + "\n", "da`", 40);
    read_token(0);
    EXPECT_EQ(out, "\n" + line + "\n");
}

// Width 80: the buffer reaches 160 characters; the break is the blank at
// column 79 and the rest is carried over after the continuation column.
TEST_F(OutputLine, ForcedBreak) {
    start("");
    put("first");
    rf.out.blank_after = 2;
    put_char('\n');
    rf.out.continuation_column = 8;
    put(repeat("aaaaaaaaa ", 16));
    EXPECT_EQ(rf.out.wrap_mode, 2);
    EXPECT_EQ(output_column(), 8 + 80);
    rf.out.blank_after = 1;
    put(repeat("bbbbbbbbb ", 5));
    put_char('\n');
    put("last");
    put_char('\n');
    // Blank lines come before the first piece and after the last one only;
    // the blank that ends the text is not written.
    EXPECT_EQ(out, "first\n\n\n" + repeat("aaaaaaaaa ", 7) + "aaaaaaaaa\n" + blanks(8) +
                       repeat("aaaaaaaaa ", 6) + "aaaaaaaaa\n" + blanks(8) + "aaaaaaaaa " +
                       repeat("bbbbbbbbb ", 4) + "bbbbbbbbb\n\nlast\n");
    EXPECT_EQ(rf.out.wrap_mode, 0);
}

TEST_F(OutputLine, ForcedBreakCarriesALongRestLeft) {
    // No blank from 79 back to 40: the break is the blank at 84, and the
    // rest of 75 characters would end beyond the width after 8 blanks, so
    // it gets 80 - 75 - 1 = 4.
    start("");
    rf.out.continuation_column = 8;
    put(a(4) + " " + b(79) + " " + c(75));
    EXPECT_EQ(output_column(), 79);
    put("x");
    put_char('\n');
    EXPECT_EQ(out, a(4) + " " + b(79) + "\n" + blanks(4) + c(75) + "x\n");
}

TEST_F(OutputLine, TokenTooLongForAForcedBreak) {
    start("");
    std::string messages = errors_of([] {
        ReformatFixture::put(std::string(170, 'z'));
        put_char('\n');
    });
    EXPECT_EQ(messages, "\nError:A token is too long\a\n");
    EXPECT_EQ(out, std::string(170, 'z') + "\n");
}

// Width 120: the forced break finds no blank; the flush then breaks 250
// characters into the buffer.
TEST_F(OutputLine, BreakFarIntoTheBuffer) {
    start("", "da`", 120);
    std::string messages = errors_of([] {
        ReformatFixture::put(std::string(250, 'x') + " yy");
        put_char('\n');
    });
    EXPECT_EQ(messages, "\nError:A token is too long\a\n\nError:A token is too long.\a\n");
    EXPECT_EQ(out, std::string(250, 'x') + "\nyy\n");
}

TEST_F(OutputLine, BlankLinesTheLargestWins) {
    start("");
    put("one");
    rf.out.blank_after = 1;
    put_char('\n');
    rf.out.blank_before = 2;
    put("two");
    put_char('\n');
    put("three");
    put_char('\n');
    EXPECT_EQ(out, "one\n\n\ntwo\nthree\n");
}

TEST_F(OutputLine, TokensWithBlanksAndNewLines) {
    start("int x;\n y");
    rf.tok.prev_ends = TokenEnds{};
    read_token(0);
    put_token(4, true);     // the first line break writes the empty first line
    read_token(4);
    put_token(1, false);
    read_token(4);
    put_token(0, false);
    rf.layout.block_indent = 4;
    read_token(8);
    put_token(8, true);
    EXPECT_EQ(rf.out.continuation_column, 4);
    put_char('\n');
    EXPECT_EQ(out, "\n    int x;\n        y\n");
}

TEST_F(OutputLine, TokensNeverJoin) {
    struct Case {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"a - -b", "a- -b"},
        {"a + +b", "a+ +b"},
        {"a - +b", "a-+b"},
        {"a -- b", "a--b"},
        {"a > = b", "a> =b"},
        {"a ! = b", "a! =b"},
        {"a / *p", "a/ *p"},
        {"a / /b", "a/ /b"},
        {"a & &b", "a& &b"},
        {"a - > b", "a- >b"},
        {"a: :b", "a: :b"},
        {"a != b", "a!=b"},
        {"int x", "int x"},
        {"f(x)", "f(x)"},
    };
    for (const Case& k : cases) {
        out.clear();
        start(k.input);
        while (next(0) != TOK_END) {
        }
        put_char('\n');
        EXPECT_EQ(out, std::string(k.output) + "\n") << k.input;
    }
}

// A string continued with a backslash keeps its lines as they are: the
// blank lines of the statement come after all of it.
TEST_F(OutputLine, LiteralContinuedOverALineEnd) {
    start("s = \"ab\\\n  cd\";\nz");
    next(0, true);
    rf.out.blank_after = 1;
    next(1);
    EXPECT_EQ(next(1), TOK_STRING);
    next(0);
    next(0, true);
    put_char('\n');
    EXPECT_EQ(out, "\ns = \"ab\\\n  cd\";\n\nz\n");
}

TEST_F(OutputLine, TokenWrittenTwice) {
    start("a");
    next();
    std::string err = errors_of([] { put_token(0, false); });
    EXPECT_EQ(err, "\nError:assertion 2 failed.\a\n");
}

TEST_F(OutputLine, EndWritesNothing) {
    start("a");
    next(0, true);
    EXPECT_EQ(next(5, true), TOK_END);
    EXPECT_EQ(output_column(), 1);
    EXPECT_EQ(out, "\n");
}

TEST_F(OutputLine, PreviousLineEndedPlainly) {
    struct Case {
        const char* input;
        bool plain;
    };
    const Case cases[] = {
        {"x;", true}, {"f(a)", false}, {"{", false}, {"}", false}, {"else", false},
        {"x", true},
    };
    for (const Case& k : cases) {
        start(k.input);
        while (next() != TOK_END) {
        }
        put_char('\n');
        EXPECT_EQ(rf.out.prev_line_plain, k.plain) << k.input;
    }
}

TEST_F(OutputLine, ControlBytesSurviveAndNulNeverCuts) {
    start("");
    put_string(Text{'a', 0, 'b', 7, '\t', 'c'});
    put_char('\n');
    EXPECT_EQ(out, std::string("a\0b\a\tc\n", 7));
}

}  // namespace
}  // namespace tarvelon::test

namespace tarvelon::test {
namespace {

// Through the real channel with output tabs of 8: blanks between tokens may
// become a tab, the blanks of a string never do.
TEST_F(OutputLine, HardSpacesReachTheChannelAsBlanks) {
    start("");
    rfm::capture_output(nullptr);
    options::settings.output_target = options::OutputTarget::Screen;
    options::settings.output_tab_size = 8;
    output::reset_line_counters();
    ::testing::internal::CaptureStdout();
    put("a       b");
    put_char('\n');
    rfm::Text literal = rfm::to_text("a");
    literal.append(7, rfm::kHardSpace);
    literal += u"b";
    rfm::put_string(literal);
    put_char('\n');
    platform::flush_all();
    std::string written = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, "a\tb\na       b\n") << visible(written);
}

}  // namespace
}  // namespace tarvelon::test
