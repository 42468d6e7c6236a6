#include <string>
#include <vector>

#include "options/settings.h"
#include "output/channel.h"
#include "options/file_list.h"
#include "xref/table.h"
#include "xref/xref.h"

namespace tarvelon::xref {

namespace {

using options::settings;

// Four characters per level of depth before a node's name.
enum class Piece { Branch, LastBranch, Continuation, Blank };

struct TreeState {
    std::vector<Piece> prefix;
    std::vector<SymbolNode*> deferred;
    SymbolNode* root = nullptr;
};

TreeState tree;

unsigned char box(options::BoxChar role) { return settings.profile.box_chars[role]; }

void write_piece(Piece piece) {
    output::emit_char(' ');
    switch (piece) {
        case Piece::Branch:
            output::emit_program_char(box(options::kJunction));
            output::emit_program_char(box(options::kSingleHorizontal));
            output::emit_program_char(box(options::kSingleHorizontal));
            break;
        case Piece::LastBranch:
            output::emit_program_char(box(options::kSingleBottomLeft));
            output::emit_program_char(box(options::kSingleHorizontal));
            output::emit_program_char(box(options::kSingleHorizontal));
            break;
        case Piece::Continuation:
            output::emit_program_char(box(options::kSingleVertical));
            output::emit_text("  ");
            break;
        case Piece::Blank:
            output::emit_text("   ");
            break;
    }
}

// The line before a node with extra lines: only the verticals of the prefix.
void write_connector_line() {
    for (Piece piece : tree.prefix) {
        output::emit_char(' ');
        output::emit_program_char(piece == Piece::Blank ? ' ' : box(options::kSingleVertical));
        output::emit_text("  ");
    }
    output::emit_text(settings.profile.line_end_text);
}

// The module of the function's definition, or -1 when none was seen.
int defining_module(const SymbolNode& node) {
    int module = 0;
    for (const UsageEntry& entry : node.usage->entries) {
        if (entry.module_marker) {
            module = entry.number;
        } else if (entry.definition) {
            return module;
        }
    }
    return -1;
}

void write_module_note(const SymbolNode& node) {
    int module = defining_module(node);
    if (module <= 0) return;
    const std::string& name = options::file_name(module);
    output::comment_font_on();
    output::emit_text(" (in ");
    output::emit_text(name);
    if (name.find('.') == std::string::npos && !options::is_standard_input(module)) output::emit_text(".c");
    output::emit_char(')');
    output::comment_font_off();
}

// The prefix for the callees of a node being expanded at this depth.
void open_callees(std::size_t depth) {
    if (depth == 0) {
        tree.prefix.assign(1, Piece::Branch);
        return;
    }
    Piece& own = tree.prefix[depth - 1];
    own = own == Piece::LastBranch ? Piece::Blank : Piece::Continuation;
    tree.prefix.resize(depth);
    tree.prefix.push_back(Piece::Branch);
}

void close_callees(std::size_t depth) {
    if (depth == 0) {
        tree.prefix.clear();
        return;
    }
    tree.prefix.resize(depth);
    tree.prefix[depth - 1] = Piece::Branch;
}

// Writes the node's line; true when its callees are to be drawn under it.
bool draw_node_line(SymbolNode& node, std::size_t depth) {
    UsageRecord& record = *node.usage;
    output::emit_char('\n');
    if (settings.extra_lines) write_connector_line();
    for (Piece piece : tree.prefix) write_piece(piece);
    if (depth == 0) {
        tree.root = &node;
        output::emit_word(node.name);
        if (node.callees.empty()) {
            output::comment_font_on();
            output::emit_text("   /* uncalled */");
            output::comment_font_off();
            record.kind = kDrawn;
            return false;
        }
    } else if (&node == tree.root) {
        output::emit_text("(" + node.name + ")");
    } else {
        output::emit_word(node.name);
    }
    if (settings.tree_modules) write_module_note(node);
    if (node.callees.empty()) {
        record.kind = kDrawn;
        return false;
    }
    if (record.kind == kDrawn || (record.kind == kDeferred && depth > 0)) return false;
    // A function that several bodies call gets a tree of its own.
    if (depth > 0 && record.kind == kCalledOften) {
        tree.deferred.push_back(&node);
        record.kind = kDeferred;
        return false;
    }
    record.kind = kDrawn;
    return true;
}

// A node whose callees are being drawn. A chain of calls may be as long as
// the program has functions, so the walk keeps its own stack rather than
// the machine's.
struct Expansion {
    SymbolNode* node;
    std::size_t depth;
    std::size_t next_callee;
};

void draw_tree(SymbolNode& root) {
    if (!draw_node_line(root, 0)) return;
    std::vector<Expansion> open;
    open.push_back({&root, 0, 0});
    open_callees(0);
    while (!open.empty()) {
        Expansion& top = open.back();
        // A callee list is not changed while its functions are drawn.
        const std::vector<SymbolNode*>& callees = top.node->callees;
        if (top.next_callee == callees.size()) {
            close_callees(top.depth);
            open.pop_back();
            continue;
        }
        std::size_t depth = top.depth;
        if (top.next_callee + 1 == callees.size()) tree.prefix[depth] = Piece::LastBranch;
        SymbolNode& callee = *callees[top.next_callee];
        top.next_callee += 1;
        if (draw_node_line(callee, depth + 1)) {
            open.push_back({&callee, depth + 1, 0});
            open_callees(depth + 1);
        }
    }
}

void draw_stacked_trees() {
    while (!tree.deferred.empty()) {
        SymbolNode* node = tree.deferred.back();
        tree.deferred.pop_back();
        tree.prefix.clear();
        if (node->usage->kind != kDrawn) draw_tree(*node);
        output::emit_text("\n\n");
    }
}

void draw_trees_of_kind(const std::vector<SymbolNode*>& nodes, int low, int high) {
    for (SymbolNode* node : nodes) {
        if (node->usage == nullptr || is_keyword(*node)) continue;
        int kind = node->usage->kind;
        if (kind < low || kind > high) continue;
        tree.deferred.push_back(node);
        draw_stacked_trees();
    }
}

}  // namespace

void print_call_tree() {
    tree = TreeState{};
    output::start_new_page();
    output::emit_text("\n\n\n");
    if (symbol_table.main_node != nullptr) {
        tree.deferred.push_back(symbol_table.main_node);
        draw_stacked_trees();
    }
    const std::vector<SymbolNode*>& nodes = nodes_in_name_order();
    draw_trees_of_kind(nodes, kUncalledFunction, kUncalledFunction);
    draw_trees_of_kind(nodes, kCalledOnce, kCalledOften);
}

}  // namespace tarvelon::xref
