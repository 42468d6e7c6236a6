// src/xref/tree_walk.h: the functions and calls the call tree shows, for the
// writers of the call graph. Internal to the cross-reference.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xref/table.h"

namespace tarvelon::xref {

struct ShownCalls {
    // Every function the tree shows, in the order it first shows each.
    std::vector<SymbolNode*> functions;
    // The functions the tree draws whole, their callee lists under them.
    std::unordered_set<const SymbolNode*> expanded;
    // The calls the tree turned round draws, gathered for each caller in
    // the order of its callee list.
    std::unordered_map<const SymbolNode*, std::vector<SymbolNode*>> gathered;
    // The functions one calls among the lines drawn: none for a function the
    // tree shows without drawing anything under it.
    const std::vector<SymbolNode*>& calls_of(const SymbolNode* node) const {
        static const std::vector<SymbolNode*> kNone;
        if (expanded.count(node) != 0) return node->callees;
        auto found = gathered.find(node);
        return found == gathered.end() ? kNone : found->second;
    }
};

// Walks the trees exactly as print_call_tree draws them (the callers' tree
// with --callers, the named starts, the depth), writing nothing. The walk
// changes the kinds of the table as drawing does.
ShownCalls walk_call_tree();

// The function's definition: its module and line, false when none was seen.
bool definition_of(const SymbolNode& node, int& module, int& line);

}  // namespace tarvelon::xref
