// src/scan/branches.h: the braces of preprocessor branches that would break
// the nesting.
//
// The lines of a conditional group (#if, #ifdef or #ifndef, any #elif,
// #elifdef, #elifndef and #else, then #endif) form its branches, and only
// one of them reaches the compiler. A branch is balanced when its braces
// (those in program text outside preprocessor lines; a group inside it
// counts by the branch that group follows) close as many blocks as they
// open. A group without #else has an empty one, which is balanced.
//
// Counting every branch one after the other goes wrong only when some
// branch is not balanced: `if (x) {` in one branch and `if (!x) {` in the
// other open two blocks where the code has one. Such a group follows one
// branch: the first balanced one, or the first branch when none is. Every
// other branch that is not balanced is shadowed: the printouts print its
// braces as text, which open and close no box or bar, and the
// cross-reference reads its names but takes no nesting, function body or
// call from it. A file whose branches are all balanced has no shadowed line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvelon::scan {

// Source lines first to last, counted from 1 as the printouts count them.
struct LineRange {
    int first = 0;
    int last = 0;
};

// The shadowed lines of a whole text, in order, adjacent ranges joined.
std::vector<LineRange> shadowed_ranges(std::string_view text);
// The same, the text taken in pieces of `piece` bytes as plan_branches takes
// a file from the input's buffer.
std::vector<LineRange> shadowed_ranges(std::string_view text, std::size_t piece);
// The same, every byte taken one by one as the rule reads: the planner,
// which goes from one byte of interest to the next, is held to it.
std::vector<LineRange> shadowed_ranges_bytewise(std::string_view text);

// Reads the current input file from its start, plans its shadowed lines and
// leaves the input at its start again. Standard input is held whole and
// read again; a named pipe, which cannot be, has no shadowed line. Opening
// or closing an input forgets the plan.
void plan_branches();
// Puts a plan in place directly (tests; a text without a file).
void use_branch_plan(std::vector<LineRange> ranges);
void forget_branch_plan();

// True when the line of the current input lies in a shadowed branch. The
// printouts ask at every brace and the scanner at every line, in order:
// most files have no such line, and then the answer is given inline at
// once; otherwise it holds for a window of lines around the last one asked,
// and is given inline within it.
namespace branch_plan {
struct Window {
    int first = 0;
    int last = 0;
    bool shadowed = false;
};
extern Window window;
extern bool any_shadowed_line;
// Answers from the plan and moves the window to the line.
bool line_is_shadowed(int line);
}  // namespace branch_plan
inline bool line_is_shadowed(int line) {
    if (!branch_plan::any_shadowed_line) return false;
    const branch_plan::Window& w = branch_plan::window;
    if (line >= w.first && line <= w.last) return w.shadowed;
    return branch_plan::line_is_shadowed(line);
}

}  // namespace tarvelon::scan
