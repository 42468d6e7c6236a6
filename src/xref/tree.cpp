#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "options/settings.h"
#include "output/channel.h"
#include "options/file_list.h"
#include "platform/platform.h"
#include "xref/table.h"
#include "xref/tree_walk.h"
#include "xref/xref.h"

namespace tarvelon::xref {

namespace {

using options::settings;

// Four characters per level of depth before a node's name.
enum class Piece { Branch, LastBranch, Continuation, Blank };

// A function waiting to be drawn as a tree of its own, with the levels of
// calls still to be drawn below it (-1: all of them).
struct Waiting {
    SymbolNode* node;
    int levels;
};

struct TreeState {
    // False while the trees are only walked for the call graph: nothing is
    // written, and what would be shown is recorded.
    bool writing = true;
    ShownCalls* record = nullptr;
    std::vector<Piece> prefix;
    std::vector<Waiting> deferred;
    SymbolNode* root = nullptr;
    int levels = -1;                  // of calls below the root of the tree being drawn
    std::unordered_set<const SymbolNode*> shown;
    // The tree turned round: the callers of each function, in name order,
    // and the functions whose callers the tree being drawn has drawn.
    bool turned = false;
    std::unordered_map<const SymbolNode*, std::vector<SymbolNode*>> callers;
    std::unordered_set<const SymbolNode*> expanded;
};

TreeState tree;

const std::vector<SymbolNode*> kNone;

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

void write_module_note(const SymbolNode& node) {
    int module = 0;
    int line = 0;
    if (!tree.writing || !definition_of(node, module, line) || module <= 0) return;
    const std::string& name = options::file_name(module);
    output::comment_font_on();
    output::emit_text(" (in ");
    output::emit_text(name);
    if (name.find('.') == std::string::npos && !options::is_standard_input(module)) output::emit_text(".c");
    output::emit_char(')');
    output::comment_font_off();
}

void write_text(std::string_view text) {
    if (tree.writing) output::emit_text(text);
}

// The start of a node's line: the line end, the connector line and the
// prefix. The node counts as shown from here on.
void start_node_line(SymbolNode& node) {
    if (tree.shown.insert(&node).second && tree.record != nullptr) tree.record->functions.push_back(&node);
    if (!tree.writing) return;
    output::emit_char('\n');
    if (settings.extra_lines) write_connector_line();
    for (Piece piece : tree.prefix) write_piece(piece);
}

// The node's name: a root's, or the root again below it in parentheses
// (it calls itself, or is called back), or any other.
void write_name(SymbolNode& node, std::size_t depth) {
    if (!tree.writing) return;
    bool root_again = depth > 0 && &node == tree.root;
    if (root_again) output::emit_char('(');
    output::tell_name_follows(output::NameRole::TreeFunction, node.name);
    output::emit_word(node.name);
    if (root_again) output::emit_char(')');
}

void write_uncalled_note() {
    if (!tree.writing) return;
    output::comment_font_on();
    output::emit_text("   /* uncalled */");
    output::comment_font_off();
}

bool below_the_levels(std::size_t depth) {
    return tree.levels >= 0 && depth >= static_cast<std::size_t>(tree.levels);
}

// Writes the node's line; true when its callees are to be drawn under it.
// A root that was named gets the uncalled note only when no body calls it.
bool draw_node_line(SymbolNode& node, std::size_t depth, bool named) {
    UsageRecord& record = *node.usage;
    start_node_line(node);
    if (depth == 0) tree.root = &node;
    write_name(node, depth);
    if (depth == 0 && node.callees.empty()) {
        if (!named || record.kind == kUncalledFunction) write_uncalled_note();
        record.kind = kDrawn;
        return false;
    }
    if (settings.tree_modules) write_module_note(node);
    if (node.callees.empty()) {
        record.kind = kDrawn;
        return false;
    }
    if (record.kind == kDrawn || (record.kind == kDeferred && depth > 0)) return false;
    // Shown, and left to be drawn where it comes again at a lesser depth.
    if (below_the_levels(depth)) return false;
    // A function that several bodies call gets a tree of its own.
    if (depth > 0 && record.kind == kCalledOften) {
        int levels = tree.levels < 0 ? -1 : tree.levels - static_cast<int>(depth);
        tree.deferred.push_back({&node, levels});
        record.kind = kDeferred;
        return false;
    }
    record.kind = kDrawn;
    if (tree.record != nullptr) tree.record->expanded.insert(&node);
    return true;
}

// The same for the tree turned round: true when the node's callers are to
// be drawn under it. Each function's callers are drawn once in each tree.
bool draw_caller_line(SymbolNode& node, std::size_t depth) {
    start_node_line(node);
    if (depth == 0) tree.root = &node;
    write_name(node, depth);
    auto found = tree.callers.find(&node);
    if (depth == 0 && found == tree.callers.end()) {
        write_uncalled_note();
        return false;
    }
    if (settings.tree_modules) write_module_note(node);
    if (found == tree.callers.end() || tree.expanded.count(&node) != 0 || below_the_levels(depth)) return false;
    tree.expanded.insert(&node);
    if (tree.record != nullptr) {
        // Another tree may have drawn the same callers already.
        for (SymbolNode* caller : found->second) {
            std::vector<SymbolNode*>& calls = tree.record->gathered[caller];
            if (std::find(calls.begin(), calls.end(), &node) == calls.end()) calls.push_back(&node);
        }
    }
    return true;
}

const std::vector<SymbolNode*>& children(const SymbolNode& node) {
    if (!tree.turned) return node.callees;
    auto found = tree.callers.find(&node);
    return found == tree.callers.end() ? kNone : found->second;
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

bool draw_line(SymbolNode& node, std::size_t depth, bool named) {
    return tree.turned ? draw_caller_line(node, depth) : draw_node_line(node, depth, named);
}

// A node whose callees are being drawn. A chain of calls may be as long as
// the program has functions, so the walk keeps its own stack rather than
// the machine's.
struct Expansion {
    SymbolNode* node;
    std::size_t depth;
    std::size_t next_callee;
};

void draw_tree(SymbolNode& root, int levels, bool named) {
    tree.levels = levels;
    if (!draw_line(root, 0, named)) return;
    std::vector<Expansion> open;
    open.push_back({&root, 0, 0});
    open_callees(0);
    while (!open.empty()) {
        Expansion& top = open.back();
        // A callee list is not changed while its functions are drawn.
        const std::vector<SymbolNode*>& callees = children(*top.node);
        if (top.next_callee == callees.size()) {
            close_callees(top.depth);
            open.pop_back();
            continue;
        }
        std::size_t depth = top.depth;
        if (top.next_callee + 1 == callees.size()) tree.prefix[depth] = Piece::LastBranch;
        SymbolNode& callee = *callees[top.next_callee];
        top.next_callee += 1;
        if (draw_line(callee, depth + 1, false)) {
            open.push_back({&callee, depth + 1, 0});
            open_callees(depth + 1);
        }
    }
}

void draw_stacked_trees() {
    while (!tree.deferred.empty()) {
        Waiting waiting = tree.deferred.back();
        tree.deferred.pop_back();
        tree.prefix.clear();
        if (waiting.node->usage->kind != kDrawn) draw_tree(*waiting.node, waiting.levels, false);
        write_text("\n\n");
    }
}

// Adds the functions the node calls, and the ones they call, to `reached`.
void reach_from(const SymbolNode* node, std::unordered_set<const SymbolNode*>& reached) {
    std::vector<const SymbolNode*> open{node};
    reached.insert(node);
    while (!open.empty()) {
        const SymbolNode* next = open.back();
        open.pop_back();
        for (SymbolNode* callee : next->callees) {
            if (reached.insert(callee).second) open.push_back(callee);
        }
    }
}

// The roots of the last trees: the functions that the trees before reach
// only through calls among themselves. The trees before may stop short of
// them at their levels, so what they reach is followed to its end.
void draw_trees_of_cycles(const std::vector<SymbolNode*>& nodes) {
    std::unordered_set<const SymbolNode*> reached;
    for (const SymbolNode* node : tree.shown) reach_from(node, reached);
    for (SymbolNode* node : nodes) {
        if (node->usage == nullptr || is_keyword(*node)) continue;
        int kind = node->usage->kind;
        if (kind < kCalledOnce || kind > kCalledOften || reached.count(node) != 0) continue;
        tree.deferred.push_back({node, settings.tree_depth});
        draw_stacked_trees();
        reach_from(node, reached);
    }
}

// The roots of step 3: the functions that no body calls, not shown yet.
void draw_trees_of_uncalled(const std::vector<SymbolNode*>& nodes) {
    for (SymbolNode* node : nodes) {
        if (node->usage == nullptr || is_keyword(*node)) continue;
        if (node->usage->kind != kUncalledFunction || tree.shown.count(node) != 0) continue;
        tree.deferred.push_back({node, settings.tree_depth});
        draw_stacked_trees();
    }
}

bool is_function(const SymbolNode* node) {
    return node != nullptr && node->usage != nullptr && !is_keyword(*node) && node->usage->kind != kOtherName;
}

// The functions named to start from, in the order given; a name that is no
// function is reported and left out.
std::vector<SymbolNode*> named_starts() {
    std::vector<SymbolNode*> starts;
    for (const std::string& name : settings.tree_starts) {
        SymbolNode* node = find_symbol(name);
        if (is_function(node)) {
            starts.push_back(node);
        } else {
            platform::write_error("There is no function \"" + name + "\" to start the call tree from.\n");
        }
    }
    return starts;
}

void draw_call_trees() {
    if (!settings.tree_starts.empty()) {
        for (SymbolNode* node : named_starts()) {
            tree.prefix.clear();
            draw_tree(*node, settings.tree_depth, true);
            write_text("\n\n");
            draw_stacked_trees();
        }
        return;
    }
    if (symbol_table.main_node != nullptr) {
        tree.deferred.push_back({symbol_table.main_node, settings.tree_depth});
        draw_stacked_trees();
    }
    const std::vector<SymbolNode*>& nodes = nodes_in_name_order();
    draw_trees_of_uncalled(nodes);
    draw_trees_of_cycles(nodes);
}

// One tree for each function that is called (or each one named), its
// callers under it.
void draw_callers_trees() {
    tree.turned = true;
    const std::vector<SymbolNode*>& nodes = nodes_in_name_order();
    for (SymbolNode* node : nodes) {
        for (SymbolNode* callee : node->callees) tree.callers[callee].push_back(node);
    }
    std::vector<SymbolNode*> roots;
    if (!settings.tree_starts.empty()) {
        roots = named_starts();
    } else {
        for (SymbolNode* node : nodes) {
            if (tree.callers.count(node) != 0) roots.push_back(node);
        }
    }
    for (SymbolNode* root : roots) {
        tree.prefix.clear();
        tree.expanded.clear();
        draw_tree(*root, settings.tree_depth, true);
        write_text("\n\n");
    }
}

void draw_asked_trees() {
    if (settings.tree_callers) {
        draw_callers_trees();
    } else {
        draw_call_trees();
    }
}

}  // namespace

bool definition_of(const SymbolNode& node, int& module, int& line) {
    if (node.usage == nullptr || is_keyword(node)) return false;
    int current = 0;
    for (const UsageEntry& entry : node.usage->entries) {
        if (entry.module_marker) {
            current = entry.number;
        } else if (entry.definition) {
            module = current;
            line = entry.number;
            return true;
        }
    }
    return false;
}

void print_call_tree() {
    tree = TreeState{};
    output::tell_part_begun(output::PartKind::Tree);
    output::start_new_page();
    output::emit_text("\n\n\n");
    draw_asked_trees();
    tree = TreeState{};
}

ShownCalls walk_call_tree() {
    ShownCalls shown;
    tree = TreeState{};
    tree.writing = false;
    tree.record = &shown;
    draw_asked_trees();
    tree = TreeState{};
    // A function's calls in the order of its callee list, however the walk
    // came upon them.
    for (auto& [node, calls] : shown.gathered) {
        const std::vector<SymbolNode*>& list = node->callees;
        if (calls.size() < 2 || calls == list) continue;
        std::unordered_map<const SymbolNode*, std::size_t> place;
        for (std::size_t i = 0; i < list.size(); ++i) place.emplace(list[i], i);
        std::stable_sort(calls.begin(), calls.end(),
                         [&place](const SymbolNode* a, const SymbolNode* b) { return place[a] < place[b]; });
    }
    return shown;
}

}  // namespace tarvelon::xref
