// The call graph, for Graphviz (DOT) or for the user's own scripts (JSON):
// the functions the call tree shows and the calls it draws, each from the
// caller to the callee, whichever way the tree is turned.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "options/file_list.h"
#include "options/settings.h"
#include "output/channel.h"
#include "xref/table.h"
#include "xref/tree_walk.h"
#include "xref/xref.h"

namespace tarvelon::xref {

namespace {

using options::settings;

// A function as the graph gives it: its definition's file and line, when
// the scanner saw one.
struct GraphNode {
    const SymbolNode* node;
    bool defined;
    std::string file;
    int line;
    const std::vector<SymbolNode*>* calls;
};

const std::vector<SymbolNode*> kNoCalls;

std::vector<GraphNode> graph_nodes(const ShownCalls& shown) {
    std::unordered_set<const SymbolNode*> in_graph(shown.functions.begin(), shown.functions.end());
    std::vector<GraphNode> nodes;
    for (const SymbolNode* node : nodes_in_name_order()) {
        if (in_graph.count(node) == 0) continue;
        GraphNode g{node, false, {}, 0, &kNoCalls};
        int module = 0;
        g.defined = definition_of(*node, module, g.line);
        if (g.defined) {
            g.file = options::file_name(module);
            if (g.file.find('.') == std::string::npos) g.file += ".c";
        }
        auto calls = shown.calls.find(node);
        g.calls = calls == shown.calls.end() ? &kNoCalls : &calls->second;
        nodes.push_back(std::move(g));
    }
    return nodes;
}

// A blank inside a quoted text stays a blank: it is never made part of a tab.
void emit_quoted_text(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        output::emit_text(text.substr(start, i - start));
        if (i < text.size()) output::emit_literal_blank();
        start = i + 1;
    }
}

std::string json_string(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// In a DOT label a backslash begins an escape of its own: it is doubled,
// and a control character cannot stand in it.
std::string dot_escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else {
            out += ch;
        }
    }
    return out;
}

std::string dot_string(std::string_view text) { return "\"" + dot_escaped(text) + "\""; }

void write_json(const std::vector<GraphNode>& nodes) {
    output::emit_text("{\"functions\": [");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GraphNode& g = nodes[i];
        output::emit_text(i == 0 ? "\n  {\"name\": " : ",\n  {\"name\": ");
        output::emit_text(json_string(g.node->name));
        output::emit_text(", \"file\": ");
        if (g.defined) {
            emit_quoted_text(json_string(g.file));
        } else {
            output::emit_text("null");
        }
        output::emit_text(", \"line\": ");
        output::emit_text(g.defined ? std::to_string(g.line) : "null");
        output::emit_text(", \"calls\": [");
        for (std::size_t k = 0; k < g.calls->size(); ++k) {
            if (k > 0) output::emit_text(", ");
            output::emit_text(json_string((*g.calls)[k]->name));
        }
        output::emit_text("]}");
    }
    output::emit_text(nodes.empty() ? "]}\n" : "\n]}\n");
}

void write_dot(const std::vector<GraphNode>& nodes) {
    output::emit_text("digraph calls {\n");
    for (const GraphNode& g : nodes) {
        output::emit_text("    ");
        output::emit_text(dot_string(g.node->name));
        if (g.defined) {
            // The name above the place of the definition.
            output::emit_text(" [label=");
            emit_quoted_text("\"" + dot_escaped(g.node->name) + "\\n" +
                             dot_escaped(g.file + ":" + std::to_string(g.line)) + "\"");
            output::emit_char(']');
        }
        output::emit_text(";\n");
    }
    for (const GraphNode& g : nodes) {
        for (const SymbolNode* callee : *g.calls) {
            output::emit_text("    ");
            output::emit_text(dot_string(g.node->name));
            output::emit_text(" -> ");
            output::emit_text(dot_string(callee->name));
            output::emit_text(";\n");
        }
    }
    output::emit_text("}\n");
}

}  // namespace

void print_call_graph() {
    ShownCalls shown = walk_call_tree();
    std::vector<GraphNode> nodes = graph_nodes(shown);
    // A program reads the graph whole: no page ends inside it.
    output::hold_page_ends(true);
    if (settings.call_graph == options::CallGraph::Json) {
        write_json(nodes);
    } else {
        write_dot(nodes);
    }
    output::hold_page_ends(false);
}

}  // namespace tarvelon::xref
