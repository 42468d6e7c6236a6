#include "scan/branches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "scan/branch_marks.h"
#include "scan/reader.h"

namespace tarvelon::scan {

branch_plan::Window branch_plan::window{std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false};

namespace {

struct BranchPlan {
    std::vector<LineRange> ranges;
};

BranchPlan plan;

enum class Directive { None, Opens, Branches, BranchesElse, Closes };

// The words the directives are told by; longer words are none of them.
constexpr std::size_t kLongestDirective = 8;

Directive directive_of(std::string_view word) {
    auto is = [&word](const char* directive, std::size_t length) {
        return std::memcmp(word.data(), directive, length) == 0;
    };
    switch (word.size()) {
        case 2: return is("if", 2) ? Directive::Opens : Directive::None;
        case 4:
            if (is("elif", 4)) return Directive::Branches;
            return is("else", 4) ? Directive::BranchesElse : Directive::None;
        case 5:
            if (is("ifdef", 5)) return Directive::Opens;
            return is("endif", 5) ? Directive::Closes : Directive::None;
        case 6: return is("ifndef", 6) ? Directive::Opens : Directive::None;
        case 7: return is("elifdef", 7) ? Directive::Branches : Directive::None;
        case 8: return is("elifndef", 8) ? Directive::Branches : Directive::None;
        default: return Directive::None;
    }
}

constexpr std::array<bool, 256> make_word_chars() {
    std::array<bool, 256> word{};
    for (int c = 0; c < 256; ++c) word[c] = c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return word;
}

constexpr std::array<bool, 256> kWordChar = make_word_chars();

bool is_word_char(int c) { return kWordChar[static_cast<unsigned char>(c)]; }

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
    bool cr_pending = false;       // a CR ended the last piece of the text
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

// The directive of a line that began at line `first` takes effect at the
// line end that ends it, on line `last`.
[[gnu::noinline]] void apply_directive(Planner& p, Directive d, int first, int last) {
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

// A line end that is not escaped: `last` is the line it ends.
void end_line(Planner& p, int last) {
    Directive d = p.word_state == WordState::None ? Directive::None : directive_of(p.word);
    p.word_state = WordState::None;
    p.word.clear();
    p.preprocessor = false;
    p.taken_on_line = false;
    p.at_line_start = p.lex == LexState::Code;
    apply_directive(p, d, p.directive_line, last);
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
    if (p.cr_pending) {
        p.cr_pending = false;
        take(p, '\r');
    }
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

// ---- The rule a byte at a time at the edges of the text's pieces, the
// rule a line at a time in between ----------------------------------------

// A CR directly before a line end is dropped, as the reader drops it; one at
// the end of a piece waits for the next piece.
void take_byte_of(Planner& p, std::string_view bytes, std::size_t& i) {
    int c = static_cast<unsigned char>(bytes[i++]);
    if (p.cr_pending) {
        p.cr_pending = false;
        if (c != '\n') take(p, '\r');
    }
    if (c == '\r') {
        if (i == bytes.size()) {
            p.cr_pending = true;
            return;
        }
        if (bytes[i] == '\n') return;
    }
    take(p, c);
}

// Whole lines can be taken from here on: nothing half taken (an escape, a
// directive's word, a CR) waits for the next byte.
bool takes_whole_lines(const Planner& p) {
    return !p.escape && !p.cr_pending && p.word_state != WordState::Before && p.word_state != WordState::In;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The directive of the word after a '#' and its blanks; a line end ends
// the text somewhere after it.
Directive directive_after_hash(const char* text) {
    const char* word = text;
    while (is_blank(*word)) ++word;
    const char* end = word;
    while (is_word_char(static_cast<unsigned char>(*end))) ++end;
    auto length = static_cast<std::size_t>(end - word);
    return length <= kLongestDirective ? directive_of({word, length}) : Directive::None;
}

// A word that directive_of tells as the directive, for a planner that goes
// on a byte at a time.
const char* word_of(Directive d) {
    switch (d) {
        case Directive::Opens: return "if";
        case Directive::Branches: return "elif";
        case Directive::BranchesElse: return "else";
        case Directive::Closes: return "endif";
        case Directive::None: break;
    }
    return "";
}

// A '#' in program text at i: the directive it begins, when only blanks
// stand before it on a line that began in program text. `after_escaped_end`
// is the byte after the last line end escaped before it; `began_line`
// whether the text begins in a line's indentation.
[[gnu::noinline]] Directive directive_at(const char* text, std::size_t i, std::size_t after_escaped_end,
                                          bool began_line) {
    std::size_t q = i;
    while (q > 0 && is_blank(text[q - 1])) --q;
    bool starts_line = q == 0 ? began_line : text[q - 1] == '\n' && q != after_escaped_end;
    return starts_line ? directive_after_hash(text + i + 1) : Directive::None;
}

int* innermost_balance(Planner& p) {
    return p.groups.empty() ? nullptr : &p.groups.back().branches.back().balance;
}

// Blocks marked at a time.
constexpr std::size_t kMarkBatch = 16;

// What a marked byte does in each lexical state, as a byte: the state it
// leaves, whether that state looks at line ends, and the rule that has more
// to do. Program text and comments look at line ends only where a line's
// end counts (while a directive's line goes on, and in a group while a
// preprocessor line does): there are two tables, for where it does not and
// where it does.
enum class Rule : unsigned char { None, Slash, Escape, Hash, Brace, LineEnd };
constexpr unsigned kLexStates = 5;
constexpr unsigned kLexMask = 7;
constexpr unsigned kLooksAtLineEnds = 8;
constexpr unsigned kRuleShift = 4;

constexpr bool looks_at_line_ends(LexState lex, bool line_end_counts) {
    return line_end_counts || lex == LexState::String || lex == LexState::CharConst || lex == LexState::LineComment;
}

constexpr unsigned char step_of(LexState lex, Rule rule, bool line_end_counts) {
    return static_cast<unsigned char>(static_cast<unsigned>(lex) |
                                      (looks_at_line_ends(lex, line_end_counts) ? kLooksAtLineEnds : 0) |
                                      static_cast<unsigned>(rule) << kRuleShift);
}

using StepTable = std::array<std::array<unsigned char, 256>, kLexStates>;

constexpr StepTable make_steps(bool line_end_counts) {
    StepTable steps{};
    for (unsigned l = 0; l < kLexStates; ++l) {
        auto lex = static_cast<LexState>(l);
        auto to = [&](LexState state, Rule rule) { return step_of(state, rule, line_end_counts); };
        std::array<unsigned char, 256>& step = steps[l];
        for (unsigned c = 0; c < 256; ++c) step[c] = to(lex, Rule::None);
        step['\\'] = to(lex, Rule::Escape);
        // A line end ends a string, a character constant and a line
        // comment; and the line, whose directive then takes effect.
        step['\n'] = to(lex == LexState::BlockComment ? lex : LexState::Code, Rule::LineEnd);
        switch (lex) {
            case LexState::Code:
                step['"'] = to(LexState::String, Rule::None);
                step['\''] = to(LexState::CharConst, Rule::None);
                step['/'] = to(lex, Rule::Slash);
                step['#'] = to(lex, Rule::Hash);
                step['{'] = to(lex, Rule::Brace);
                step['}'] = to(lex, Rule::Brace);
                break;
            case LexState::String: step['"'] = to(LexState::Code, Rule::None); break;
            case LexState::CharConst: step['\''] = to(LexState::Code, Rule::None); break;
            case LexState::BlockComment: step['/'] = to(lex, Rule::Slash); break;
            case LexState::LineComment: break;
        }
    }
    return steps;
}

constexpr StepTable kSteps[2] = {make_steps(false), make_steps(true)};

static_assert(static_cast<int>(LexState::Code) == 0 && static_cast<int>(LexState::String) == 1 &&
              static_cast<int>(LexState::CharConst) == 2 && static_cast<int>(LexState::BlockComment) == 3 &&
              static_cast<int>(LexState::LineComment) == 4);

// The bits of a block's bytes from `next` on, the block beginning at `base`.
inline std::uint64_t bits_from(std::size_t next, std::size_t base) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    if (next <= base) return kAll;
    return next - base < kMarkBlock ? kAll << (next - base) : 0;
}

// The marks of some blocks of a text.
struct MarkBatch {
    std::size_t start = 0;     // the first byte of the first block
    std::size_t blocks = 0;
    int lines = 0;             // the line ends of all its blocks
    BlockMarks marks[kMarkBatch];
    char last_block[kMarkBlock];
};

// Marks the batch's blocks from block b on, the text's last block, which
// may be short, from a copy so that nothing past the text is read.
[[gnu::noinline]] void mark_batch_from(MarkBatch& batch, const char* text, std::size_t size, std::size_t b,
                                       bool braces) {
    static const BlockMarker mark_blocks = best_block_marker();
    const std::size_t first = batch.start + b * kMarkBlock;
    const std::size_t whole = std::min(batch.blocks - b, (size - first) / kMarkBlock);
    int lines = mark_blocks(text + first, whole, braces, b == 0 ? 0 : batch.marks[b].lines_before, batch.marks + b);
    if (b + whole < batch.blocks) {
        std::size_t at = first + whole * kMarkBlock;
        std::memset(batch.last_block, 0, kMarkBlock);
        std::memcpy(batch.last_block, text + at, size - at);
        lines = mark_blocks(batch.last_block, 1, braces, lines, batch.marks + b + whole);
    }
    batch.lines = lines;
}

// What take keeps that the planner needs only now and then while it takes
// whole lines: at a '#' and at a line end that ends a line.
struct LineState {
    Planner& p;
    const char* text;
    bool preprocessor;
    Directive pending;             // the directive of the line, at its end
    int pending_first;             // the line of its '#'
    bool began_line;               // the text begins in a line's indentation
    char before_text;              // the byte taken before the text
    std::size_t after_escaped_end = std::string_view::npos;
    int* balance = nullptr;        // the balance of the innermost group's last branch
    bool with_braces = false;      // braces are marked
    int line = 0;                  // the line of the current batch's first byte
    // Program text and comments look at line ends while a directive's line
    // goes on, and in a group while a preprocessor line does.
    std::uint64_t line_ends_too = 0;

    void count_line_ends() {
        line_ends_too = pending != Directive::None || (balance != nullptr && preprocessor) ? ~std::uint64_t{0} : 0;
    }
    // The line of byte k of a block.
    int line_of(const BlockMarks& m, unsigned k) const {
        return line + m.lines_before + std::popcount(m.line_ends & ((std::uint64_t{1} << k) - 1));
    }
};

// A '#' in program text at byte k of the block, byte i of the text.
[[gnu::noinline]] void take_hash(LineState& s, std::size_t i, const BlockMarks& m, unsigned k) {
    s.preprocessor = true;
    Directive d = directive_at(s.text, i, s.after_escaped_end, s.began_line);
    if (d != Directive::None) {
        s.pending = d;
        s.pending_first = s.line_of(m, k);
    }
    s.count_line_ends();
}

// A line end that is not escaped, at byte k of block b of the batch.
[[gnu::noinline]] void take_line_end(LineState& s, MarkBatch& batch, std::size_t size, std::size_t b, unsigned k) {
    s.preprocessor = false;
    if (s.pending != Directive::None) {
        apply_directive(s.p, s.pending, s.pending_first, s.line_of(batch.marks[b], k));
        s.pending = Directive::None;
        s.balance = innermost_balance(s.p);
        if (s.balance != nullptr && !s.with_braces) mark_batch_from(batch, s.text, size, b, true);
        s.with_braces = s.balance != nullptr;
    }
    s.count_line_ends();
}

// Takes whole lines, the last byte of the text being a line end, as take
// would one by one. The planner goes from one marked byte to the next: a
// byte no rule of the current state looks at is never visited, and what
// take keeps up at every byte is worked out where a rule needs it. The line
// of a byte is counted from the line ends before it; whether a '#' begins a
// line is seen from the blanks before it; the '#' line's word is read at
// once.
//
// Outside every group neither braces nor line ends in program text count
// for anything (the line end that ends a directive is looked at), so they
// are not visited there, and braces are not even marked. A preprocessor
// line outside every group is not told apart at its end: only braces would
// ask, and a group begins only after a line end that is looked at.
void take_lines(Planner& p, const char* text, std::size_t size) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    LexState lex = p.lex;
    LineState s{p,
                text,
                p.preprocessor,
                p.word_state == WordState::Done ? directive_of(p.word) : Directive::None,
                p.directive_line,
                p.at_line_start,
                static_cast<char>(p.previous)};
    s.balance = innermost_balance(p);
    s.with_braces = s.balance != nullptr;
    s.line = p.line;
    s.count_line_ends();
    // The byte after the last one an escape took: the '*' that a comment's
    // first '/' takes with it is no stop.
    std::size_t next = 0;
    // A comment's first '/' may be the last byte taken before the text.
    if (lex == LexState::Code && p.previous == '/' && text[0] == '*') lex = LexState::BlockComment;

    const StepTable* steps = &kSteps[s.line_ends_too != 0];
    // The state, and whether it looks at line ends.
    unsigned state = step_of(lex, Rule::None, s.line_ends_too != 0);
    // A rule may leave another state than its step says.
    auto state_is = [&](LexState lex) { return (state & kLexMask) == static_cast<unsigned>(lex); };
    auto become = [&](LexState lex) { state = step_of(lex, Rule::None, s.line_ends_too != 0); };
    MarkBatch batch;
    for (batch.start = 0; batch.start < size; batch.start += kMarkBatch * kMarkBlock) {
        batch.blocks = std::min(kMarkBatch, (size - batch.start + kMarkBlock - 1) / kMarkBlock);
        mark_batch_from(batch, text, size, 0, s.with_braces);
        std::size_t base = batch.start;
        const BlockMarks* const end = batch.marks + batch.blocks;
        for (const BlockMarks* m = batch.marks;; ++m, base += kMarkBlock) {
            // The blocks without a mark that the state looks at pass at once.
            const std::uint64_t line_ends_looked_at = (state & kLooksAtLineEnds) != 0 ? kAll : 0;
            while (m != end && (m->stops | (m->line_ends & line_ends_looked_at)) == 0) {
                ++m;
                base += kMarkBlock;
            }
            if (m == end) break;
            // The marks a state looks at: without line ends, and with them.
            std::uint64_t plain = m->stops;
            std::uint64_t with_line_ends = plain | m->line_ends;
            std::uint64_t found = (state & kLooksAtLineEnds) != 0 ? with_line_ends : plain;
            if (next > base) found &= bits_from(next, base);
            while (found != 0) {
                auto k = static_cast<unsigned>(std::countr_zero(found));
                std::size_t i = base + k;
                unsigned step = (*steps)[state & kLexMask][static_cast<unsigned char>(text[i])];
                state = step;
                // The bytes after this one, or after the bytes it takes
                // with it.
                std::uint64_t after = (kAll << k) << 1;
                if (step >> kRuleShift != 0) {
                    switch (static_cast<Rule>(step >> kRuleShift)) {
                        case Rule::None: break;
                        case Rule::Slash: {
                            char before = i > 0 ? text[i - 1] : s.before_text;
                            if (state_is(LexState::Code) && before == '/') {
                                become(LexState::LineComment);
                            } else if (state_is(LexState::Code) || before == '*') {
                                // A comment begins; or it ends, and another
                                // may begin at its last '/'.
                                bool begins = text[i + 1] == '*';
                                become(begins ? LexState::BlockComment : LexState::Code);
                                if (begins) after <<= 1;
                            }
                            break;
                        }
                        case Rule::Escape: {
                            // The byte after it is taken as it stands, a
                            // line end too (after a CR that is dropped).
                            std::size_t j = i + 1;
                            if (text[j] == '\r' && text[j + 1] == '\n') ++j;
                            next = j + 1;
                            if (text[j] == '\n') {
                                s.after_escaped_end = j + 1;
                            } else if (state_is(LexState::Code) && text[j] == '/' && text[j + 1] == '*') {
                                become(LexState::BlockComment);
                                next = j + 2;
                            }
                            after = bits_from(next, base);
                            break;
                        }
                        case Rule::Hash:
                            take_hash(s, i, *m, k);
                            steps = &kSteps[s.line_ends_too != 0];
                            become(LexState::Code);
                            break;
                        case Rule::Brace:
                            if (s.balance != nullptr && !s.preprocessor) *s.balance += text[i] == '{' ? 1 : -1;
                            break;
                        case Rule::LineEnd:
                            take_line_end(s, batch, size, static_cast<std::size_t>(m - batch.marks), k);
                            steps = &kSteps[s.line_ends_too != 0];
                            become(static_cast<LexState>(state & kLexMask));
                            // Braces may be marked now.
                            plain = m->stops;
                            with_line_ends = plain | m->line_ends;
                            break;
                    }
                }
                found = ((state & kLooksAtLineEnds) != 0 ? with_line_ends : plain) & after;
            }
        }
        s.line += batch.lines;
    }
    lex = static_cast<LexState>(state & kLexMask);

    // The planner as take leaves it after the text's last line end.
    bool escaped_end = s.after_escaped_end == size;
    p.lex = lex;
    p.escape = false;
    p.previous = '\n';
    p.line = s.line;
    p.preprocessor = escaped_end && s.preprocessor;
    p.at_line_start = !escaped_end && lex == LexState::Code;
    p.taken_on_line = escaped_end;
    p.word_state = s.pending == Directive::None ? WordState::None : WordState::Done;
    p.word = word_of(s.pending);
    p.directive_line = s.pending_first;
}

// Takes a piece of the text: what follows the last piece.
void take_text(Planner& p, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !takes_whole_lines(p)) take_byte_of(p, bytes, i);
    std::size_t last_end = bytes.rfind('\n');
    if (last_end != std::string_view::npos && last_end >= i) {
        take_lines(p, bytes.data() + i, last_end + 1 - i);
        i = last_end + 1;
    }
    while (i < bytes.size()) take_byte_of(p, bytes, i);
}

void install(std::vector<LineRange> ranges) {
    plan.ranges = std::move(ranges);
    branch_plan::window = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false};
    if (!plan.ranges.empty()) branch_plan::window.last = plan.ranges.front().first - 1;
}

}  // namespace

std::vector<LineRange> shadowed_ranges(std::string_view text) { return shadowed_ranges(text, text.size()); }

std::vector<LineRange> shadowed_ranges(std::string_view text, std::size_t piece) {
    Planner planner;
    if (piece == 0) piece = 1;
    for (std::size_t at = 0; at < text.size(); at += piece) take_text(planner, text.substr(at, piece));
    return finish(planner);
}

std::vector<LineRange> shadowed_ranges_bytewise(std::string_view text) {
    Planner planner;
    for (std::size_t i = 0; i < text.size();) take_byte_of(planner, text, i);
    return finish(planner);
}

void plan_branches() {
    forget_branch_plan();
    if (input_size_hint() == 0) return;
    Planner planner;
    rewind_input();
    for (;;) {
        std::string_view bytes = buffered_input();
        // A CR at the end is left to the byte reader, which reads it with
        // the byte after it and drops it before a line end.
        std::size_t n = bytes.size();
        if (n > 0 && bytes[n - 1] == '\r') n -= 1;
        if (n > 0) {
            take_text(planner, bytes.substr(0, n));
            skip_input(n);
            continue;
        }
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
    if (after != ranges.begin() && line <= std::prev(after)->last) {
        window = {std::prev(after)->first, std::prev(after)->last, true};
    } else {
        window.first = after == ranges.begin() ? std::numeric_limits<int>::min() : std::prev(after)->last + 1;
        window.last = after == ranges.end() ? std::numeric_limits<int>::max() : after->first - 1;
        window.shadowed = false;
    }
    return window.shadowed;
}

}  // namespace tarvelon::scan
