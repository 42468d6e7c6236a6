// src/reformat/diff.h: the changes from one text to another, as a unified
// diff that `patch` applies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::reformat {

// Which lines of the two texts are no line of the other: the old text's
// lines that go, the new text's lines that come. The lines left in both are
// a longest sequence the two have in common.
struct LineChanges {
    std::vector<bool> removed;     // one per line of the old text
    std::vector<bool> added;       // one per line of the new text
};
LineChanges compare_lines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after);

// The lines of a text, each with its line end; the last one may have none.
std::vector<std::string_view> split_lines(std::string_view text);

// "--- name" and "+++ name", then every change in hunks with three lines of
// context, as `diff -u` writes them; empty when the texts are the same.
std::string unified_diff(std::string_view before, std::string_view after, std::string_view name);

}  // namespace tarvelon::reformat
