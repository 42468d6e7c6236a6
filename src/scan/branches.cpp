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

// A group open: its branches are the planner's from `first_branch` on, up
// to the next group's.
struct Group {
    std::size_t first_branch = 0;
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
    std::vector<Branch> branches;  // theirs, in order
    std::vector<LineRange> shadowed;
    bool cr_pending = false;       // a CR ended the last piece of the text
};

// Ends the innermost group with its last branch ending at `last`.
void close_group(Planner& p, int last) {
    Group group = p.groups.back();
    p.groups.pop_back();
    p.branches.back().last = last;
    // The #else a group lacks is empty, and balanced.
    if (!group.has_else) p.branches.push_back({1, 0, 0});
    auto first = p.branches.begin() + static_cast<std::ptrdiff_t>(group.first_branch);
    auto end = p.branches.end();
    auto balanced = [](const Branch& b) { return b.balance == 0; };
    int balance = 0;
    if (!std::all_of(first, end, balanced)) {
        auto followed = std::find_if(first, end, balanced);
        if (followed == end) followed = first;
        for (auto b = first; b != end; ++b) {
            if (b != followed && !balanced(*b) && b->first <= b->last) p.shadowed.push_back({b->first, b->last});
        }
        balance = followed->balance;
    }
    p.branches.erase(first, end);
    if (!p.groups.empty()) p.branches.back().balance += balance;
}

// The directive of a line that began at line `first` takes effect at the
// line end that ends it, on line `last`.
[[gnu::noinline]] void apply_directive(Planner& p, Directive d, int first, int last) {
    switch (d) {
        case Directive::Opens:
            p.groups.push_back({p.branches.size(), false});
            p.branches.push_back({last + 1, last, 0});
            break;
        case Directive::Branches:
        case Directive::BranchesElse:
            if (p.groups.empty()) break;
            p.branches.back().last = first - 1;
            p.branches.push_back({last + 1, last, 0});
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
                p.branches.back().balance += c == '{' ? 1 : -1;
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

int* innermost_balance(Planner& p) { return p.groups.empty() ? nullptr : &p.branches.back().balance; }

// Whether the line end at n is escaped: an odd run of backslashes before
// it, and a CR the reader drops. A run may reach the text's first byte,
// which nothing before it escapes.
bool line_end_escaped(const char* text, std::size_t n) {
    std::size_t j = n;
    if (j > 0 && text[j - 1] == '\r') --j;
    std::size_t run = 0;
    while (j > 0 && text[j - 1] == '\\') {
        --j;
        ++run;
    }
    return run % 2 == 1;
}

// The line end that ends the line going on at byte i, or none before the
// text's end.
std::size_t line_end_after(const char* text, std::size_t i, std::size_t size) {
    while (i < size) {
        const void* line_end = std::memchr(text + i, '\n', size - i);
        if (line_end == nullptr) break;
        auto n = static_cast<std::size_t>(static_cast<const char*>(line_end) - text);
        if (!line_end_escaped(text, n)) return n;
        i = n + 1;
    }
    return std::string_view::npos;
}

// Where the line that holds byte i begins, the lines its escaped line ends
// join counted as one, going back no further than byte `from`.
std::size_t line_start_after_escapes(const char* text, std::size_t from, std::size_t i) {
    std::size_t at = i;
    for (;;) {
        while (at > from && text[at - 1] != '\n') --at;
        if (at == from || !line_end_escaped(text, at - 1)) return at;
        --at;
    }
}

// Blocks marked at a time: a few where the rule is followed for a line or
// two, more as it goes on.
constexpr std::size_t kMarkBatch = 16;
constexpr std::size_t kFirstMarkBatch = 2;

// What a marked byte does in each lexical state, as a byte: the state it
// leaves, whether that state looks at line ends, and the rule that has more
// to do. Program text and comments look at line ends only where a line's
// end counts (outside every group, while a directive's line goes on, and in
// a group while a preprocessor line does): there are two tables, for where
// it does not and where it does.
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
    int line = 0;              // the line of its first byte
    int lines = 0;             // the line ends of all its blocks
    BlockMarks marks[kMarkBatch];
    char last_block[kMarkBlock];

    // The line of byte k of block b, where its line ends are marked.
    int line_of(std::size_t b, unsigned k) const {
        return line + marks[b].lines_before + std::popcount(marks[b].line_ends & ((std::uint64_t{1} << k) - 1));
    }
    // The line of block b's first byte, or of the byte after the batch.
    int line_before(std::size_t b) const { return b < blocks ? line + marks[b].lines_before : line + lines; }
};

// Marks the batch's blocks from block b on, the text's last block, which
// may be short, from a copy so that nothing past the text is read.
[[gnu::noinline]] void mark_batch_from(MarkBatch& batch, const char* text, std::size_t size, std::size_t b,
                                       Marking what) {
    static const MarkFunctions& mark = best_mark_functions();
    const std::size_t first = batch.start + b * kMarkBlock;
    const std::size_t whole = std::min(batch.blocks - b, (size - first) / kMarkBlock);
    int lines = mark.mark_blocks(text + first, whole, what, b == 0 ? 0 : batch.marks[b].lines_before, batch.marks + b);
    if (b + whole < batch.blocks) {
        std::size_t at = first + whole * kMarkBlock;
        std::memset(batch.last_block, 0, kMarkBlock);
        std::memcpy(batch.last_block, text + at, size - at);
        lines = mark.mark_blocks(batch.last_block, 1, what, lines, batch.marks + b + whole);
    }
    batch.lines = lines;
}

// The batch of marks that begins at `start` on line `line`, `blocks` long
// at most.
void mark_batch(MarkBatch& batch, const char* text, std::size_t size, std::size_t start, int line,
                std::size_t blocks, Marking what) {
    batch.start = start;
    batch.line = line;
    batch.blocks = std::min(blocks, (size - start + kMarkBlock - 1) / kMarkBlock);
    mark_batch_from(batch, text, size, 0, what);
}

// What take keeps that the planner needs only now and then while it takes
// whole lines.
struct LineState {
    Planner& p;
    const char* text;
    std::size_t size;
    bool preprocessor;
    Directive pending;             // the directive of the line, at its end
    int pending_first;             // the line of its '#'
    bool began_line;               // the text begins in a line's indentation
    char before_text;              // the byte taken before the text
    std::size_t after_escaped_end = std::string_view::npos;
    int* balance = nullptr;        // the balance of the innermost group's last branch
    // Program text and comments look at line ends where a line's end
    // counts: outside every group, where the planner goes back to passing
    // over what no '#' line needs; while a directive's line goes on; and in
    // a group while a preprocessor line does.
    bool line_end_counts = false;
    // The line of the first byte of the block that holds the byte where
    // the next stretch of lines begins.
    int line = 0;
    MarkBatch batch{};

    void count_line_ends() {
        line_end_counts = pending != Directive::None || balance == nullptr || preprocessor;
    }
    // The next stretch begins at byte i of block b.
    std::size_t hand_over(std::size_t b, std::size_t i) {
        line = batch.line_before(b);
        return i;
    }
};

// A '#' in program text at byte k of block b, byte i of the text.
[[gnu::noinline]] void take_hash(LineState& s, std::size_t i, std::size_t b, unsigned k) {
    s.preprocessor = true;
    Directive d = directive_at(s.text, i, s.after_escaped_end, s.began_line);
    if (d != Directive::None) {
        s.pending = d;
        s.pending_first = s.batch.line_of(b, k);
    }
    s.count_line_ends();
}

// A line end that is not escaped, at byte k of block b of the batch.
[[gnu::noinline]] void take_line_end(LineState& s, std::size_t b, unsigned k) {
    s.preprocessor = false;
    if (s.pending != Directive::None) {
        bool braces = s.balance != nullptr;
        apply_directive(s.p, s.pending, s.pending_first, s.batch.line_of(b, k));
        s.pending = Directive::None;
        s.balance = innermost_balance(s.p);
        if (s.balance != nullptr && !braces) mark_batch_from(s.batch, s.text, s.size, b, Marking::StopsAndBraces);
    }
    s.count_line_ends();
}

// Takes whole lines from byte `from` on with every lexical rule, the text's
// last byte being a line end, as take would one by one. The planner goes
// from one marked byte to the next: a byte no rule of the current state
// looks at is never visited, and what take keeps up at every byte is worked
// out where a rule needs it. The line of a byte is counted from the line
// ends before it; whether a '#' begins a line is seen from the blanks
// before it; the '#' line's word is read at once.
//
// Gives the byte after the first line end where no group is open and no
// directive waits, from where take_outside takes the lines; or the text's
// end.
std::size_t take_with_every_rule(LineState& s, LexState& lex, std::size_t from) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const char* text = s.text;
    const std::size_t size = s.size;
    MarkBatch& batch = s.batch;
    s.count_line_ends();
    const StepTable* steps = &kSteps[s.line_end_counts];
    // The state, and whether it looks at line ends.
    unsigned state = step_of(lex, Rule::None, s.line_end_counts);
    // A rule may leave another state than its step says.
    auto state_is = [&](LexState l) { return (state & kLexMask) == static_cast<unsigned>(l); };
    auto become = [&](LexState l) { state = step_of(l, Rule::None, s.line_end_counts); };
    // The byte after the last one an escape took: the '*' that a comment's
    // first '/' takes with it is no stop.
    std::size_t next = from;
    std::size_t blocks = kFirstMarkBatch;
    int line = s.line;
    for (std::size_t start = from - from % kMarkBlock; start < size; start += batch.blocks * kMarkBlock) {
        mark_batch(batch, text, size, start, line, blocks,
                   s.balance != nullptr ? Marking::StopsAndBraces : Marking::Stops);
        blocks = std::min(2 * blocks, kMarkBatch);
        std::size_t base = start;
        const BlockMarks* const end = batch.marks + batch.blocks;
        for (const BlockMarks* m = batch.marks;; ++m, base += kMarkBlock) {
            // The blocks without a mark that the state looks at pass at once.
            const std::uint64_t line_ends_looked_at = (state & kLooksAtLineEnds) != 0 ? kAll : 0;
            while (m != end && (m->stops | (m->line_ends & line_ends_looked_at)) == 0) {
                ++m;
                base += kMarkBlock;
            }
            if (m == end) break;
            const auto b = static_cast<std::size_t>(m - batch.marks);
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
                            take_hash(s, i, b, k);
                            steps = &kSteps[s.line_end_counts];
                            become(LexState::Code);
                            break;
                        case Rule::Brace:
                            if (s.balance != nullptr && !s.preprocessor) *s.balance += text[i] == '{' ? 1 : -1;
                            break;
                        case Rule::LineEnd:
                            take_line_end(s, b, k);
                            if (s.balance == nullptr && s.pending == Directive::None && i + 1 < size) {
                                lex = static_cast<LexState>(state & kLexMask);
                                return s.hand_over(i + 1 - start < batch.blocks * kMarkBlock
                                                       ? (i + 1 - start) / kMarkBlock
                                                       : batch.blocks,
                                                   i + 1);
                            }
                            steps = &kSteps[s.line_end_counts];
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
        line = batch.line + batch.lines;
    }
    lex = static_cast<LexState>(state & kLexMask);
    s.line = line;
    return size;
}

// Takes whole lines from byte `from` on, where a line begins outside every
// group with no directive waiting, in program text or in a comment as
// `lex` says. There only a '#' line that opens a group counts, and what
// stands between: whether a line begins in a comment. So the planner looks
// only for '#' and '/' (a '#' that begins a line in program text, a '/'
// that begins a comment) and, in a comment, for the '/' after a '*' that
// ends it; the line ends are counted once, at the end. Strings, character
// constants and backslashes matter only before a comment's first '/' on
// its line (a string may hold it): there, and at a '#' line that opens a
// group, the rule is followed byte by byte again, and this gives where,
// with `lex`. Gives the text's end when it got there.
std::size_t take_outside(LineState& s, LexState& lex, std::size_t from) {
    static const MarkFunctions& mark = best_mark_functions();
    const char* text = s.text;
    const std::size_t size = s.size;
    // The lines are counted from the first byte of the block that holds
    // `from`, whose line s.line is, up to the block of where the rule goes
    // on.
    const std::size_t counted = from - from % kMarkBlock;
    auto hand_over = [&](std::size_t at) {
        lex = LexState::Code;
        s.line += static_cast<int>(mark.count_line_ends(text, counted, at - at % kMarkBlock));
        return at;
    };
    // The lexical state is `lex` from byte `known` on, and at every line
    // that begins after it; the bytes before `next` are taken.
    std::size_t known = from;
    std::size_t next = from;
    // A line comment goes on to its line's end: false when that lies past
    // the text.
    auto line_comment = [&](std::size_t slashes) {
        std::size_t end = line_end_after(text, slashes + 2, size);
        if (end == std::string_view::npos) return false;
        known = next = end + 1;
        return true;
    };
    while (next < size) {
        if (lex == LexState::BlockComment) {
            // A comment ends at the first '/' after a '*', the '*' that
            // began it too; another comment may begin at that '/'.
            std::size_t i = next;
            for (;;) {
                const void* slash = std::memchr(text + i, '/', size - i);
                i = slash == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(slash) - text);
                if (i == size || text[i - 1] == '*') break;
                i += 1;
            }
            if (i == size) break;
            lex = LexState::Code;
            known = next = i + 1;
            if (text[i + 1] == '*') {
                lex = LexState::BlockComment;
                known = next = i + 2;
            } else if (text[i + 1] == '/' && !line_comment(i)) {
                return hand_over(i + 1);
            }
            continue;
        }
        const HashOrSlash stop = mark.find_hash_or_slash(text, next, size);
        const std::size_t i = stop.at;
        if (i == size) break;
        if (text[i] == '/') {
            char after = text[i + 1];
            if (after != '*' && after != '/') {
                next = i + 1;
                continue;
            }
            // A comment begins, unless a string, a character constant or
            // an escape on its line holds the '/'. Mostly the search saw
            // the line begin.
            std::size_t line = stop.line_start;
            if (line != std::string_view::npos && line >= known && !line_end_escaped(text, line - 1)) {
                if (stop.quoted) return hand_over(line);
            } else {
                std::size_t end = i;
                for (;;) {
                    bool quoted = false;
                    line = mark.line_start_before(text, known, end, &quoted);
                    if (quoted) return hand_over(line_start_after_escapes(text, known, line));
                    if (line == known || !line_end_escaped(text, line - 1)) break;
                    end = line - 1;
                }
            }
            if (after == '*') {
                lex = LexState::BlockComment;
                known = next = i + 2;
            } else if (!line_comment(i)) {
                return hand_over(line);
            }
            continue;
        }
        // A '#' that begins a line in program text, after blanks, and opens
        // a group.
        next = i + 1;
        std::size_t q = i;
        while (q > 0 && is_blank(text[q - 1])) --q;
        if (q == 0 || text[q - 1] != '\n' || line_end_escaped(text, q - 1)) continue;
        if (directive_after_hash(text + i + 1) == Directive::Opens) return hand_over(q);
    }
    // A line that goes on past the text's last line end is taken with
    // every rule.
    if (lex == LexState::Code && line_end_escaped(text, size - 1)) {
        return hand_over(line_start_after_escapes(text, known, size - 1));
    }
    s.line += static_cast<int>(mark.count_line_ends(text, counted, size));
    return size;
}

// Takes whole lines, the last byte of the text being a line end, as take
// would one by one.
void take_lines(Planner& p, const char* text, std::size_t size) {
    LexState lex = p.lex;
    LineState s{p,
                text,
                size,
                p.preprocessor,
                p.word_state == WordState::Done ? directive_of(p.word) : Directive::None,
                p.directive_line,
                p.at_line_start,
                static_cast<char>(p.previous)};
    s.balance = innermost_balance(p);
    s.line = p.line;
    // A comment's first '/' may be the last byte taken before the text.
    if (lex == LexState::Code && p.previous == '/' && text[0] == '*') lex = LexState::BlockComment;
    std::size_t at = 0;
    bool outside = false;
    while (at < size) {
        at = outside ? take_outside(s, lex, at) : take_with_every_rule(s, lex, at);
        outside = !outside;
    }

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
    branch_plan::any_shadowed_line = !plan.ranges.empty();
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
