// src/xref/table.h: the identifier table that the scanner fills and the index
// and the call tree read. Internal to the cross-reference.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvelon::xref {

// Negative, 0 or positive. Names sort without regard to case; a case
// difference breaks a tie (upper case first), then a leading '_' sorts first.
// Only names spelled identically compare equal.
int compare_names(std::string_view a, std::string_view b);

enum SymbolKind : int {
    kDrawn = -1,            // the call tree has drawn it
    kUncalledFunction = 0,  // never referred to from a function body
    kCalledOnce = 1,        // referred to from one body
    kCalledOften = 2,       // from several bodies
    kDeferred = 3,          // the call tree draws it as a tree of its own
    kOtherName = 4,
    kKeyword = 5,
};

// One occurrence, or a module marker that says in which file the following
// references are. Line and module numbers are kept whole.
struct UsageEntry {
    int number = 0;              // the line, or for a marker the module
    bool module_marker = false;
    bool definition = false;     // the definition of the function
    bool other_body = false;     // the previous reference lay in another body, or in none
};

struct UsageRecord {
    int kind = kOtherName;
    int last_function = 0;
    int last_module = 0;
    std::vector<UsageEntry> entries;
};

struct SymbolNode {
    std::string name;
    // Null for a node that has not been recorded; the shared keyword marker
    // for keywords and excluded words.
    UsageRecord* usage = nullptr;
    // The functions referred to inside its body, each once, in order of first
    // reference; empty when the body calls nothing.
    std::vector<SymbolNode*> callees;
};

// Lets the table be searched with a view of the scanner's name, without
// making a string of it first.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct SameName {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// The map keeps its nodes in place. It is searched at every identifier, and
// put in name order only when the index or the tree is printed.
struct SymbolTable {
    std::unordered_map<std::string, SymbolNode, NameHash, SameName> nodes;
    // The nodes in name order as last sorted, for the index and the tree.
    std::vector<SymbolNode*> name_order;
    std::vector<std::unique_ptr<UsageRecord>> records;
    UsageRecord keyword_marker{kKeyword, 0, 0, {}};
    SymbolNode* main_node = nullptr;
};

extern SymbolTable symbol_table;

// Every node of the table, in the order of compare_names. Sorted again only
// when names have been added since.
const std::vector<SymbolNode*>& nodes_in_name_order();

inline bool is_keyword(const SymbolNode& node) {
    return node.usage == &symbol_table.keyword_marker;
}

// Ends the run after the message: the table would be incomplete from here on.
[[noreturn]] void out_of_memory(std::string_view message);

// Tests: the n-th allocation of the table from now on fails (0: none).
void fail_allocations_from(int n);

}  // namespace tarvelon::xref
