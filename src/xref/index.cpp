/*
 * Prints the cross-reference index: the names used as functions, then the other names, each with
 * the line numbers where it stands. print_index goes over the same name-ordered nodes once for
 * each section, and write_entry puts out a name column and then the references. A usage record is
 * a flat list in which a module marker names the file for the entries after it, so it has to be
 * read from front to back.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "options/file_list.h"
#include "xref/table.h"
#include "xref/xref.h"

namespace tarvelon::xref {

namespace {

using options::settings;

// Module names longer than this show their end, where the file's own name is.
constexpr std::size_t kShownModuleName = 30;

enum class Section { Functions, Others };

bool in_section(const UsageRecord& record, Section section) {
    // Relies on the function kinds being numbered up to kCalledOften and kOtherName lying outside
    // that range; otherwise a name would be printed in both sections.
    if (section == Section::Functions) return record.kind <= kCalledOften;
    return record.kind == kOtherName;
}

std::string marker_text(int module) {
    const std::string& name = options::file_name(module);
    // A name of 36 characters loses its first 6.
    std::string shown = name.size() > kShownModuleName ? name.substr(name.size() - kShownModuleName) : name;
    // Standard input is shown by the name it was given, never a file's.
    bool has_dot = name.find('.') != std::string::npos || options::is_standard_input(module);
    return "in " + shown + (has_dot ? "" : ".c") + ": ";
}

// Every entry of a module begins with the same text: it is made once.
struct IndexState {
    // Indexed by module number; an empty string means not made yet, which works because a finished
    // text begins with "in ".
    std::vector<std::string> marker_texts;
};

IndexState index_state;

// The reference holds only until the next call, which may resize the vector and move its strings.
const std::string& module_marker_text(int module) {
    std::vector<std::string>& texts = index_state.marker_texts;
    if (module >= static_cast<int>(texts.size())) texts.resize(static_cast<std::size_t>(module) + 1);
    std::string& text = texts[static_cast<std::size_t>(module)];
    if (text.empty()) text = marker_text(module);
    return text;
}

// A line number, in braces for a definition, written into the caller's room.
std::string_view reference_text(const UsageEntry& entry, std::array<char, 16>& room) {
    char* end = room.data() + room.size();
    char* p = end;
    if (entry.definition) *--p = '}';
    // Negated as unsigned, so that even the lowest int has a magnitude.
    unsigned number = entry.number < 0 ? 0u - static_cast<unsigned>(entry.number) : static_cast<unsigned>(entry.number);
    do {
        *--p = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    if (entry.number < 0) *--p = '-';
    if (entry.definition) *--p = '{';
    return {p, static_cast<std::size_t>(end - p)};
}

// Long entries go on in lines that start with eight blanks. A reference's
// text (digits and braces) takes a column a byte.
void wrap_before(std::string_view text, bool single_column = false) {
    const int columns = output::source_in_characters() && !single_column ? platform::measure_columns(text)
                                                                          : static_cast<int>(text.size());
    // Text that would just reach the line width wraps too: at width 80 and column 76, three
    // columns still fit and four do not.
    if (output::out_column() + columns >= settings.line_width) {
        output::emit_text("\n        ");
    }
}

// Names and line numbers hold neither blanks nor line ends: they go out as
// words.
void write_name_column(const SymbolNode& node, Section section) {
    output::tell_name_follows(section == Section::Functions ? output::NameRole::IndexFunction
                                                            : output::NameRole::IndexOther,
                              node.name);
    output::emit_word(node.name);
    std::size_t length = node.name.size();
    if (section == Section::Functions) {
        // With the blanks below, a function name of up to 12 one-column characters that starts at
        // column 0 has its references at column 16. "main" gets to 11 here and is filled up to 16;
        // without the extra blanks it would stop at 8.
        output::emit_text(length <= 4 ? "():    " : "():");
    } else {
        output::emit_text(length <= 6 ? ":      " : ":");
    }
    // At least one blank goes out, even when the column is already a multiple of 8.
    do {
        output::emit_char(' ');
    } while (output::out_column() % 8 != 0);
}

void write_references(const SymbolNode& node) {
    const std::vector<UsageEntry>& entries = node.usage->entries;
    bool one_module = options::file_list.count <= 1;
    int module = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const UsageEntry& entry = entries[i];
        if (entry.module_marker) {
            // Remembered even when the marker is not printed, since a definition further on is
            // reported with its module.
            module = entry.number;
            if (one_module) continue;
            const std::string& text = module_marker_text(entry.number);
            wrap_before(text);
            output::comment_font_on();
            output::emit_text(text);
            output::comment_font_off();
            continue;
        }
        // An extra blank sets off a reference from a different function body than the one before.
        if (entry.other_body) output::emit_char(' ');
        std::array<char, 16> room;
        std::string_view text = reference_text(entry, room);
        wrap_before(text, true);
        if (entry.definition) output::tell_name_follows(output::NameRole::IndexDefinition, node.name, module, entry.number);
        output::emit_single_column_word(text);
        if (i + 1 == entries.size()) break;
        if (entries[i + 1].module_marker) {
            output::emit_text(";  ");
        } else {
            output::emit_single_column_word(",");
        }
    }
}

void write_entry(const SymbolNode& node, Section section) {
    write_name_column(node, section);
    write_references(node);
    // The last reference has no separator after it, so the line end follows it directly.
    output::emit_text(settings.profile.line_end_text);
    if (settings.extra_lines) output::emit_text(settings.profile.line_end_text);
}

void write_section(const std::vector<SymbolNode*>& nodes, Section section) {
    for (const SymbolNode* node : nodes) {
        if (node->usage == nullptr || is_keyword(*node)) continue;
        if (in_section(*node->usage, section)) write_entry(*node, section);
    }
}

}  // namespace

void print_index() {
    index_state = IndexState{};
    output::tell_part_begun(output::PartKind::Index);
    output::start_new_page();
    output::emit_text("\n\n\n");
    const std::vector<SymbolNode*>& nodes = nodes_in_name_order();
    write_section(nodes, Section::Functions);
    output::emit_text("\n");
    write_section(nodes, Section::Others);
    output::emit_text("\n\n\n");
}

}  // namespace tarvelon::xref
