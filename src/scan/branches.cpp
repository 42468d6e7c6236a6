#include "scan/branches.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scan/reader.h"

namespace tarvelon::scan {

bool branch_plan::any_shadowed_line = false;

namespace {

struct BranchPlan {
    std::vector<LineRange> ranges;
};

BranchPlan plan;

enum class Directive { None, Opens, Branches, BranchesElse, Closes };

// The words the directives are told by; longer words are none of them.
constexpr std::size_t kLongestDirective = 8;

Directive directive_of(std::string_view word) {
    if (word == "if" || word == "ifdef" || word == "ifndef") return Directive::Opens;
    if (word == "elif" || word == "elifdef" || word == "elifndef") return Directive::Branches;
    if (word == "else") return Directive::BranchesElse;
    if (word == "endif") return Directive::Closes;
    return Directive::None;
}

bool is_word_char(int c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Branch {
    int first = 0;
    int last = 0;
    int balance = 0;     // blocks opened less blocks closed
};

struct Group {
    std::vector<Branch> branches;
    bool has_else = false;
};

enum class WordState { None, Before, In, Done };

// A text read a character at a time with the lexical rules of the box
// printout's placing half: a comment is found at its second character, a
// line end ends a string or character constant, and a '#' in program text
// makes the rest of its line a preprocessor line, whose braces do not count.
struct Planner {
    LexState lex = LexState::Code;
    bool escape = false;
    int previous = ' ';
    int line = 1;
    bool at_line_start = true;     // only blanks on the line yet, which began in program text
    bool taken_on_line = false;
    bool preprocessor = false;
    WordState word_state = WordState::None;
    std::string word;              // the directive's word
    int directive_line = 0;
    std::vector<Group> groups;     // the groups open, innermost last
    std::vector<LineRange> shadowed;
};

// Ends the innermost group with its last branch ending at `last`.
void close_group(Planner& p, int last) {
    Group group = std::move(p.groups.back());
    p.groups.pop_back();
    group.branches.back().last = last;
    // The #else a group lacks is empty, and balanced.
    if (!group.has_else) group.branches.push_back({1, 0, 0});
    auto balanced = [](const Branch& b) { return b.balance == 0; };
    int balance = 0;
    if (!std::all_of(group.branches.begin(), group.branches.end(), balanced)) {
        auto followed = std::find_if(group.branches.begin(), group.branches.end(), balanced);
        if (followed == group.branches.end()) followed = group.branches.begin();
        for (auto b = group.branches.begin(); b != group.branches.end(); ++b) {
            if (b != followed && !balanced(*b) && b->first <= b->last) p.shadowed.push_back({b->first, b->last});
        }
        balance = followed->balance;
    }
    if (!p.groups.empty()) p.groups.back().branches.back().balance += balance;
}

// A line end that is not escaped: `last` is the line it ends.
void end_line(Planner& p, int last) {
    Directive d = p.word_state == WordState::None ? Directive::None : directive_of(p.word);
    int first = p.directive_line;
    p.word_state = WordState::None;
    p.word.clear();
    p.preprocessor = false;
    p.taken_on_line = false;
    p.at_line_start = p.lex == LexState::Code;
    switch (d) {
        case Directive::Opens:
            p.groups.emplace_back();
            p.groups.back().branches.push_back({last + 1, last, 0});
            break;
        case Directive::Branches:
        case Directive::BranchesElse:
            if (p.groups.empty()) break;
            p.groups.back().branches.back().last = first - 1;
            p.groups.back().branches.push_back({last + 1, last, 0});
            if (d == Directive::BranchesElse) p.groups.back().has_else = true;
            break;
        case Directive::Closes:
            if (!p.groups.empty()) close_group(p, first - 1);
            break;
        case Directive::None: break;
    }
}

void take_code(Planner& p, int c, int before) {
    bool blank = c == ' ' || c == '\t';
    if (p.word_state == WordState::Before || p.word_state == WordState::In) {
        if (is_word_char(c)) {
            p.word_state = WordState::In;
            if (p.word.size() <= kLongestDirective) p.word += static_cast<char>(c);
        } else if (!(blank && p.word_state == WordState::Before)) {
            p.word_state = WordState::Done;
        }
    }
    if (p.at_line_start && !blank) {
        p.at_line_start = false;
        if (c == '#') {
            p.word_state = WordState::Before;
            p.directive_line = p.line;
        }
    }
    switch (c) {
        case '"': p.lex = LexState::String; break;
        case '\'': p.lex = LexState::CharConst; break;
        case '*':
            if (before == '/') p.lex = LexState::BlockComment;
            break;
        case '/':
            if (before == '/') p.lex = LexState::LineComment;
            break;
        case '#': p.preprocessor = true; break;
        case '{':
        case '}':
            if (!p.preprocessor && !p.groups.empty()) {
                p.groups.back().branches.back().balance += c == '{' ? 1 : -1;
            }
            break;
        default: break;
    }
}

void take(Planner& p, int c) {
    int before = p.previous;
    p.previous = c;
    if (p.escape) {
        p.escape = false;
        if (c == '\n') p.line += 1;
        if (p.word_state != WordState::None) p.word_state = WordState::Done;
        return;
    }
    if (c == '\\') {
        p.escape = true;
        p.at_line_start = false;
        p.taken_on_line = true;
        if (p.word_state != WordState::None) p.word_state = WordState::Done;
        return;
    }
    if (c == '\n') {
        p.line += 1;
        if (p.lex != LexState::BlockComment) p.lex = LexState::Code;
        end_line(p, p.line - 1);
        return;
    }
    p.taken_on_line = true;
    switch (p.lex) {
        case LexState::Code: take_code(p, c, before); break;
        case LexState::String:
            if (c == '"') p.lex = LexState::Code;
            break;
        case LexState::CharConst:
            if (c == '\'') p.lex = LexState::Code;
            break;
        case LexState::BlockComment:
            if (c == '/' && before == '*') p.lex = LexState::Code;
            break;
        case LexState::LineComment: break;
    }
}

std::vector<LineRange> finish(Planner& p) {
    // A text that ends with a line end has no line after it.
    int last = p.previous == '\n' ? p.line - 1 : p.line;
    if (p.taken_on_line) end_line(p, last);
    while (!p.groups.empty()) close_group(p, last);
    std::sort(p.shadowed.begin(), p.shadowed.end(),
              [](const LineRange& a, const LineRange& b) { return a.first < b.first; });
    std::vector<LineRange> joined;
    for (const LineRange& r : p.shadowed) {
        if (!joined.empty() && r.first <= joined.back().last + 1) {
            joined.back().last = std::max(joined.back().last, r.last);
        } else {
            joined.push_back(r);
        }
    }
    return joined;
}

// The bytes that some rule looks at in each state, once a line has begun;
// the others pass a run at a time. A CR is never among the bytes taken. A
// '*' matters only right after a '/', where it is looked at alone. Outside
// every group neither braces nor a '#' within a line count for anything: a
// group begins on a line of its own.
#if defined(__SSE2__)
// Sixteen bytes of text compared with each stop at once.
using Bytes16 = char __attribute__((vector_size(16)));
#endif

// The bytes that some rule looks at, as a table and, where sixteen bytes
// are compared at once, each repeated over a vector (unused places repeat
// the first byte).
struct StateStops {
    RunStops table;
#if defined(__SSE2__)
    Bytes16 each[8];
#endif
};

StateStops make_stops(std::string_view bytes) {
    StateStops stops{};
    stops.table = run_stops(bytes);
#if defined(__SSE2__)
    for (std::size_t k = 0; k < 8; ++k) std::memset(&stops.each[k], bytes[k < bytes.size() ? k : 0], sizeof(Bytes16));
#endif
    return stops;
}

const StateStops kCodeStops = make_stops("\n\\\"'/#{}");
const StateStops kCodeStopsOutside = make_stops("\n\\\"'/");
const StateStops kStringStops = make_stops("\n\\\"");
const StateStops kCharStops = make_stops("\n\\'");
const StateStops kBlockStops = make_stops("\n\\/");
const StateStops kLineStops = make_stops("\n\\");

const StateStops& stops_for(LexState lex, bool in_group) {
    switch (lex) {
        case LexState::Code: return in_group ? kCodeStops : kCodeStopsOutside;
        case LexState::String: return kStringStops;
        case LexState::CharConst: return kCharStops;
        case LexState::BlockComment: return kBlockStops;
        case LexState::LineComment: return kLineStops;
    }
    return kCodeStops;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// How many bytes come before the first stop.
std::size_t count_until(const char* text, std::size_t size, const StateStops& stops) {
    std::size_t n = 0;
#if defined(__SSE2__)
    const Bytes16* each = stops.each;
    while (n + 16 <= size) {
        Bytes16 v;
        std::memcpy(&v, text + n, 16);
        Bytes16 hit = (v == each[0]) | (v == each[1]) | (v == each[2]) | (v == each[3]) | (v == each[4]) |
                      (v == each[5]) | (v == each[6]) | (v == each[7]);
        auto mask = static_cast<unsigned>(__builtin_ia32_pmovmskb128(hit));
        if (mask != 0) return n + static_cast<std::size_t>(std::countr_zero(mask));
        n += 16;
    }
#endif
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (n < size && !stops.table[bytes[n]]) ++n;
    return n;
}

// The blanks and tabs that the bytes begin with, counted eight at a time:
// the indentation of a line is often long.
std::size_t leading_blanks(const char* text, std::size_t size) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    constexpr std::uint64_t kTabs = 0x0909090909090909;
    constexpr std::uint64_t kLow = 0x0101010101010101;
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    std::size_t n = 0;
    while (n + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, text + n, 8);
        // A byte of b is 0 where the text holds a blank, of t where a tab.
        std::uint64_t b = word ^ kBlanks;
        std::uint64_t t = word ^ kTabs;
        std::uint64_t blank = (b - kLow) & ~b & kHigh;
        std::uint64_t tab = (t - kLow) & ~t & kHigh;
        std::uint64_t other = ~(blank | tab) & kHigh;
        if (other != 0) {
            if constexpr (std::endian::native == std::endian::little) return n + std::countr_zero(other) / 8;
            break;
        }
        n += 8;
    }
    while (n < size && is_blank(text[n])) ++n;
    return n;
}

// Takes the bytes, as take would one by one. Most of a text is runs of
// bytes that no rule looks at, line ends of lines without a directive,
// indentation, braces, quotes and slashes: these are taken here, and take
// has the rest (a backslash and what follows it, a directive's word, a
// line's first byte when it is a '#').
void take_all(Planner& p, std::string_view bytes) {
    const char* text = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        auto c = static_cast<unsigned char>(text[i]);
        bool plain = !p.escape && (p.word_state == WordState::None || p.word_state == WordState::Done);
        if (!plain) {
            take(p, c);
            ++i;
            continue;
        }
        if (p.at_line_start) {
            if (is_blank(text[i])) {
                std::size_t n = leading_blanks(text + i, size - i);
                p.previous = static_cast<unsigned char>(text[i + n - 1]);
                p.taken_on_line = true;
                i += n;
                continue;
            }
            if (c == '#' || c == '\n') {
                take(p, c);
                ++i;
                continue;
            }
            // The line's first text, which no rule at a line's start needs.
            p.at_line_start = false;
        }
        int before = p.previous;
        switch (p.lex) {
            case LexState::Code:
                switch (c) {
                    case '\n': break;
                    case '{':
                    case '}':
                        if (!p.preprocessor && !p.groups.empty()) {
                            p.groups.back().branches.back().balance += c == '{' ? 1 : -1;
                        }
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    case '"':
                        p.lex = LexState::String;
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    case '\'':
                        p.lex = LexState::CharConst;
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    case '/':
                        if (before == '/') p.lex = LexState::LineComment;
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    case '*':
                        if (before == '/') p.lex = LexState::BlockComment;
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    case '#':
                        p.preprocessor = true;
                        p.previous = c;
                        p.taken_on_line = true;
                        ++i;
                        continue;
                    default: break;
                }
                break;
            case LexState::String:
                if (c == '"') {
                    p.lex = LexState::Code;
                    p.previous = c;
                    ++i;
                    continue;
                }
                break;
            case LexState::CharConst:
                if (c == '\'') {
                    p.lex = LexState::Code;
                    p.previous = c;
                    ++i;
                    continue;
                }
                break;
            case LexState::BlockComment:
                if (c == '/') {
                    if (before == '*') p.lex = LexState::Code;
                    p.previous = c;
                    ++i;
                    continue;
                }
                break;
            case LexState::LineComment: break;
        }
        if (c == '\n' && p.word_state == WordState::None) {
            // A line end of a line without a directive.
            p.previous = c;
            p.line += 1;
            if (p.lex != LexState::BlockComment) p.lex = LexState::Code;
            p.preprocessor = false;
            p.taken_on_line = false;
            p.at_line_start = p.lex == LexState::Code;
            ++i;
            continue;
        }
        if (c == '\\' || c == '\n') {
            take(p, c);
            ++i;
            continue;
        }
        // A run up to the next byte that some rule looks at; after a '/' in
        // program text the next byte is looked at alone, as it may be a '*'.
        std::size_t n = p.lex == LexState::Code && before == '/'
                            ? 1
                            : count_until(text + i, size - i, stops_for(p.lex, !p.groups.empty()));
        if (n == 0) n = 1;
        p.previous = static_cast<unsigned char>(text[i + n - 1]);
        p.taken_on_line = true;
        i += n;
    }
}

void install(std::vector<LineRange> ranges) {
    plan.ranges = std::move(ranges);
    branch_plan::any_shadowed_line = !plan.ranges.empty();
}

}  // namespace

std::vector<LineRange> shadowed_ranges(std::string_view text) {
    Planner planner;
    // A CR directly before a line end is dropped, as the reader drops it.
    while (!text.empty()) {
        std::size_t cr = text.find('\r');
        if (cr == std::string_view::npos) cr = text.size();
        take_all(planner, text.substr(0, cr));
        if (cr < text.size() && (cr + 1 == text.size() || text[cr + 1] != '\n')) take(planner, '\r');
        text.remove_prefix(cr < text.size() ? cr + 1 : cr);
    }
    return finish(planner);
}

void plan_branches() {
    forget_branch_plan();
    if (input_size_hint() == 0) return;
    Planner planner;
    rewind_input();
    for (;;) {
        std::string_view bytes = buffered_input();
        // The bytes already in memory up to a CR, which the reader drops
        // before a line end; the byte reader takes the CR and what follows.
        std::size_t n = bytes.find('\r');
        if (n == std::string_view::npos) n = bytes.size();
        take_all(planner, bytes.substr(0, n));
        skip_input(n);
        if (n > 0) continue;
        int c = read_input_byte();
        if (c < 0) break;
        take(planner, c);
    }
    rewind_input();
    install(finish(planner));
}

void use_branch_plan(std::vector<LineRange> ranges) { install(std::move(ranges)); }

void forget_branch_plan() { install({}); }

bool branch_plan::line_is_shadowed(int line) {
    const std::vector<LineRange>& ranges = plan.ranges;
    auto after = std::upper_bound(ranges.begin(), ranges.end(), line,
                                  [](int l, const LineRange& r) { return l < r.first; });
    return after != ranges.begin() && line <= std::prev(after)->last;
}

}  // namespace tarvelon::scan
