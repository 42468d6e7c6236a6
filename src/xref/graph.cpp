// The call graph, for Graphviz (DOT) or for the user's own scripts (JSON):
// the functions the call tree shows and the calls it draws, each from the
// caller to the callee, whichever way the tree is turned.
#include <algorithm>
#include <string>
#include <string_view>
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

std::vector<GraphNode> graph_nodes(const ShownCalls& shown) {
    std::vector<const SymbolNode*> functions(shown.functions.begin(), shown.functions.end());
    std::sort(functions.begin(), functions.end(),
              [](const SymbolNode* a, const SymbolNode* b) { return compare_names(a->name, b->name) < 0; });
    std::vector<GraphNode> nodes;
    nodes.reserve(functions.size());
    for (const SymbolNode* node : functions) {
        GraphNode g{node, false, {}, 0, &shown.calls_of(node)};
        int module = 0;
        g.defined = definition_of(*node, module, g.line);
        if (g.defined) {
            g.file = options::file_name(module);
            if (g.file.find('.') == std::string::npos) g.file += ".c";
        }
        nodes.push_back(std::move(g));
    }
    return nodes;
}

// A line of the graph, made whole and written at once. The blanks inside a
// quoted file name stay blanks: they are never made part of a tab.
struct GraphLine {
    std::string text;
    std::size_t quoted_from = 0;      // where such a name stands in the text
    std::size_t quoted_to = 0;
    void start() {
        text.clear();
        quoted_from = quoted_to = 0;
    }
    void quoted(std::string_view name) {
        quoted_from = text.size();
        text += name;
        quoted_to = text.size();
    }
    void write() const {
        std::string_view all = text;
        if (all.substr(quoted_from, quoted_to - quoted_from).find(' ') == std::string_view::npos) {
            output::emit_text(all);
            return;
        }
        output::emit_text(all.substr(0, quoted_from));
        for (char c : all.substr(quoted_from, quoted_to - quoted_from)) {
            if (c == ' ') {
                output::emit_literal_blank();
            } else {
                output::emit_char(static_cast<unsigned char>(c));
            }
        }
        output::emit_text(all.substr(quoted_to));
    }
};

void append_json_string(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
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
    out += '"';
}

// In a DOT string a backslash begins an escape of its own: it is doubled,
// and a control character cannot stand in a label.
void append_dot_escaped(std::string& out, std::string_view text) {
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
}

void append_dot_string(std::string& out, std::string_view text) {
    out += '"';
    append_dot_escaped(out, text);
    out += '"';
}

void write_json(const std::vector<GraphNode>& nodes) {
    GraphLine line;
    line.start();
    line.text = "{\"functions\": [";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GraphNode& g = nodes[i];
        line.text += i == 0 ? "\n" : ",\n";
        line.write();
        line.start();
        line.text += "  {\"name\": ";
        append_json_string(line.text, g.node->name);
        line.text += ", \"file\": ";
        if (g.defined) {
            std::string file;
            append_json_string(file, g.file);
            line.quoted(file);
        } else {
            line.text += "null";
        }
        line.text += ", \"line\": ";
        line.text += g.defined ? std::to_string(g.line) : "null";
        line.text += ", \"calls\": [";
        for (std::size_t k = 0; k < g.calls->size(); ++k) {
            if (k > 0) line.text += ", ";
            append_json_string(line.text, (*g.calls)[k]->name);
        }
        line.text += "]}";
    }
    line.text += nodes.empty() ? "]}\n" : "\n]}\n";
    line.write();
}

void write_dot(const std::vector<GraphNode>& nodes) {
    output::emit_text("digraph calls {\n");
    GraphLine line;
    for (const GraphNode& g : nodes) {
        line.start();
        line.text += "    ";
        append_dot_string(line.text, g.node->name);
        if (g.defined) {
            // The name above the place of the definition.
            std::string label = "\"";
            append_dot_escaped(label, g.node->name);
            label += "\\n";
            append_dot_escaped(label, g.file);
            label += ':';
            label += std::to_string(g.line);
            label += '"';
            line.text += " [label=";
            line.quoted(label);
            line.text += ']';
        }
        line.text += ";\n";
        line.write();
    }
    for (const GraphNode& g : nodes) {
        for (const SymbolNode* callee : *g.calls) {
            line.start();
            line.text += "    ";
            append_dot_string(line.text, g.node->name);
            line.text += " -> ";
            append_dot_string(line.text, callee->name);
            line.text += ";\n";
            line.write();
        }
    }
    output::emit_text("}\n");
}

}  // namespace

void print_call_graph() {
    ShownCalls shown = walk_call_tree();
    std::vector<GraphNode> nodes = graph_nodes(shown);
    // A program reads the graph whole: no page ends inside it.
    output::tell_part_begun(output::PartKind::Tree);
    output::hold_page_ends(true);
    if (settings.call_graph == options::CallGraph::Json) {
        write_json(nodes);
    } else {
        write_dot(nodes);
    }
    output::hold_page_ends(false);
}

}  // namespace tarvelon::xref
