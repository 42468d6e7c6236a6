// src/xref/table.h: the identifier table that the scanner fills and the index
// and the call tree read. Internal to the cross-reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
    // for keywords and excluded words, else the node's own record.
    UsageRecord* usage = nullptr;
    // The functions referred to inside its body, each once, in order of first
    // reference; empty when the body calls nothing.
    std::vector<SymbolNode*> callees;
    // Kept in the node, so that a reference finds it where it found the name.
    UsageRecord own_record;
};

// One place of the search table: the name's hash beside its node's number
// (from 1; 0 marks an empty place), so that a search looks at the node only
// when the hash is the same. Small places keep the searched table small.
struct NameSlot {
    std::uint32_t hash = 0;
    std::uint32_t node = 0;
};

// The nodes in blocks that never move: callee lists, the candidate and the
// name order point at them.
// A block is filled up to the room it was given and never grows past it.
struct NodeStore {
    static constexpr int kBlockBits = 12;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    std::vector<std::vector<SymbolNode>> blocks;
    std::size_t count = 0;
};

// The table is searched at every identifier, and put in name order only when
// the index or the tree is printed.
struct SymbolTable {
    NodeStore nodes;
    // Open addressing over a power of two, never more than half full.
    std::vector<NameSlot> slots;
    // The nodes in name order as last sorted, for the index and the tree.
    std::vector<SymbolNode*> name_order;
    UsageRecord keyword_marker{kKeyword, 0, 0, {}};
    // The keywords whose parenthesised list is no code (an attribute, an
    // assembler name, a type).
    UsageRecord list_word_marker{kKeyword, 0, 0, {}};
    SymbolNode* main_node = nullptr;
};

extern SymbolTable& symbol_table;

// The node of the name, or null when the table has none.
SymbolNode* find_symbol(std::string_view name);

// Every node of the table, in the order of compare_names. Sorted again only
// when names have been added since.
const std::vector<SymbolNode*>& nodes_in_name_order();

inline bool is_keyword(const SymbolNode& node) {
    return node.usage == &symbol_table.keyword_marker || node.usage == &symbol_table.list_word_marker;
}

// Ends the run after the message: the table would be incomplete from here on.
[[noreturn]] void out_of_memory(std::string_view message);

// Tests: the n-th allocation of the table from now on fails (0: none).
void fail_allocations_from(int n);

}  // namespace tarvelon::xref
