// The HTML view: every piece of a line the printouts put is gathered by
// column, as the text output would show it, and each line is written into
// the document when it ends, inside the elements of the boxes open then.
// The boxes, the line numbers, the links and the names come from what the
// printouts, the tree and the index tell; the text is never read back.
#include "output/html.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options/settings.h"
#include "output/channel.h"
#include "output/html_page.h"
#include "platform/platform.h"

namespace tarvelon::output {

namespace {

using options::settings;

enum class Part { None, Title, Box, SideBar, Normal, Tree, Index };

// What an output line of the box printout is: text, or the top or the
// bottom edge of a box.
enum class Role { Text, Head, Foot };

// The kind of each column of the line being gathered.
constexpr char kSource = 'S';
constexpr char kComment = 'C';   // source text in the comment font
constexpr char kProgram = 'P';

// The classes a column of text is shown with.
constexpr char kPlain = ' ';
constexpr char kClassComment = 'c';
constexpr char kClassKeyword = 'k';
constexpr char kClassString = 's';
constexpr char kClassNumber = 'n';
constexpr char kClassDirective = 'p';
constexpr char kClassEdge = 'e';    // a program character shown as itself
constexpr char kClassGlyph = 'g';   // a side bar's piece, drawn by the style

struct OpenBox {
    int left = 0;       // the column of its left edge
};

struct LinkSpan {
    int from = 0;
    int to = 0;         // one past the last column
    std::string href;   // "#..." or empty when the name has no target
};

// A function box, for the callers that are put into its first line at the end.
struct FunctionBox {
    std::string name;
    std::size_t callers_at = 0;   // where in the body text
};

struct PendingName {
    bool active = false;
    NameRole role = NameRole::TreeFunction;
    std::string name;
    int module = 0;
    int line = 0;
};

// The C words shown as keywords.
bool is_c_keyword(std::string_view w) {
    static const std::set<std::string_view> kWords = {
        "auto",     "break",    "case",     "char",     "const",     "continue", "default",  "do",
        "double",   "else",     "enum",     "extern",   "float",     "for",      "goto",     "if",
        "inline",   "int",      "long",     "register", "restrict",  "return",   "short",    "signed",
        "sizeof",   "static",   "struct",   "switch",   "typedef",   "union",    "unsigned", "void",
        "volatile", "while",    "_Bool",    "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
        "_Generic", "_Noreturn", "_Static_assert", "_Thread_local", "bool", "true", "false", "nullptr",
        "typeof",   "constexpr", "alignas", "alignof", "static_assert", "thread_local"};
    return w.size() >= 2 && w.size() <= 14 && kWords.count(w) != 0;
}

bool is_name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_name_char(unsigned char c) { return is_name_start(c) || is_digit(c); }

// Text for an element's content: the markup characters as references,
// control characters as references (so that they stay what they are in the
// document's text), the rest in the document's character set.
void append_text(std::string& out, std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n) {
            auto c = static_cast<unsigned char>(s[j]);
            if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>') break;
            ++j;
        }
        out.append(s.data() + i, j - i);
        i = j;
        if (i == n) break;
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t k = i;
            while (k < n && static_cast<unsigned char>(s[k]) >= 0x80) ++k;
            platform::append_document_text(out, s.substr(i, k - i));
            i = k;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // A NUL cannot stand in a document at all.
            case 0: out += "&#xFFFD;"; break;
            default:
                out += "&#";
                out += std::to_string(c);
                out += ';';
                break;
        }
        ++i;
    }
}

// Text for an attribute's value in double quotes.
void append_attribute(std::string& out, std::string_view s) {
    std::string text;
    append_text(text, s);
    for (char c : text) {
        if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
}

// The class of a side bar's piece by its code page 437 character. The ASCII
// set draws both corners as '+' and the junction as '|': its pieces are
// told apart no further than the characters are.
const char* glyph_class(unsigned char c) {
    switch (c) {
        case 0xB3: return "g g-v";
        case 0xC4: return "g g-h";
        case 0xDA: return "g g-tl";
        case 0xC0: return "g g-bl";
        case 0xC3: return "g g-j";
        case '|': return "g g-v";
        case '-': return "g g-h";
        default: return "g g-x";
    }
}

struct HtmlSink final : Sink {
    HtmlSink(std::string path, bool own_name) : path_(std::move(path)), own_name_(own_name) {}

    // ---- What the channel and the printouts tell.

    void text(std::string_view bytes, TextKind kind) override {
        if (kind == TextKind::Program && number_field_left_ > 0) {
            std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(number_field_left_));
            number_field_left_ -= static_cast<int>(n);
            bytes.remove_prefix(n);
        } else if (kind == TextKind::Source) {
            number_field_left_ = 0;
        }
        if (bytes.empty()) return;
        if (kind == TextKind::Source && pending_name_.active) take_pending_name(bytes.size());
        char k = kind == TextKind::Program ? kProgram : font_ ? kComment : kSource;
        cells_.append(bytes);
        kinds_.append(bytes.size(), k);
    }

    void line_end() override {
        number_field_left_ = 0;
        if (continued_) {
            continued_ = false;
            return;
        }
        end_line();
    }

    void comment_font(bool on) override { font_ = on; }

    void file_begun(std::string_view name) override {
        close_part();
        close_section();
        int n = file_count_++;
        body_ += "<section class=\"file\" id=\"file-" + std::to_string(n) + "\"><h2 class=\"file-name\">";
        append_text(body_, name);
        body_ += "</h2>\n";
        std::string shown;
        append_text(shown, name);
        files_.push_back(shown);
        section_open_ = true;
        part_ = Part::Title;
    }

    void part_begun(PartKind kind) override {
        // Whatever came before it (a file's title) the document shows its own way.
        clear_line();
        close_part();
        switch (kind) {
            case PartKind::BoxListing:
            case PartKind::SideBarListing:
            case PartKind::NormalListing: {
                part_ = kind == PartKind::BoxListing       ? Part::Box
                        : kind == PartKind::SideBarListing ? Part::SideBar
                                                           : Part::Normal;
                if (!section_open_) {
                    body_ += "<section class=\"file\">\n";
                    section_open_ = true;
                }
                body_ += "<div class=\"listing";
                body_ += part_ == Part::Box ? " box-view" : part_ == Part::SideBar ? " side-view" : " plain-view";
                if (settings.number_lines) body_ += " numbered";
                if (part_ == Part::Box && settings.quick_boxes) body_ += " quick";
                body_ += "\">\n";
                lex_ = LexState{};
                break;
            }
            case PartKind::Tree:
            case PartKind::Index:
                close_section();
                part_ = kind == PartKind::Tree ? Part::Tree : Part::Index;
                body_ += part_ == Part::Tree ? "<section class=\"tree\" id=\"call-tree\"><h2>Call tree</h2>\n"
                                             : "<section class=\"index\" id=\"index\"><h2>Index</h2>\n";
                body_ += "<div class=\"lines\">\n";
                section_open_ = true;
                if (part_ == Part::Tree) has_tree_ = true;
                if (part_ == Part::Index) has_index_ = true;
                break;
        }
        part_has_lines_ = false;
        empty_lines_ = 0;
    }

    void line_numbered(int line) override {
        if (!has_number_) {
            number_ = line;
            has_number_ = true;
        }
        number_field_left_ = 5;
    }

    void box_opened(BoxKind kind) override {
        if (part_ != Part::Box) return;
        role_ = Role::Head;
        head_function_ = kind == BoxKind::Function;
        head_column_ = static_cast<int>(cells_.size());
        head_name_.clear();
    }

    void box_closed() override {
        if (part_ != Part::Box) return;
        role_ = Role::Foot;
        head_column_ = static_cast<int>(cells_.size());
    }

    void box_function(std::string_view name, int module, int line) override {
        if (part_ != Part::Box || role_ != Role::Head) return;
        head_name_.assign(name);
        head_key_ = {module, line};
    }

    void function_defined(std::string_view name, int module, int line) override {
        // The scan-only pass shows no lines to link to.
        if (part_ != Part::Box && part_ != Part::SideBar && part_ != Part::Normal) return;
        std::pair<int, int> key{module, line};
        if (definition_targets_.count(key) != 0) return;
        // Bodies that begin on one line share its anchor.
        if (line_anchor_.empty()) line_anchor_ = "d-" + std::to_string(module) + "-" + std::to_string(line);
        definition_targets_[key] = line_anchor_;
        name_targets_.emplace(std::string(name), line_anchor_);
    }

    void line_continued() override { continued_ = true; }

    void name_follows(NameRole role, std::string_view name, int module, int line) override {
        pending_name_ = {true, role, std::string(name), module, line};
    }

    void function_call(std::string_view caller, std::string_view callee) override {
        callers_[std::string(callee)].push_back(std::string(caller));
    }

    void finish() override {
        if (!cells_.empty()) end_line();
        close_part();
        close_section();
        std::deque<std::string> parts;
        written_ = platform::write_document(path_, assemble(parts), own_name_, sources_mode());
        if (!written_) {
            platform::write_error("\nI couldn't open the output file \"" + (path_ == "-" ? std::string("-") : path_) +
                                  "\".\n");
        }
    }

    bool written() const override { return written_; }

private:
    // The lexical state of a listing across its lines.
    struct LexState {
        char quote = 0;             // inside a string or character constant
        bool directive = false;     // inside a preprocessor line that goes on
    };

    void clear_line() {
        cells_.clear();
        kinds_.clear();
        links_.clear();
        has_number_ = false;
        number_ = 0;
        role_ = Role::Text;
        line_anchor_.clear();
        pending_name_.active = false;
    }

    void take_pending_name(std::size_t length) {
        pending_name_.active = false;
        int from = static_cast<int>(cells_.size());
        links_.push_back({from, from + static_cast<int>(length), target_of(pending_name_)});
    }

    // A link only ever goes to an element the document holds: the tree and
    // the index come after every listing.
    std::string target_of(const PendingName& p) const {
        if (p.role == NameRole::IndexOther) return {};
        if (p.role == NameRole::IndexDefinition) {
            auto at = definition_targets_.find({p.module, p.line});
            if (at != definition_targets_.end() && written_ids_.count(at->second) != 0) return "#" + at->second;
        }
        auto at = name_targets_.find(p.name);
        return at != name_targets_.end() && written_ids_.count(at->second) != 0 ? "#" + at->second : std::string();
    }

    int innermost_left() const { return boxes_.empty() ? -1 : boxes_.back().left; }

    // ---- The lines.

    void end_line() {
        switch (part_) {
            case Part::None:
            case Part::Title:
                break;
            case Part::Box:
                end_box_line();
                break;
            case Part::SideBar:
            case Part::Normal:
                write_text_line(0, static_cast<int>(cells_.size()), true);
                break;
            case Part::Tree:
            case Part::Index:
                write_text_line(0, static_cast<int>(cells_.size()), false);
                break;
        }
        clear_line();
    }

    bool source_text_in(int from, int to) const {
        for (int i = std::max(from, 0); i < to && i < static_cast<int>(cells_.size()); ++i) {
            if (kinds_[static_cast<std::size_t>(i)] != kProgram && cells_[static_cast<std::size_t>(i)] != ' ') {
                return true;
            }
        }
        return false;
    }

    void end_box_line() {
        if (role_ == Role::Text) {
            write_text_line(innermost_left() + 1, static_cast<int>(cells_.size()), true);
            return;
        }
        // Text before an edge on its line (the printout puts none there) is
        // kept as a line of its own.
        if (source_text_in(0, head_column_)) {
            Role role = role_;
            std::string anchor = std::move(line_anchor_);
            line_anchor_.clear();
            write_text_line(innermost_left() + 1, head_column_, true);
            line_anchor_ = std::move(anchor);
            has_number_ = false;
            role_ = role;
        }
        flush_empty_lines();
        if (role_ == Role::Head) {
            open_box_element();
        } else {
            close_box_element();
        }
    }

    void write_number() {
        if (!has_number_) return;
        body_ += "<span class=\"line-number\">";
        if (number_ != 0) body_ += std::to_string(number_);
        body_ += "</span>";
    }

    void open_box_element() {
        int parent_start = innermost_left() + 1;
        int left = std::max(head_column_, parent_start);
        boxes_.push_back({left});
        int depth = static_cast<int>(boxes_.size());
        max_depth_ = std::max(max_depth_, depth);
        body_ += head_function_ ? "<div class=\"box function\"" : "<div class=\"box\"";
        std::string id;
        if (head_function_ && !head_name_.empty()) {
            id = unique_id("fn-" + head_name_);
            // A name links to its first box, rather than to the line where
            // an old-style body began.
            std::string& target = name_targets_[head_name_];
            if (target.rfind("fn-", 0) != 0) target = id;
            definition_targets_[head_key_] = id;
        } else if (!line_anchor_.empty()) {
            id = line_anchor_;
        }
        if (!line_anchor_.empty() && line_anchor_ != id) retarget(line_anchor_, id);
        line_anchor_.clear();
        write_id(id);
        body_ += " data-depth=\"" + std::to_string(depth) + "\"";
        if (left > parent_start) body_ += " style=\"margin-left:" + std::to_string(left - parent_start) + "ch\"";
        body_ += "><div class=\"line head\">";
        write_number();
        body_ += " <span class=\"brace\">{</span>";
        if (head_function_ && !head_name_.empty()) function_boxes_.push_back({head_name_, body_.size()});
        body_ += "</div>\n";
        part_has_lines_ = true;
    }

    void close_box_element() {
        if (boxes_.empty()) return;
        body_ += "<div class=\"line foot\"";
        write_id(line_anchor_);
        body_ += ">";
        write_number();
        body_ += " <span class=\"brace\">}</span></div></div>\n";
        boxes_.pop_back();
        part_has_lines_ = true;
    }

    void write_id(const std::string& id) {
        if (id.empty()) return;
        body_ += " id=\"" + id + "\"";
        written_ids_.insert(id);
    }

    // A line's anchor that a box's own id stands for: what linked to the
    // one links to the other.
    void retarget(const std::string& from, const std::string& to) {
        for (auto& [name, target] : name_targets_) {
            if (target == from) target = to;
        }
        for (auto& [key, target] : definition_targets_) {
            if (target == from) target = to;
        }
    }

    std::string unique_id(std::string base) {
        int& n = id_counts_[base];
        n += 1;
        return n == 1 ? base : base + "-" + std::to_string(n);
    }

    // Empty lines wait until a line with text follows in the same part: a
    // part neither begins nor ends with them.
    void flush_empty_lines() {
        if (part_has_lines_) {
            for (; empty_lines_ > 0; --empty_lines_) body_ += "<div class=\"line\"></div>\n";
        }
        empty_lines_ = 0;
    }

    // The line's columns from..to, as the part shows them.
    void write_text_line(int from, int to, bool listing) {
        // Text left of the innermost box's edge goes in from its first column.
        for (int i = 0; i < from && i < to; ++i) {
            if (kinds_[static_cast<std::size_t>(i)] != kProgram && cells_[static_cast<std::size_t>(i)] != ' ') {
                from = i;
                break;
            }
        }
        from = std::max(from, 0);
        if (part_ == Part::Box || part_ == Part::Normal) {
            // The program's characters of these printouts are edges, number
            // fields and rules: the document draws its own.
            while (to > from && (cells_[static_cast<std::size_t>(to - 1)] == ' ' ||
                                 kinds_[static_cast<std::size_t>(to - 1)] == kProgram)) {
                --to;
            }
        } else {
            while (to > from && cells_[static_cast<std::size_t>(to - 1)] == ' ') --to;
        }
        if (to <= from && !has_number_ && line_anchor_.empty()) {
            empty_lines_ += 1;
            lex_line(from, from);
            return;
        }
        flush_empty_lines();
        body_ += "<div class=\"line\"";
        write_id(line_anchor_);
        body_ += ">";
        write_number();
        if (to > from) {
            if (listing) {
                lex_line(from, to);
            } else {
                classes_.assign(cells_.size(), kPlain);
                for (int i = from; i < to; ++i) {
                    char k = kinds_[static_cast<std::size_t>(i)];
                    classes_[static_cast<std::size_t>(i)] = k == kComment ? kClassComment : k == kProgram ? kClassEdge : kPlain;
                }
            }
            write_runs(from, to);
        }
        body_ += "</div>\n";
        part_has_lines_ = true;
    }

    // Keywords, numbers, strings and preprocessor lines of a listing's line;
    // comments are known by their font.
    void lex_line(int from, int to) {
        classes_.assign(cells_.size(), kPlain);
        bool directive = lex_.directive;
        bool first = true;
        int i = from;
        while (i < to) {
            auto at = static_cast<std::size_t>(i);
            char k = kinds_[at];
            auto c = static_cast<unsigned char>(cells_[at]);
            if (k == kProgram) {
                classes_[at] = part_ == Part::SideBar ? kClassGlyph : kPlain;
                ++i;
                continue;
            }
            if (k == kComment) {
                classes_[at] = kClassComment;
                ++i;
                continue;
            }
            if (lex_.quote != 0) {
                classes_[at] = kClassString;
                if (c == '\\' && i + 1 < to) {
                    classes_[at + 1] = kClassString;
                    i += 2;
                    continue;
                }
                if (c == static_cast<unsigned char>(lex_.quote)) lex_.quote = 0;
                ++i;
                continue;
            }
            if (c == ' ') {
                ++i;
                continue;
            }
            if (first && c == '#') directive = true;
            first = false;
            char base = directive ? kClassDirective : kPlain;
            if (c == '"' || c == '\'') {
                lex_.quote = static_cast<char>(c);
                classes_[at] = kClassString;
                ++i;
                continue;
            }
            if (is_name_start(c) || is_digit(c)) {
                int j = i;
                while (j < to && kinds_[static_cast<std::size_t>(j)] == kinds_[at] &&
                       is_name_char(static_cast<unsigned char>(cells_[static_cast<std::size_t>(j)]))) {
                    ++j;
                }
                char cls = base;
                if (is_digit(c)) {
                    cls = kClassNumber;
                } else if (!directive && is_c_keyword(std::string_view(cells_).substr(at, static_cast<std::size_t>(j - i)))) {
                    cls = kClassKeyword;
                }
                std::fill(classes_.begin() + i, classes_.begin() + j, cls);
                i = j;
                continue;
            }
            classes_[at] = base;
            ++i;
        }
        // A line that ends in a backslash goes on; a string without one ends.
        int last = to - 1;
        while (last >= 0 && cells_[static_cast<std::size_t>(last)] == ' ') --last;
        bool goes_on = last >= 0 && cells_[static_cast<std::size_t>(last)] == '\\' &&
                       kinds_[static_cast<std::size_t>(last)] != kProgram;
        if (!goes_on) lex_.quote = 0;
        lex_.directive = directive && goes_on;
    }

    const char* class_name(char cls) const {
        switch (cls) {
            case kClassComment: return "comment";
            case kClassKeyword: return "keyword";
            case kClassString: return "string";
            case kClassNumber: return "number";
            case kClassDirective: return "preprocessor";
            case kClassEdge: return "edge";
            default: return nullptr;
        }
    }

    const LinkSpan* link_at(int column) const {
        for (const LinkSpan& link : links_) {
            if (column >= link.from && column < link.to) return &link;
        }
        return nullptr;
    }

    void write_piece(int from, int to) {
        for (int i = from; i < to; ++i) {
            auto at = static_cast<std::size_t>(i);
            if (kinds_[at] == kProgram) {
                auto c = static_cast<unsigned char>(cells_[at]);
                if (part_ == Part::Box || part_ == Part::Normal) {
                    body_ += ' ';
                } else if (part_ == Part::SideBar && c != ' ') {
                    body_ += "<span class=\"";
                    body_ += glyph_class(c);
                    body_ += "\"> </span>";
                } else if (c == ' ') {
                    body_ += ' ';
                } else {
                    platform::append_document_char(body_, c);
                }
                continue;
            }
            int j = i;
            while (j < to && kinds_[static_cast<std::size_t>(j)] != kProgram) ++j;
            append_text(body_, std::string_view(cells_).substr(at, static_cast<std::size_t>(j - i)));
            i = j - 1;
        }
    }

    // The columns in runs of one class and one link.
    void write_runs(int from, int to) {
        int i = from;
        while (i < to) {
            char cls = classes_[static_cast<std::size_t>(i)];
            const LinkSpan* link = link_at(i);
            int j = i + 1;
            while (j < to && classes_[static_cast<std::size_t>(j)] == cls && link_at(j) == link) ++j;
            bool linked = link != nullptr && !link->href.empty();
            if (linked) {
                body_ += "<a href=\"";
                append_attribute(body_, link->href);
                body_ += "\">";
            }
            const char* name = cls == kClassGlyph ? nullptr : class_name(cls);
            if (name != nullptr) {
                body_ += "<span class=\"";
                body_ += name;
                body_ += "\">";
            }
            write_piece(i, j);
            if (name != nullptr) body_ += "</span>";
            if (linked) body_ += "</a>";
            i = j;
        }
    }

    // ---- Parts and sections.

    void close_part() {
        if (!cells_.empty() || has_number_ || !line_anchor_.empty()) end_line();
        empty_lines_ = 0;
        switch (part_) {
            case Part::Box:
                while (!boxes_.empty()) {
                    body_ += "</div>\n";
                    boxes_.pop_back();
                }
                [[fallthrough]];
            case Part::SideBar:
            case Part::Normal:
            case Part::Tree:
            case Part::Index:
                body_ += "</div>\n";
                break;
            case Part::None:
            case Part::Title:
                break;
        }
        part_ = Part::None;
    }

    void close_section() {
        if (section_open_) body_ += "</section>\n";
        section_open_ = false;
    }

    // ---- The document.

    std::string callers_html(const std::string& name) const {
        auto at = callers_.find(name);
        if (at == callers_.end()) return {};
        std::string out;
        for (const std::string& caller : at->second) {
            auto target = name_targets_.find(caller);
            if (target == name_targets_.end() || written_ids_.count(target->second) == 0) continue;
            out += "<a class=\"caller\" href=\"#" + target->second + "\" data-name=\"";
            append_attribute(out, caller);
            out += "\"></a>";
        }
        if (out.empty()) return out;
        return "<span class=\"callers\">" + out + "</span>";
    }

    // The document's pieces: its head (made in `parts`, which never moves
    // what it holds), the body with the callers put into the function boxes,
    // and its end.
    std::vector<std::string_view> assemble(std::deque<std::string>& parts) const {
        parts.emplace_back();
        std::string& d = parts.back();
        d += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"";
        d += platform::document_charset();
        d += "\">\n<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
             "style-src 'unsafe-inline'; script-src '";
        d += html::script_source_digest(html::kScript);
        d += "'; base-uri 'none'; form-action 'none'\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
        d += files_.empty() ? std::string("Tarvelon") : files_.front() + (files_.size() > 1 ? " \xE2\x80\xA6" : "");
        d += "</title>\n<style>";
        d += html::kStyle;
        d += "</style>\n</head>\n<body>\n<header class=\"toolbar\"><span class=\"title\">Tarvelon</span><nav>";
        for (std::size_t i = 0; i < files_.size(); ++i) {
            d += "<a href=\"#file-" + std::to_string(i) + "\">" + files_[i] + "</a>";
        }
        if (has_tree_) d += "<a href=\"#call-tree\">Call tree</a>";
        if (has_index_) d += "<a href=\"#index\">Index</a>";
        d += "</nav>";
        if (max_depth_ > 0) {
            d += "<label>Fold boxes deeper than <select id=\"fold-depth\"><option value=\"\">(none folded)</option>";
            for (int i = 0; i < max_depth_; ++i) {
                d += "<option value=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</option>";
            }
            d += "</select></label>";
        }
        d += "</header>\n<main>\n";
        std::vector<std::string_view> pieces = {d};
        std::string_view body = body_;
        std::size_t done = 0;
        for (const FunctionBox& box : function_boxes_) {
            pieces.push_back(body.substr(done, box.callers_at - done));
            parts.push_back(callers_html(box.name));
            pieces.push_back(parts.back());
            done = box.callers_at;
        }
        pieces.push_back(body.substr(done));
        parts.push_back("</main>\n<script>" + std::string(html::kScript) + "</script>\n</body>\n</html>\n");
        pieces.push_back(parts.back());
        return pieces;
    }

    std::string path_;
    bool own_name_ = false;
    std::string body_;
    bool written_ = true;
    Part part_ = Part::None;
    bool section_open_ = false;
    int file_count_ = 0;
    std::vector<std::string> files_;   // their names as shown
    bool has_tree_ = false;
    bool has_index_ = false;

    // The line being gathered.
    std::string cells_;
    std::string kinds_;
    std::string classes_;
    std::vector<LinkSpan> links_;
    bool font_ = false;
    bool has_number_ = false;
    int number_ = 0;
    int number_field_left_ = 0;
    bool continued_ = false;
    Role role_ = Role::Text;
    int head_column_ = 0;
    bool head_function_ = false;
    std::string head_name_;
    std::pair<int, int> head_key_{0, 0};
    std::string line_anchor_;
    PendingName pending_name_;
    LexState lex_;
    bool part_has_lines_ = false;
    int empty_lines_ = 0;

    std::vector<OpenBox> boxes_;
    int max_depth_ = 0;
    std::map<std::string, int> id_counts_;
    std::set<std::string> written_ids_;
    // Where links go: a function's name to its first box (or the line where
    // its body began), a definition (module, line) to its own.
    std::map<std::string, std::string> name_targets_;
    std::map<std::pair<int, int>, std::string> definition_targets_;
    std::vector<FunctionBox> function_boxes_;
    std::map<std::string, std::vector<std::string>> callers_;
};

}  // namespace

std::unique_ptr<Sink> make_html_sink(std::string path, bool own_name) {
    return std::make_unique<HtmlSink>(std::move(path), own_name);
}

}  // namespace tarvelon::output
