// src/xref/tree_walk.h: the functions and calls the call tree shows, for the
// writers of the call graph. Internal to the cross-reference.
#pragma once

#include <unordered_map>
#include <vector>

#include "xref/table.h"

namespace tarvelon::xref {

struct ShownCalls {
    // Every function the tree shows, in the order it first shows each.
    std::vector<SymbolNode*> functions;
    // The functions each one calls, among the lines the tree draws, in the
    // order of its callee list; a function the tree shows without drawing
    // anything under it calls none here.
    std::unordered_map<const SymbolNode*, std::vector<SymbolNode*>> calls;
};

// Walks the trees exactly as print_call_tree draws them (the callers' tree
// with --callers, the named starts, the depth), writing nothing. The walk
// changes the kinds of the table as drawing does.
ShownCalls walk_call_tree();

// The function's definition: its module and line, false when none was seen.
bool definition_of(const SymbolNode& node, int& module, int& line);

}  // namespace tarvelon::xref
