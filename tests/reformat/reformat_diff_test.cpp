// The difference of two texts as a unified diff: hunks with three lines of
// context, the ranges as diff writes them, the line without a line end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reformat/diff.h"

namespace tarvelon::test {
namespace {

using reformat::compare_lines;
using reformat::split_lines;
using reformat::unified_diff;

// Checks the line splitter, the line comparison and the unified diff built for two texts. The diff
// is tested against literal hunks made from numbered lines, which lets a hunk header be checked by
// eye. The comparison is tested on random short inputs against an independent table of lengths,
// because several answers can be equally right there.
std::string numbered(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
    return text;
}

std::string replace_line(const std::string& text, const std::string& line, const std::string& by) {
    std::string out = text;
    std::size_t at = out.find(line + "\n");
    out.replace(at, line.size(), by);
    return out;
}

TEST(UnifiedDiff, Hunks) {
    const std::string ten = numbered(1, 10);
    const std::string twenty = numbered(1, 20);
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        std::string diff;
    };
    const Case cases[] = {
        {"the same texts", ten, ten, ""},
        {"a line changed, three lines of context around it", ten, replace_line(ten, "5", "X"),
         "--- f\n+++ f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+X\n 6\n 7\n 8\n"},
        {"at the start, context only after", ten, replace_line(ten, "1", "X"),
         "--- f\n+++ f\n@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n"},
        {"changes six lines apart share a hunk", twenty, replace_line(replace_line(twenty, "3", "X"), "10", "Y"),
         "--- f\n+++ f\n@@ -1,13 +1,13 @@\n 1\n 2\n-3\n+X\n 4\n 5\n 6\n 7\n 8\n 9\n-10\n+Y\n 11\n 12\n 13\n"},
        {"seven lines apart they do not", twenty, replace_line(replace_line(twenty, "3", "X"), "11", "Y"),
         "--- f\n+++ f\n@@ -1,6 +1,6 @@\n 1\n 2\n-3\n+X\n 4\n 5\n 6\n@@ -8,7 +8,7 @@\n 8\n 9\n 10\n-11\n+Y\n 12\n 13\n 14\n"},
        {"into an empty text", "", "a\n", "--- f\n+++ f\n@@ -0,0 +1 @@\n+a\n"},
        {"a line removed", "a\nb\nc\n", "a\nc\n", "--- f\n+++ f\n@@ -1,3 +1,2 @@\n a\n-b\n c\n"},
        {"everything removed: the empty range is the line before", "a\n", "", "--- f\n+++ f\n@@ -1 +0,0 @@\n-a\n"},
        {"the last line without a line end", "a\nb", "a\nb\n",
         "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"CR LF lines are lines like others", "a\r\nb\r\n", "a\r\nc\r\n", "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unified_diff(c.before, c.after, "f"), c.diff) << c.what;
    }
}

// The lines left in both texts are a longest common sequence of them: the
// kept lines match up in order, and no sequence is longer (a table of the
// lengths of common sequences tells the longest).
TEST(CompareLines, KeepsALongestCommonSequence) {
    // The fixed seed makes every run test the same 300 pairs, so a failure can be repeated.
    // Unsigned overflow wraps by definition, and the shift skips the low bits, which repeat
    // quickly in such a generator.
    unsigned state = 7;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    const std::string_view alphabet[] = {"a\n", "b\n", "c\n", "d\n"};
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 11, so empty inputs can come up too; with only four different
        // lines, repeats are frequent and give many competing matches.
        std::vector<std::string_view> a(next(12));
        std::vector<std::string_view> b(next(12));
        for (auto& line : a) line = alphabet[next(4)];
        for (auto& line : b) line = alphabet[next(4)];
        reformat::LineChanges c = compare_lines(a, b);
        // These must stop the test, since the loops below index the flags by the positions of a
        // and b.
        ASSERT_EQ(c.removed.size(), a.size());
        ASSERT_EQ(c.added.size(), b.size());
        std::vector<std::string_view> kept_a;
        std::vector<std::string_view> kept_b;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!c.removed[i]) kept_a.push_back(a[i]);
        }
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (!c.added[j]) kept_b.push_back(b[j]);
        }
        EXPECT_EQ(kept_a, kept_b);
        // Row 0 and column 0 stand for an empty prefix and stay 0, which spares the loops a
        // special case.
        std::vector<std::vector<int>> table(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (std::size_t i = 1; i <= a.size(); ++i) {
            for (std::size_t j = 1; j <= b.size(); ++j) {
                table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
            }
        }
        // Only the length is compared, so any of several equally long sequences passes.
        EXPECT_EQ(static_cast<int>(kept_a.size()), table[a.size()][b.size()]);
    }
}

// The pieces joined together give the text back: an empty line is a lone line end, a last line
// without one is still a piece, and an empty text has no lines rather than one empty line.
TEST(SplitLines, EachWithItsLineEnd) {
    EXPECT_EQ(split_lines("a\nb\n"), (std::vector<std::string_view>{"a\n", "b\n"}));
    EXPECT_EQ(split_lines("a\n\nb"), (std::vector<std::string_view>{"a\n", "\n", "b"}));
    EXPECT_TRUE(split_lines("").empty());
}

}  // namespace
}  // namespace tarvelon::test
