// A whole output line handed to the channel at once, with the blanks of
// strings and comments marked: it must come out as the same characters put
// one at a time would.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"
#include "reformat/state.h"
#include "output/channel.h"

namespace tarvelon::test {
namespace {

constexpr char16_t H = reformat::kHardSpace;

// The cells of a text in which '~' stands for a marked blank.
std::u16string cells_of(std::string_view text) {
    std::u16string cells;
    for (char c : text) {
        cells.push_back(c == '~' ? H : static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return cells;
}

struct CellsCase {
    const char* what;
    int output_tabs;
    const char* text;       // '~': a marked blank
    std::string expected;
};

class ChannelCells : public ::testing::Test {
protected:
    void TearDown() override { options::set_defaults(); }

    static std::string written_for(const CellsCase& c) {
        options::set_defaults();
        options::settings.output_target = options::OutputTarget::Screen;
        options::settings.output_tab_size = c.output_tabs;
        output::reset_line_counters();
        ::testing::internal::CaptureStdout();
        output::emit_cells(cells_of(c.text), H);
        platform::flush_all();
        return ::testing::internal::GetCapturedStdout();
    }
};

// Output tab stops every 4 columns: a blank run that reaches a stop becomes
// a tab there, a single blank at a stop stays a blank, the held blanks go
// out before whatever follows them, a marked blank included.
TEST_F(ChannelCells, BlanksAndMarkedBlanksOnTheScreen) {
    const CellsCase cases[] = {
        {"two blanks reach the stop at 4", 4, "ab  x\n", "ab\tx\n"},
        {"marked blanks never become a tab", 4, "ab~~x\n", "ab  x\n"},
        {"a marked blank writes the held one first", 4, "a ~ b\n", "a   b\n"},
        {"blanks held at the line end are written", 4, "ab   \n", "ab\t \n"},
        {"two lines in one call", 4, "    x\n  y\n", "\tx\n  y\n"},
        {"a run over two stops", 4, "a         b\n", "a\t\t  b\n"},
        {"no tabs with stops of 999", 999, "a    b\n", "a    b\n"},
        {"a text without a line end", 4, "x~~~y", "x   y"},
    };
    for (const CellsCase& c : cases) {
        EXPECT_EQ(written_for(c), c.expected) << c.what;
    }
}

// Cells given in two calls continue the same line: the blanks held at the
// end of the first go out before the second's first character.
TEST_F(ChannelCells, HeldBlanksCarryIntoTheNextCall) {
    options::set_defaults();
    options::settings.output_target = options::OutputTarget::Screen;
    options::settings.output_tab_size = 4;
    output::reset_line_counters();
    ::testing::internal::CaptureStdout();
    for (const char* piece : {"abc ", " d\n", "a ", "~b\n"}) output::emit_cells(cells_of(piece), H);
    platform::flush_all();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abc  d\na  b\n");
}

// Without output tabs (stops of 999) a line goes out as it stands, and only
// the plain blanks at the end of a call are held: a marked blank is written
// at once, the held ones go out before the next character, and a reset of
// the line counters drops them. A cell is written as its byte.
TEST_F(ChannelCells, WithoutTabsOnlyTrailingBlanksAreHeld) {
    struct Steps {
        const char* what;
        std::vector<const char*> pieces;   // "|": reset the line counters
        std::string expected;
    };
    const Steps cases[] = {
        {"blanks inside a line", {"int  x = 1;\n"}, "int  x = 1;\n"},
        {"held blanks go out before the next call's text", {"ab  ", "x\n"}, "ab  x\n"},
        {"held blanks are dropped by a reset", {"ab  ", "|", "x\n"}, "abx\n"},
        {"marked blanks at the end are written", {"ab~~", "|", "x\n"}, "ab  x\n"},
        {"a marked blank writes the held blank first", {"a ~", "|", "\n"}, "a  \n"},
        {"a call of blanks only", {"x", "   ", "   ", "y\n"}, "x      y\n"},
        {"blanks before a line end are written", {"x  \n"}, "x  \n"},
        {"two lines in one call", {"a \nb  \n"}, "a \nb  \n"},
        {"held blanks, then a marked blank", {"a  ", "~b\n"}, "a   b\n"},
        {"bytes above 127", {"\xe9 \xff\n"}, "\xe9 \xff\n"},
    };
    for (const Steps& c : cases) {
        options::set_defaults();
        options::settings.output_target = options::OutputTarget::Screen;
        options::settings.output_tab_size = 999;
        output::reset_line_counters();
        ::testing::internal::CaptureStdout();
        for (const char* piece : c.pieces) {
            if (std::string_view(piece) == "|") {
                output::reset_line_counters();
            } else {
                output::emit_cells(cells_of(piece), H);
            }
        }
        platform::flush_all();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tarvelon::test
