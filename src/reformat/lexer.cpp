// The reformatter's reader and lexer: characters with tabs expanded and a
// push-back store to run ahead in, cut into classified tokens. Comments and
// directive lines are no tokens: each of their lines goes to its writer as
// soon as it is read.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"
#include "reformat/state.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "scan/classes.h"
#include "scan/reader.h"

namespace tarvelon::reformat {

namespace {

using options::settings;

constexpr int kCtrlZ = 26;
constexpr int kOperatorSlots = 100;

// A file up to this size is read whole at once. A larger one, or one with
// no size (a pipe, a device), is read a piece at a time as the reading gets
// there, and what is read and left behind is let go, so that a huge or an
// endless input takes no more memory than a piece.
constexpr std::size_t kWholeInputLimit = 64u << 20;
constexpr std::size_t kInputPiece = 1u << 20;

// A token, or a comment or directive line, that grows this long goes on in
// a next one: a name, a number or a character constant in a token put right
// after it, a line comment or a directive line on a next line joined to it
// with a backslash, as the compiler joins them again.
constexpr std::size_t kTokenLimit = 1u << 20;

struct SavedState {
    int kind;
    int keyword_class;
    bool over_lines;
    int resume;
    bool continues;
    Cells text;
    int current;
    int column;
    int tab_blanks;
    int statement_indent;
    int newline_count;
    int noise_count;
    std::size_t pos;
};

// An allocator that leaves the room it adds to a vector unset: the input's
// room is filled right after it is made, and a fill with zeros first would
// cost as much as the filling itself.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    explicit UnsetAllocator(const UnsetAllocator<U>&) {}
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The whole input is held in memory, so that running ahead and stepping back
// is moving a position. The push-back store is the part from pos up to
// store_end: characters taken from the file and not yet consumed.
struct Reader {
    int current = kEnd;
    int column = 0;
    int tab_blanks = 0;
    // The input's bytes, held as cells so that a run of them joins the token
    // in one copy. A 0 cell stands after the last one, so that a run of word
    // characters or blanks ends there without a test of its own.
    std::vector<char16_t, UnsetAllocator<char16_t>> cells;
    std::size_t length = 0;          // cells of the input read so far
    bool loaded = false;
    bool file_ended = false;         // the input holds nothing beyond the cells
    std::size_t piece = kInputPiece; // the bytes read at a time past the first
    std::size_t pos = 0;
    std::size_t store_end = 0;
    // Reads before this position need no further test: the end of the store
    // during a look-ahead, the end of the input otherwise, and 0 before the
    // input is loaded and once it has ended.
    std::size_t stop = 0;
    // A newline before this position has been read once already: reading it
    // again shows no progress.
    std::size_t newlines_seen = 0;
    // One entry per look-ahead level, kept when the level closes so that its
    // text keeps its room for the next look-ahead.
    std::vector<SavedState> saved;
    int depth = 0;                   // open look-aheads
    bool input_ended = false;        // the end of the file or Ctrl-Z was met
    bool high_bytes = true;          // measured text: the input holds a byte of 0x80 or above
    std::array<bool, kOperatorSlots> operator_slots{};
    bool operator_words = false;     // the list of operator words holds any
    bool crlf_line_ends = false;     // most line ends of the input were CR LF
    // The input's bytes as the file holds them (every CR kept), when the
    // reformatted text is to be compared with them.
    bool keep_raw = false;
    std::string raw;
};

Reader reader;

std::optional<std::string> test_input;

bool in_lookahead() { return reader.depth > 0; }

void update_stop() {
    if (!reader.loaded || reader.input_ended) {
        reader.stop = 0;
    } else {
        reader.stop = in_lookahead() ? reader.store_end : reader.length;
    }
}

void append_cells(std::string_view bytes) {
    // Taken as unsigned bytes, each a cell of its own value. The room is
    // made first and then filled by a plain loop over indexes, which the
    // compiler widens many bytes at a time.
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::size_t at = reader.cells.size();
    reader.cells.resize(at + n);
    char16_t* to = reader.cells.data() + at;
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

// Appends up to `most` bytes of the input file (all of them for npos);
// false when it has none left.
bool read_file_bytes(std::size_t most) {
    const std::size_t start = reader.cells.size();
    // The bytes the input already holds in memory are taken a run at a
    // time; a CR, and the refill of the buffer, are left to the reader of
    // single bytes, which knows what becomes of them.
    while (reader.cells.size() - start < most) {
        std::string_view held = scan::buffered_input();
        std::size_t n = std::min({held.find('\r'), held.size(), most - (reader.cells.size() - start)});
        if (n > 0) {
            append_cells(held.substr(0, n));
            if (reader.keep_raw) reader.raw.append(held.substr(0, n));
            scan::skip_input(n);
            continue;
        }
        std::size_t crlf = scan::input_crlf_count();
        int b = scan::read_input_byte();
        if (b < 0) return false;
        reader.cells.push_back(static_cast<char16_t>(b));
        if (reader.keep_raw) {
            // The reader of single bytes drops the CR of a CR LF, and counts it.
            if (scan::input_crlf_count() != crlf) reader.raw.push_back('\r');
            reader.raw.push_back(static_cast<char>(b));
        }
    }
    return true;
}

void end_cells() {
    reader.length = reader.cells.size();
    reader.cells.push_back(0);
    if (rf.measured) {
        // A tab's column needs correcting only after a character of several bytes.
        // The cells are or-ed together by a plain loop, which the compiler
        // widens many cells at a time: a test per cell would take longer
        // than the rest of the reading.
        unsigned bits = 0;
        for (char16_t c : reader.cells) bits |= c;
        reader.high_bytes = bits >= 0x80;
        if (reader.high_bytes) rf.high_input_seen = true;
        rf.plain_input = !rf.high_input_seen;
    }
    update_stop();
}

// Whether most line ends of what was read first (the whole file, or its
// first piece) are CR LF: the reader of single bytes counts the CRs it drops.
void learn_line_ends() {
    if (test_input) return;
    const std::size_t line_ends = static_cast<std::size_t>(std::count(reader.cells.begin(), reader.cells.end(), u'\n'));
    const std::size_t crlf = std::min(line_ends, scan::input_crlf_count());
    reader.crlf_line_ends = crlf > line_ends - crlf;
}

// The piece size the tests ask for, to read a small input in many pieces.
std::size_t input_piece_for_tests() {
    std::string value;
    if (!platform::get_environment("TARVELON_TEST_INPUT_PIECE", value)) return 0;
    long n = std::strtol(value.c_str(), nullptr, 10);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void load_input() {
    reader.loaded = true;
    reader.cells.clear();
    reader.raw.clear();
    const std::size_t test_piece = input_piece_for_tests();
    reader.piece = test_piece > 0 ? test_piece : kInputPiece;
    if (test_input) {
        append_cells(*test_input);
        if (reader.keep_raw) reader.raw = *test_input;
        reader.file_ended = true;
    } else if (std::size_t size = scan::input_size_hint(); size > 0 && size <= kWholeInputLimit && test_piece == 0) {
        // The room for the whole file is made at once: growing it step by
        // step touches twice the memory, and on a large file the page faults
        // cost more than the reading.
        reader.cells.reserve(size + 1);
        read_file_bytes(std::string_view::npos);
        reader.file_ended = true;
    } else {
        reader.cells.reserve(reader.piece + 1);
        reader.file_ended = !read_file_bytes(reader.piece);
    }
    learn_line_ends();
    end_cells();
}

// Reads the next piece of the input after the cells. Outside a look-ahead
// the cells already read and passed are let go first; the one before the
// read position stays, as the scan of a name looks back at it. False when
// the input has nothing more.
bool load_more() {
    if (reader.file_ended) return false;
    if (!in_lookahead() && reader.pos > reader.piece) {
        const std::size_t gone = reader.pos - 1;
        reader.cells.erase(reader.cells.begin(), reader.cells.begin() + static_cast<std::ptrdiff_t>(gone));
        reader.pos -= gone;
        reader.store_end = reader.store_end > gone ? reader.store_end - gone : 0;
        reader.newlines_seen = reader.newlines_seen > gone ? reader.newlines_seen - gone : 0;
    }
    reader.cells.pop_back();
    const std::size_t before = reader.cells.size();
    reader.file_ended = !read_file_bytes(reader.piece);
    end_cells();
    return reader.cells.size() - 1 > before;
}

// Makes sure the cells reach `end`, or all of the input.
void load_up_to(std::size_t end) {
    while (reader.length < end && load_more()) {
    }
}

void end_input() {
    reader.input_ended = true;
    update_stop();
}

int byte_at(std::size_t i) { return reader.cells[i]; }

int read_char(bool keep_tab);

// A read at the stop position: the input is loaded first, or it has ended,
// or a look-ahead has come to the end of what it loaded.
[[gnu::noinline]] int read_at_stop(bool keep_tab) {
    if (!reader.loaded) {
        load_input();
        return read_char(keep_tab);
    }
    if (!reader.input_ended && !in_lookahead()) {
        if (load_more()) return read_char(keep_tab);
        end_input();
    }
    return kEnd;
}

// The column counts a byte a column. In measured text a tab's stop is found
// from the columns of the characters before it: their bytes since the tab
// or line start before are counted again, and the difference taken off.
[[gnu::noinline]] void correct_tab_column() {
    const std::size_t tab = reader.pos - 1;
    std::size_t start = tab;
    bool high = false;
    while (start > 0 && reader.cells[start - 1] != '\n' && reader.cells[start - 1] != '\t') {
        --start;
        high = high || reader.cells[start] >= 0x80;
    }
    if (!high) return;
    int as_bytes = 0;
    int as_characters = 0;
    platform::ColumnCount count;
    for (std::size_t i = start; i < tab; ++i) {
        int c = reader.cells[i];
        if (c < 30) {
            // A control character takes no column, and ends any character begun.
            as_characters += platform::finish_columns(count);
            continue;
        }
        as_bytes += 1;
        as_characters += platform::count_columns(count, static_cast<unsigned char>(c));
    }
    as_characters += platform::finish_columns(count);
    reader.column -= as_bytes - as_characters;
}

// Control characters: Ctrl-Z ends the input, a newline starts a column count
// and a tab is expanded; the rest pass unchanged and move no column.
[[gnu::noinline]] int read_control_char(int c, bool keep_tab) {
    if (c == '\n') {
        reader.column = 0;
        if (reader.pos > reader.newlines_seen) {
            reader.newlines_seen = reader.pos;
            output::show_progress();
        }
        return c;
    }
    if (c == kCtrlZ) {
        if (!in_lookahead()) end_input();
        return kEnd;
    }
    if (c == '\t') {
        if (rf.measured && reader.high_bytes) [[unlikely]] correct_tab_column();
        int next_stop = (reader.column / options::input_tab_size() + 1) * options::input_tab_size();
        if (keep_tab) {
            reader.column = next_stop;
            return '\t';
        }
        reader.tab_blanks = next_stop - reader.column - 1;
        reader.column += 1;
        return ' ';
    }
    return c;
}

// keep_tab: inside a literal a tab stays a tab; elsewhere it becomes blanks.
// After the input has ended no blanks are owed, so the owed blanks come first.
inline int read_char(bool keep_tab) {
    if (reader.tab_blanks > 0) {
        reader.tab_blanks -= 1;
        reader.column += 1;
        return ' ';
    }
    if (reader.pos >= reader.stop) return read_at_stop(keep_tab);
    int c = byte_at(reader.pos++);
    if (c >= 30) {
        reader.column += 1;
        return c;
    }
    return read_control_char(c, keep_tab);
}

// Steps back over the character just read, which goes back into the store.
void push_back_char(int c) {
    if (c == kEnd) return;
    reader.pos -= 1;
    reader.store_end = std::max(reader.store_end, reader.pos + 1);
    if (c >= 30 && reader.column > 0) reader.column -= 1;
}

// Moves on to the next character (outside any literal).
void advance() { reader.current = read_char(false); }
void advance_in_literal() { reader.current = read_char(true); }

Cells& token() { return rf.tok.text; }

// A set of bytes that read_char gives back unchanged: no control characters.
using ByteSet = std::array<bool, 256>;

// The input bytes from the read position on that are in the set, within the
// stop and with no tab blanks owed, are taken in one step, as reading them one
// by one would; they are appended to the token when `keep` is set. The set
// must leave out the 0 after the input, where the run ends at the latest.
[[gnu::noinline]] void take_plain_run_from(const ByteSet& fits, bool keep, std::size_t room) {
    const char16_t* cells = reader.cells.data();
    const std::size_t start = reader.pos;
    std::size_t end = start;
    while (fits[cells[end]]) ++end;
    end = std::min(end, reader.stop);
    if (end - start > room) end = start + room;
    const std::size_t n = end - start;
    if (n == 0) return;
    if (keep) token().append(cells + start, n);
    reader.column += static_cast<int>(n);
    reader.pos = end;
}

// Most runs are empty (a single blank, a one-letter name): that is told here.
inline void take_plain_run(const ByteSet& fits, bool keep, std::size_t room = std::string_view::npos) {
    if (reader.tab_blanks > 0 || reader.pos >= reader.stop || !fits[byte_at(reader.pos)]) return;
    take_plain_run_from(fits, keep, room);
}

// Room left in the token before it is cut.
std::size_t token_room() {
    std::size_t size = rf.tok.text.size();
    return size < kTokenLimit ? kTokenLimit - size : 0;
}

void append(int c) { token().push_back(c == ' ' ? kHardSpace : static_cast<char16_t>(c)); }

void append_plain(int c) { token().push_back(static_cast<char16_t>(c)); }

int set_kind(int kind) {
    rf.tok.kind = kind;
    return kind;
}

// ---- Operator words ----

// Characters taken as unsigned bytes, as the operator list holds them.
template <typename Word>
int slot_of(const Word& word) {
    if (word.empty()) return 0;
    int first = word[0] & 0xFF;
    int second = word.size() > 1 ? word[1] & 0xFF : 0;
    if (!scan::is_letter(second)) second = 0;
    return (first + second) % kOperatorSlots;
}

bool is_word_separator(char c) { return c == ' ' || c == ',' || c == '\n'; }

void load_operator_words() {
    reader.operator_slots.fill(false);
    const std::string& list = settings.operator_words;
    reader.operator_words = false;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t end = i;
        while (end < list.size() && !is_word_separator(list[end])) ++end;
        if (end == i) break;
        reader.operator_slots[static_cast<std::size_t>(slot_of(std::string_view(list).substr(i, end - i)))] = true;
        reader.operator_words = true;
        i = end + 1;
    }
}

bool is_operator_word(std::string_view word) {
    const std::string& list = settings.operator_words;
    std::size_t i = 0;
    while (i <= list.size()) {
        std::size_t end = list.find(',', i);
        if (end == std::string::npos) end = list.size();
        if (std::string_view(list).substr(i, end - i) == word) return true;
        i = end + 1;
    }
    return false;
}

// ---- Keywords ----

struct Keyword {
    std::string_view word;
    int keyword_class;
};

constexpr Keyword kKeywords[] = {
    {"auto", KW_TYPE},       {"char", KW_TYPE},       {"case", KW_CASE},
    {"const", KW_TYPE},      {"cdecl", KW_TYPE},      {"class", KW_CLASS},
    {"do", KW_DO},           {"default", KW_CASE},    {"delete", KW_NEW},
    {"double", KW_TYPE},     {"else", KW_ELSE},       {"enum", KW_ENUM},
    {"extern", KW_TYPE},     {"for", KW_FOR},         {"far", KW_TYPE},
    {"float", KW_TYPE},      {"fortran", KW_TYPE},    {"goto", KW_GOTO},
    {"if", KW_IF},           {"int", KW_TYPE},        {"interrupt", KW_TYPE},
    {"long", KW_TYPE},       {"new", KW_NEW},         {"near", KW_TYPE},
    {"operator", KW_OPERATOR}, {"public", KW_PUBLIC}, {"pascal", KW_TYPE},
    {"return", KW_RETURN},   {"register", KW_TYPE},   {"switch", KW_SWITCH},
    {"struct", KW_STRUCT},   {"short", KW_TYPE},      {"signed", KW_TYPE},
    {"static", KW_TYPE},     {"typedef", KW_TYPEDEF}, {"union", KW_STRUCT},
    {"unsigned", KW_TYPE},   {"void", KW_TYPE},       {"volatile", KW_TYPE},
    {"while", KW_WHILE},
};

constexpr std::size_t kKeywordCount = std::size(kKeywords);

// A word's slot in the keyword table: the keywords all have slots of their
// own (the check below holds the compiler to it), so that a word is
// compared with one keyword at most.
constexpr std::size_t kKeywordSlots = 128;

constexpr std::size_t keyword_slot(std::size_t size, unsigned first, unsigned second, unsigned last) {
    return (size * 8 + first * 3 + second + last * 13) & (kKeywordSlots - 1);
}

constexpr std::size_t keyword_slot(std::string_view word) {
    return keyword_slot(word.size(), static_cast<unsigned char>(word[0]), static_cast<unsigned char>(word[1]),
                        static_cast<unsigned char>(word.back()));
}

// For each slot, 1 + the index of its keyword, or 0.
constexpr std::array<unsigned char, kKeywordSlots> make_keyword_slots() {
    std::array<unsigned char, kKeywordSlots> slots{};
    for (std::size_t i = 0; i < kKeywordCount; ++i) slots[keyword_slot(kKeywords[i].word)] = static_cast<unsigned char>(i + 1);
    return slots;
}

constexpr std::array<unsigned char, kKeywordSlots> kKeywordTable = make_keyword_slots();

constexpr bool every_keyword_has_its_slot() {
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        if (kKeywordTable[keyword_slot(kKeywords[i].word)] != i + 1) return false;
    }
    return true;
}

static_assert(every_keyword_has_its_slot(), "two keywords share a slot");

constexpr std::size_t kLongestKeyword = 9;

bool same_word(const Cells& text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (text[i] != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// The keyword class of a word, KW_NONE for a word of no keyword.
int keyword_class_of(const Cells& word) {
    const std::size_t n = word.size();
    if (n < 2 || n > kLongestKeyword) return KW_NONE;
    unsigned entry = kKeywordTable[keyword_slot(n, word[0], word[1], word[n - 1])];
    if (entry == 0) return KW_NONE;
    const Keyword& k = kKeywords[entry - 1];
    return same_word(word, k.word) ? k.keyword_class : KW_NONE;
}

// ---- Scanning ----

// Made when a file starts, after the character classes have been changed.
ByteSet word_bytes{};
ByteSet blank_bytes{};
// The characters that change nothing in the scan of a string, of a character
// constant, and of a directive outside and inside its quotes and comments.
// A run begins at a neutral character and goes on over those that the reader
// also hands on unchanged (no control characters): one lookup tells both.
using RunSet = std::array<unsigned char, 256>;
constexpr unsigned char kBeginsRun = 1;
constexpr unsigned char kGoesOnInRun = 2;
RunSet string_neutral{};
RunSet char_neutral{};
RunSet directive_neutral{};
RunSet directive_comment_neutral{};
RunSet directive_line_comment_neutral{};
// What a byte is in a run of comment text, in fields of bits: noise in a
// comment line (neither a blank nor a letter), a control character (which the
// reader may change, so it ends any run), a '*' or '/' (which may close a
// block comment). One lookup a byte tells all three; each field has room for
// the sum of four bytes, so that one sum of four lookups counts their noise
// and tells whether any of them ends the run.
constexpr unsigned kCommentNoise = 1;
constexpr unsigned kCommentControl = 1u << 4;
constexpr unsigned kCommentCloser = 1u << 8;
constexpr unsigned kNoiseField = 0xF;
constexpr unsigned kEndsLineCommentRun = 0xF0;
constexpr unsigned kEndsBlockCommentRun = 0xFF0;
std::array<std::uint16_t, 256> comment_bytes{};
// How a token's scan goes on from its character: one lookup in place of
// the class tests and the comparisons, which most characters would pass
// through one by one.
enum class Start : unsigned char {
    Relational,   // anything else
    Blank,
    Digit,
    Word,
    Backslash,
    Newline,
    Quote,
    Apostrophe,
    Hash,
    Slash,
    Open,
    Close,
    Tight,
    Dot,
    Colon,
    Punct,
    CloseBrace,
    Doubling,
};
std::array<Start, 256> start_classes{};

Start start_of(int c) {
    if (scan::is_space(c)) return Start::Blank;
    if (scan::is_digit(c)) return Start::Digit;
    if (is_name_byte(c)) return Start::Word;
    switch (c) {
        case '\\': return Start::Backslash;
        case '\n': return Start::Newline;
        case '"': return Start::Quote;
        case '\'': return Start::Apostrophe;
        case '#': return Start::Hash;
        case '/': return Start::Slash;
        case '(': case '[': return Start::Open;
        case ')': case ']': return Start::Close;
        case ',': case '~': return Start::Tight;
        case '.': return Start::Dot;
        case ':': return Start::Colon;
        case ';': case '{': return Start::Punct;
        case '}': return Start::CloseBrace;
        case '&': case '*': case '+': case '-': case '|': return Start::Doubling;
        default: return Start::Relational;
    }
}

std::optional<ClassSnapshot> byte_sets_made_for;

unsigned char run_bits(int c, bool neutral) {
    if (!neutral) return 0;
    return c >= 30 ? kBeginsRun | kGoesOnInRun : kBeginsRun;
}

void make_byte_sets() {
    ClassSnapshot classes = class_snapshot();
    if (byte_sets_made_for == classes) return;
    byte_sets_made_for = classes;
    for (int c = 0; c < 256; ++c) {
        auto i = static_cast<std::size_t>(c);
        bool line = c != '\n';
        word_bytes[i] = c >= 30 && is_name_byte(c);
        blank_bytes[i] = c == ' ';
        string_neutral[i] = run_bits(c, line && c != '"' && c != '\\');
        char_neutral[i] = run_bits(c, line && c != '\'' && c != '\\');
        directive_neutral[i] = run_bits(c, line && c != '"' && c != '\'' && c != '/' && c != '*');
        directive_comment_neutral[i] = run_bits(c, line && c != '/' && c != '*');
        directive_line_comment_neutral[i] = run_bits(c, line && c != '\\');
        start_classes[i] = start_of(c);
        unsigned comment = 0;
        if (c != ' ' && !scan::is_letter(c)) comment |= kCommentNoise;
        if (c < 30) comment |= kCommentControl;
        if (c == '*' || c == '/') comment |= kCommentCloser;
        comment_bytes[i] = static_cast<std::uint16_t>(comment);
    }
}

// Collects the current character and the ones after it in one step, as long
// as each is in `neutral` (it changes nothing in the scan that collects it),
// the reader would hand the next one on unchanged, and the token holds fewer
// than `room` characters. hard: blanks are stored as hard spaces. Returns the
// number collected; the character after them is the current one.
std::size_t collect_run(const RunSet& neutral, std::size_t room, bool hard) {
    Cells& t = token();
    const int first = reader.current;
    if (reader.tab_blanks > 0 || first < 0 || t.size() >= room || reader.pos >= reader.stop) return 0;
    if (!(neutral[static_cast<std::size_t>(first)] & kBeginsRun)) return 0;
    const char16_t* cells = reader.cells.data();
    const std::size_t pos = reader.pos;
    const std::size_t most = std::min(room - t.size(), reader.stop - pos);
    // The characters collected after the current one must each be neutral
    // and come from the reader unchanged; the one after them, which becomes
    // the current one, need only come unchanged.
    const std::size_t last = pos + most - 1;
    // Literals are long enough for steps of four bytes, with one test each.
    std::size_t j = pos;
    while (j + 4 <= last && (neutral[cells[j]] & neutral[cells[j + 1]] & neutral[cells[j + 2]] &
                             neutral[cells[j + 3]] & kGoesOnInRun)) {
        j += 4;
    }
    while (j < last && (neutral[cells[j]] & kGoesOnInRun)) ++j;
    const std::size_t k = cells[j] >= 30 ? j - pos + 1 : j - pos;
    if (k == 0) return 0;
    char16_t* out = t.extend(k);
    if (hard) {
        // Copied and changed in one loop without a branch.
        out[0] = first == ' ' ? kHardSpace : static_cast<char16_t>(first);
        for (std::size_t i = 1; i < k; ++i) {
            char16_t x = cells[pos + i - 1];
            out[i] = x == u' ' ? kHardSpace : x;
        }
    } else {
        out[0] = static_cast<char16_t>(first);
        copy_cells(out + 1, cells + pos, k - 1);
    }
    reader.current = cells[pos + k - 1];
    reader.pos = pos + k;
    reader.column += static_cast<int>(k);
    return k;
}

enum class WordRun { NotTaken, Whole, AtStop };

// The word from the current character on, when that character is the
// cell before the read position (a word character never stands for a tab):
// the whole run goes into the token in one copy. A run that ends before the
// stop ends at a character that is in no word.
WordRun collect_word_from_input() {
    const std::size_t pos = reader.pos;
    const std::size_t stop = reader.stop;
    if (pos == 0 || pos > stop || reader.cells[pos - 1] != reader.current) return WordRun::NotTaken;
    const char16_t* cells = reader.cells.data();
    std::size_t end = pos;
    while (word_bytes[cells[end]]) ++end;
    bool whole = end < stop;
    end = std::min(end, stop);
    // A name that long is cut where the token's room ends.
    const std::size_t room = token_room();
    if (end - pos + 1 > room) {
        end = pos - 1 + room;
        whole = false;
    }
    token().append(cells + pos - 1, end - pos + 1);
    reader.column += static_cast<int>(end - pos);
    reader.pos = end;
    advance();
    return whole ? WordRun::Whole : WordRun::AtStop;
}

void collect_word() {
    WordRun run = collect_word_from_input();
    if (run == WordRun::Whole || (run == WordRun::AtStop && !is_name_byte(reader.current))) return;
    do {
        if (token_room() == 0) {
            rf.tok.resume = kResumeWord;
            return;
        }
        append_plain(reader.current);
        take_plain_run(word_bytes, true, token_room());
        advance();
    } while (is_name_byte(reader.current));
}

// A word that is the encoding prefix of a literal directly after it.
bool is_literal_prefix(const Cells& word) {
    std::u16string_view w = word.view();
    return w == u"L" || w == u"u" || w == u"U" || w == u"u8";
}

// A sign after an e or a p belongs to the number, as the compiler reads it:
// "1.5e-3" and "0x1p-3" are one token each, and so is "0x1e-3", which the
// compiler rejects; splitting it would turn it into another program.
bool ends_exponent(const Cells& number) {
    if (number.empty()) return false;
    char16_t last = number.back();
    return last == 'e' || last == 'E' || last == 'p' || last == 'P';
}

// The character after the current one, without reading it.
int peek_next_char() {
    if (reader.tab_blanks > 0) return ' ';
    if (reader.pos < reader.store_end) return byte_at(reader.pos);
    if (in_lookahead() || reader.input_ended) return kEnd;
    if (reader.pos >= reader.length) load_up_to(reader.pos + 1);
    if (reader.pos >= reader.length) return kEnd;
    return byte_at(reader.pos);
}

// A number is taken whole as the compiler's preprocessor sees it, so that
// neither 1.5e-3 nor 0x1.8p-3 nor 1'000'000 is ever taken apart.
int scan_number() {
    for (;;) {
        int c = reader.current;
        bool part = scan::is_alnum(c) || c == '.' ||
                    ((c == '+' || c == '-') && ends_exponent(token())) ||
                    (c == '\'' && scan::is_alnum(peek_next_char()));
        if (!part) return set_kind(TOK_NUMBER);
        // Cut before a letter or digit, which goes on the number whatever
        // came before it.
        if (token_room() == 0 && scan::is_alnum(c)) {
            rf.tok.resume = kResumeNumber;
            return set_kind(TOK_NUMBER);
        }
        append_plain(c);
        advance();
    }
}

bool escape_goes_on(int octal_digits, bool hex_escape) {
    int c = reader.current;
    if (hex_escape) return scan::is_xdigit(c);
    return octal_digits > 0 && octal_digits < 3 && c >= '0' && c <= '7';
}

// A cut of a string or a comment line must not fall inside a UTF-8
// character: the compiler converts each piece of a wide literal on its own
// and rejects a half character, and half a character on each of two comment
// lines reads as neither. A piece grows by at most the three bytes that can
// follow a character's first byte.
bool cut_splits_character(std::size_t limit) {
    int c = reader.current;
    return c >= 0x80 && c <= 0xBF && token().size() < limit + 3;
}

// A string literal, cut into pieces the compiler joins again when it grows
// too long for two output lines.
int scan_string() {
    const std::size_t limit = static_cast<std::size_t>(2 * settings.line_width - 10);
    rf.tok.over_lines = false;
    append_plain('"');
    advance_in_literal();
    int octal_digits = 0;
    bool hex_escape = false;
    for (;;) {
        if (octal_digits == 0 && !hex_escape && collect_run(string_neutral, limit, true) > 0) {
            bool at_end = reader.current == '"' || reader.current == kEnd;
            if (token().size() >= limit && !at_end && !cut_splits_character(limit)) {
                append_plain('"');
                push_back_char(reader.current);
                reader.current = '"';
                return set_kind(TOK_STRING);
            }
        }
        int c = reader.current;
        // A line end that no backslash escapes ends an unfinished literal, as
        // it does for the compiler: the lines after it stay code.
        if (c == kEnd || c == '\n') return set_kind(TOK_STRING);
        if (c == '"') {
            append_plain(c);
            advance();
            return set_kind(TOK_STRING);
        }
        if (octal_digits > 0 || hex_escape) {
            if (escape_goes_on(octal_digits, hex_escape)) {
                if (!hex_escape) octal_digits += 1;
            } else {
                octal_digits = 0;
                hex_escape = false;
            }
        }
        append(c);
        advance_in_literal();
        if (c == '\\' && reader.current != kEnd) {
            int e = reader.current;
            append(e);
            if (e == '\n') rf.tok.over_lines = true;
            advance_in_literal();
            octal_digits = (e >= '0' && e <= '7') ? 1 : 0;
            hex_escape = e == 'x';
        }
        bool inside_escape = (octal_digits > 0 || hex_escape) && escape_goes_on(octal_digits, hex_escape);
        bool at_end = reader.current == '"' || reader.current == kEnd;
        if (token().size() >= limit && !at_end && !inside_escape && !cut_splits_character(limit)) {
            append_plain('"');
            push_back_char(reader.current);
            reader.current = '"';
            return set_kind(TOK_STRING);
        }
    }
}

// The rest of a character constant from the current character.
int char_constant_body() {
    for (;;) {
        int c = reader.current;
        if (c == kEnd || c == '\n') return set_kind(TOK_CHAR);
        if (token_room() == 0) {
            rf.tok.resume = kResumeCharConstant;
            return set_kind(TOK_CHAR);
        }
        append(c);
        if (c == '\'') {
            advance();
            return set_kind(TOK_CHAR);
        }
        advance_in_literal();
        if (c == '\\' && reader.current != kEnd) {
            if (reader.current == '\n') rf.tok.over_lines = true;
            append(reader.current);
            advance_in_literal();
        }
    }
}

int scan_char_constant() {
    rf.tok.over_lines = false;
    append_plain('\'');
    advance_in_literal();
    return char_constant_body();
}

int scan_word() {
    collect_word();
    // A piece of a long name is no keyword, whatever its letters.
    if (rf.tok.resume == kResumeWord) {
        rf.tok.keyword_class = KW_NONE;
        return set_kind(TOK_WORD);
    }
    if ((reader.current == '"' || reader.current == '\'') && is_literal_prefix(token())) {
        return reader.current == '"' ? scan_string() : scan_char_constant();
    }
    return classify_word();
}

// ---- Comments ----

int last_stored_char() { return token().empty() ? -1 : token().back(); }

void add_noise(int c) {
    if (c == ' ' || c == '\n' || scan::is_letter(c)) return;
    rf.tok.noise_count += 1;
    if (c == last_stored_char()) rf.tok.noise_count += 1;
}

void collect_comment_char(int c) {
    add_noise(c);
    append(c);
}

// The noise a character adds after the one before it: a noise character
// counts once, twice when it repeats the one before.
int noise_after(unsigned c, unsigned before) {
    unsigned noisy = comment_bytes[c] & kCommentNoise;
    return static_cast<int>(noisy + (noisy & static_cast<unsigned>(c == before)));
}

// Collects the current character of a comment and the ones after it in one
// step, as long as the reader would hand each next one on unchanged and none
// of them can end the comment. in_block: "*" and "/" are left to the caller,
// which watches for the closing mark. Collection stops where the line holds
// `room` characters. Returns whether anything was collected.
bool collect_comment_run(std::size_t room, bool in_block) {
    Cells& t = token();
    if (reader.tab_blanks > 0 || t.size() >= room || reader.pos >= reader.stop) return false;
    const int first = reader.current;
    if (in_block && (first == '*' || first == '/')) return false;
    const char16_t* cells = reader.cells.data();
    const std::size_t pos = reader.pos;
    const std::size_t most = room - t.size();
    const std::size_t limit = reader.stop - pos > most ? pos + most : reader.stop;
    // The run ends before a control character, which the reader may change,
    // and after a '*' or '/' of a block comment, which becomes the current one.
    // The noise is counted in the same pass, for each byte after the current
    // one against the byte before it.
    const unsigned ends = in_block ? kEndsBlockCommentRun : kEndsLineCommentRun;
    std::size_t j = pos;
    int noise = 0;
    // Four bytes a step while none ends the run; a repeat, which counts
    // again, is looked for apart.
    while (j + 4 <= limit) {
        unsigned sum = comment_bytes[cells[j]] + comment_bytes[cells[j + 1]] + comment_bytes[cells[j + 2]] +
                       comment_bytes[cells[j + 3]];
        if (sum & ends) break;
        noise += static_cast<int>(sum & kNoiseField);
        j += 4;
    }
    unsigned before = static_cast<unsigned>(first);
    for (std::size_t i = pos; i < j; ++i) {
        unsigned c = cells[i];
        if (c == before) noise += static_cast<int>(comment_bytes[c] & kCommentNoise);
        before = c;
    }
    while (j < limit) {
        unsigned c = cells[j];
        unsigned bits = comment_bytes[c];
        if (bits & ends) break;
        // A repeat is rare but for runs such as "-----", where it is foreseen.
        unsigned noisy = bits & kCommentNoise;
        if (c == before) noisy *= 2;
        noise += static_cast<int>(noisy);
        before = c;
        ++j;
    }
    if (j < limit && cells[j] >= 30) {
        ++j;
    } else if (j > pos) {
        // The last byte taken becomes the current one, not part of the text.
        noise -= noise_after(cells[j - 1], j - 1 > pos ? cells[j - 2] : static_cast<unsigned>(first));
    }
    const std::size_t k = j - pos;
    if (k == 0) return false;
    const int last = t.empty() ? -1 : t.back();
    noise += comment_bytes[static_cast<std::size_t>(first)] & kCommentNoise ? (first == last ? 2 : 1) : 0;
    char16_t* out = t.extend(k);
    out[0] = first == ' ' ? kHardSpace : static_cast<char16_t>(first);
    for (std::size_t i = 1; i < k; ++i) {
        char16_t x = cells[pos + i - 1];
        out[i] = x == u' ' ? kHardSpace : x;
    }
    rf.tok.noise_count += noise;
    reader.current = cells[pos + k - 1];
    reader.pos += k;
    reader.column += static_cast<int>(k);
    return true;
}

// Hands a collected comment or directive line to its writer; in look-ahead
// the line is only dropped, to be read again.
void hand_line(void (*writer)()) {
    if (!in_lookahead()) writer();
    token().clear();
}

void hand_comment_line() { hand_line(write_comment_line); }

// Comments and directives are scanned out of line, so that the scan of an
// ordinary token needs few registers.

// Current character: the '*' after the '/'.
// The comment's opening mark was read just now: its first character stood
// two columns back. The lines after a line end are placed from that column.
void start_comment() {
    rf.tok.noise_count = 0;
    rf.tok.comment_column = std::max(0, reader.column - 2);
    rf.tok.comment_line = CommentLine::First;
}

// A line handed on at a line end of the input: the next one is a further
// line of the comment.
void hand_comment_line_at_end() {
    hand_comment_line();
    rf.tok.comment_line = CommentLine::Further;
}

// The empty further lines of a block comment are handed on when a line
// with text or the closing mark follows them: a comment that the input
// ends in keeps none at its end, so that the line ends after it, read
// again, do not become lines of it.
int held_empty_lines = 0;

void hand_held_empty_lines() {
    for (; held_empty_lines > 0; --held_empty_lines) hand_comment_line_at_end();
}

void hand_block_comment_line_at_end() {
    if (rf.tok.comment_line == CommentLine::Further && token().empty() && !in_lookahead()) {
        ++held_empty_lines;
        return;
    }
    hand_held_empty_lines();
    hand_comment_line_at_end();
}

// A line cut for its length: what follows stands on the same input line.
void hand_cut_comment_line() {
    append_plain('\n');
    hand_comment_line();
    rf.tok.comment_line = CommentLine::Cut;
}

// A cut is made only where more of the line follows: a line that ends at
// the limit is written whole, or the next pass would find an empty line
// after it.
bool line_goes_on() { return reader.current != '\n' && reader.current != kEnd; }

[[gnu::noinline]] void scan_block_comment() {
    const std::size_t limit = static_cast<std::size_t>(2 * settings.line_width - 10);
    start_comment();
    collect_comment_char('/');
    collect_comment_char('*');
    advance();
    int before = 0;   // the character before the current one inside the comment
    held_empty_lines = 0;
    for (;;) {
        int c = reader.current;
        if (c == kEnd) {
            held_empty_lines = 0;
            if (!token().empty() || rf.tok.comment_line != CommentLine::Further) hand_comment_line();
            return;
        }
        if (c == '\n') {
            hand_block_comment_line_at_end();
            advance();
            before = 0;
            continue;
        }
        hand_held_empty_lines();
        if (collect_comment_run(limit, true)) {
            // The run held no "*": only the length can end the line here.
            before = token().back();
            if (token().size() >= limit && line_goes_on() && !cut_splits_character(limit)) {
                hand_cut_comment_line();
                before = 0;
            }
            continue;
        }
        collect_comment_char(c);
        advance();
        if (before == '*' && c == '/') {
            hand_comment_line();
            return;
        }
        before = c;
        bool closing_next = c == '*' && reader.current == '/';
        if (token().size() >= limit && line_goes_on() && !closing_next && !cut_splits_character(limit)) {
            hand_cut_comment_line();
            before = 0;
        }
    }
}

// The line end of a line comment or a directive is read with it: it counts
// as the first line end passed, so that a blank line after such a line is a
// blank line of the input like any other.
void line_end_taken() {
    if (!in_lookahead()) rf.tok.newline_count = 1;
}

// A backslash with nothing but blanks after it joins the next line, as the
// compiler reads it.
bool ends_in_splice(const Cells& t) {
    std::size_t n = t.size();
    while (n > 0 && (t[n - 1] == kHardSpace || t[n - 1] == ' ' || t[n - 1] == '\t')) --n;
    return n > 0 && t[n - 1] == '\\';
}

// Current character: the second '/'. A line ending in a backslash goes on
// into the next line, as the compiler reads it.
[[gnu::noinline]] void scan_line_comment() {
    start_comment();
    collect_comment_char('/');
    collect_comment_char('/');
    advance();
    for (;;) {
        int c = reader.current;
        if (c == kEnd) {
            hand_comment_line();
            return;
        }
        if (c == '\n') {
            bool spliced = ends_in_splice(token());
            hand_comment_line_at_end();
            advance();
            if (!spliced) {
                line_end_taken();
                return;
            }
            continue;
        }
        if (!collect_comment_run(kTokenLimit, false)) {
            collect_comment_char(c);
            advance();
        }
        if (token_room() == 0 && !cut_splits_character(kTokenLimit)) {
            append_plain('\\');
            hand_comment_line();
        }
    }
}

// ---- Directive lines ----

void hand_preprocessor_line() { hand_line(write_preprocessor_line); }

// White space short of the line end; inside quotes a blank is held as a
// hard space.
bool is_line_blank(int c) { return c == kHardSpace || (c != '\n' && scan::is_space(c)); }

// The line so far ends in a backslash and nothing but white space after it;
// inside quotes too, since the compiler joins the lines before it reads
// the literal.
bool ends_in_backslash() {
    const Cells& t = token();
    std::size_t n = t.size();
    while (n > 0 && is_line_blank(t[n - 1])) --n;
    if (n == 0 || t[n - 1] != '\\') return false;
    token().truncate(n);
    return true;
}

struct DirectiveScan {
    int quote = 0;              // the open quote, or 0
    bool in_comment = false;    // inside a block comment
    int before = 0;
};

void directive_char(DirectiveScan& s, int c) {
    if (s.in_comment) {
        append_plain(c);
        if (s.before == '*' && c == '/') {
            s.in_comment = false;
            c = 0;
        }
    } else if (s.quote != 0) {
        append(c);
        if (s.before == '\\') {
            c = 0;
        } else if (c == s.quote) {
            s.quote = 0;
        }
    } else {
        append_plain(c);
        if (c == '"' || c == '\'') {
            s.quote = c;
        } else if (s.before == '/' && c == '*') {
            s.in_comment = true;
            c = 0;
        } else if (s.before == '/' && c == '/') {
            s.quote = -1;   // a line comment: nothing more opens or closes
            c = 0;
        }
    }
    s.before = c;
}

// The characters that change nothing in the directive's scan, in one step.
bool collect_directive_run(DirectiveScan& s) {
    std::size_t k = 0;
    if (s.in_comment) {
        k = collect_run(directive_comment_neutral, kTokenLimit, false);
    } else if (s.quote == 0) {
        k = collect_run(directive_neutral, kTokenLimit, false);
    } else if (s.before != '\\') {
        // Inside quotes or a line comment the character after a backslash
        // is escaped: a run starts only after it.
        const RunSet& neutral = s.quote == '"'    ? string_neutral
                                 : s.quote == '\'' ? char_neutral
                                                   : directive_line_comment_neutral;
        k = collect_run(neutral, kTokenLimit, true);
    }
    if (k == 0) return false;
    s.before = token().back() == kHardSpace ? ' ' : token().back();
    return true;
}

// A directive, line by line. A block comment that goes on over the line end
// takes the next lines with it, so none of its text is read as code.
[[gnu::noinline]] int scan_directive() {
    DirectiveScan s;
    append_plain('#');
    advance();
    rf.tok.directive_goes_on = false;
    for (;;) {
        int c = reader.current;
        if (c == kEnd) {
            hand_preprocessor_line();
            rf.tok.directive_goes_on = false;
            return set_kind(TOK_END);
        }
        if (c == '\n') {
            bool goes_on = s.in_comment || ends_in_backslash();
            hand_preprocessor_line();
            // A literal that goes on over the line end takes the next line's
            // first character as its own: a tab there stays a tab.
            reader.current = read_char(goes_on && s.quote > 0);
            rf.tok.directive_goes_on = goes_on;
            if (!goes_on) {
                line_end_taken();
                return 0;
            }
            s.before = 0;
            continue;
        }
        if (!collect_directive_run(s)) {
            directive_char(s, c);
            bool literal = s.quote > 0;
            reader.current = read_char(literal);
        }
        if (token_room() == 0 && !cut_splits_character(kTokenLimit)) {
            // The scan goes on where it stood: the joined lines are one
            // line to the compiler.
            append_plain('\\');
            hand_preprocessor_line();
            rf.tok.directive_goes_on = true;
        }
    }
}

// ---- Operators ----

bool prev_is_operand() {
    switch (rf.tok.prev_kind) {
        case TOK_WORD:
        case TOK_NUMBER:
        case TOK_CHAR:
        case TOK_STRING:
            return true;
        case TOK_CLOSE:
            return !rf.layout.after_condition;
        default:
            return false;
    }
}

int scan_doubling_operator(int c) {
    append_plain(c);
    advance();
    int n = reader.current;
    // "**=" is "*" and "*=" to the compiler, never "**" and "=".
    bool star_then_assignment = c == '*' && n == '*' && peek_next_char() == '=';
    if (!star_then_assignment && (n == '=' || n == c || (c == '-' && n == '>'))) {
        append_plain(n);
        advance();
        return set_kind((n == '=' || n == '|' || n == '&') ? TOK_BINARY : TOK_TIGHT);
    }
    if (prev_is_operand()) return set_kind(TOK_BINARY);
    return set_kind((c == '*' || c == '&' || c == '-') ? TOK_TIGHT : TOK_BINARY);
}

int scan_dots() {
    append_plain('.');
    advance();
    // ".5e-3" is a number that begins with its point.
    if (scan::is_digit(reader.current)) return scan_number();
    // In "..5" the second point begins the number ".5".
    if (reader.current != '.' || scan::is_digit(peek_next_char())) return set_kind(TOK_TIGHT);
    append_plain('.');
    advance();
    if (reader.current != '.') return set_kind(TOK_TIGHT);
    append_plain('.');
    advance();
    return set_kind(TOK_BINARY);
}

int scan_relational(int c) {
    append_plain(c);
    advance();
    while (reader.current == '<' || reader.current == '>' || reader.current == '=') {
        append_plain(reader.current);
        advance();
    }
    return set_kind(c == '!' && token().size() == 1 ? TOK_TIGHT : TOK_BINARY);
}

int single(int c, int kind) {
    append_plain(c);
    advance();
    return set_kind(kind);
}

void closing_brace_indent() {
    if (rf.layout.in_initializer_list) return;
    int step = rf.style.indent_size;
    if (rf.tok.statement_indent >= step) rf.tok.statement_indent -= step;
}

int& blank_line_counter(bool before) { return before ? rf.out.blank_before : rf.out.blank_after; }

// The blank lines of the input are copied, at most three: a blank line that
// a layout rule asked for here already is one of them, not one more, so that
// the laid-out text, read again, gets the same blank lines.
void count_newline() {
    TokenState& t = rf.tok;
    t.newline_count += 1;
    if (is_single(t.prev_ends, ';')) t.statement_indent = rf.layout.block_indent;
    if (in_lookahead() || t.newline_count < 2 || !rf.style.copy_blank_lines) return;
    if (t.input_blank_lines == 0) {
        t.blank_lines_before = rf.layout.line_state >= kLineComment;
        t.blank_line_base = blank_line_counter(t.blank_lines_before);
    }
    if (t.input_blank_lines < 3) t.input_blank_lines += 1;
    int& counter = blank_line_counter(t.blank_lines_before);
    counter = std::max(t.blank_line_base, t.input_blank_lines);
    if (!t.blank_lines_before) {
        // Copied to after the open line: noted, so that at the end of the
        // input they go again.
        rf.out.copied_after = counter;
        rf.out.copied_after_base = t.blank_line_base;
    }
    t.newline_count = 1;
}

// The blank lines at the end of the input are not copied: the text ends
// with line ends of its own.
void drop_final_blank_lines() {
    TokenState& t = rf.tok;
    if (t.input_blank_lines > 0) {
        blank_line_counter(t.blank_lines_before) = t.blank_line_base;
        t.input_blank_lines = 0;
    }
    // So do those copied from inside the last line: read again, they would
    // stand at the end.
    OutputLine& o = rf.out;
    if (o.copied_after > 0 && o.blank_after == o.copied_after) o.blank_after = o.copied_after_base;
    o.copied_after = 0;
    if (o.carried_copied_base >= 0) o.carried_blank = o.carried_copied_base;
    o.carried_copied_base = -1;
}

// Slash: a comment, "/=" or "/". 0 when a comment was read.
int scan_slash() {
    advance();
    if (reader.current == '*') {
        scan_block_comment();
        return 0;
    }
    if (reader.current == '/') {
        scan_line_comment();
        return 0;
    }
    append_plain('/');
    if (reader.current == '=') {
        append_plain('=');
        advance();
    }
    return set_kind(TOK_BINARY);
}

// A run of blanks is passed over at once; the blanks still owed for a tab
// are blanks of the run.
void skip_blanks() {
    reader.column += reader.tab_blanks;
    reader.tab_blanks = 0;
    take_plain_run(blank_bytes, false);
    advance();
}

// One step of the scan: a token kind, or 0 to go on scanning.
int scan_step() {
    int c = reader.current;
    // Blanks and line ends stand between most tokens. They are told by plain
    // tests before the dispatch on the table, whose jump the processor
    // would often guess wrong after a token.
    while (c == ' ' || c == '\n') {
        if (c == ' ') {
            skip_blanks();
        } else {
            count_newline();
            advance();
        }
        c = reader.current;
    }
    if (c == kEnd) return set_kind(TOK_END);
    switch (start_classes[static_cast<std::size_t>(c)]) {
        case Start::Blank:
            skip_blanks();
            return 0;
        case Start::Digit:
            return scan_number();
        case Start::Word:
            return scan_word();
        case Start::Backslash:
            if (peek_next_char() != '\n') return scan_relational(c);
            // A line joined to the next one: layout makes its own line ends.
            advance();
            advance();
            return 0;
        case Start::Newline:
            count_newline();
            advance();
            return 0;
        case Start::Quote:
            return scan_string();
        case Start::Apostrophe:
            return scan_char_constant();
        case Start::Hash:
            return scan_directive();
        case Start::Slash:
            return scan_slash();
        case Start::Open:
            return single(c, TOK_OPEN);
        case Start::Close:
            return single(c, TOK_CLOSE);
        case Start::Tight:
            return single(c, TOK_TIGHT);
        case Start::Dot:
            return scan_dots();
        case Start::Colon:
            append_plain(c);
            advance();
            if (reader.current == ':') {
                append_plain(':');
                advance();
            }
            return set_kind(TOK_BINARY);
        case Start::Punct:
            return single(c, TOK_PUNCT);
        case Start::CloseBrace:
            closing_brace_indent();
            return single(c, TOK_PUNCT);
        case Start::Doubling:
            return scan_doubling_operator(c);
        case Start::Relational:
            break;
    }
    return scan_relational(c);
}

// A failed check of the token order is reported out of line: it never
// happens in a sound run, and its message would weigh on every token.
[[gnu::noinline]] void report_failed_check(std::string_view message) { output::report_error(false, message); }

void start_scan(int indent) {
    if (rf.layout.line_state != kLineStart) rf.layout.line_state = kLineCode;
    // The end of the input is read again and again; there is nothing to write.
    if (!rf.tok.written && rf.tok.kind != TOK_END) report_failed_check("assertion 1 failed.");
    rf.tok.written = false;
    rf.tok.newline_count = 0;
    rf.tok.input_blank_lines = 0;
    rf.tok.noise_count = 0;
    rf.tok.statement_indent = indent;
    // After a ";" the statement indentation is the block's, as a line end
    // there makes it, whether one comes or not: laid out, the text has its
    // line end there, and read again it must be placed the same.
    if (is_single(rf.tok.prev_ends, ';')) rf.tok.statement_indent = rf.layout.block_indent;
}

}  // namespace

// Bytes of 0x80 and above only stand outside literals and comments in the
// names of a source written in UTF-8: they stay inside their word. GCC takes
// '$' into names, also as their first character: VMS names (lib$signal) and
// the MIPS register names of kernel macros ($22). Taken apart, such a name
// would become an operator and a name or a number.
bool is_name_byte(int c) { return scan::is_alnum(c) || c >= 0x80 || c == '$'; }

void reset_lexer() { reader = Reader{}; }

void start_reader() {
    reader.current = kEnd;
    reader.column = 0;
    reader.tab_blanks = 0;
    reader.cells.clear();
    reader.length = 0;
    reader.loaded = false;
    reader.file_ended = false;
    reader.pos = 0;
    reader.store_end = 0;
    reader.newlines_seen = 0;
    reader.depth = 0;
    reader.input_ended = false;
    reader.crlf_line_ends = false;
    reader.raw.clear();
    update_stop();
    load_operator_words();
    make_byte_sets();
}

int reformat_read_char() { return read_char(false); }

int current_char() { return reader.current; }

void read_first_char() { advance(); }

void keep_input_bytes(bool keep) { reader.keep_raw = keep; }

const std::string& input_bytes() { return reader.raw; }

void skip_input_chars(int n) {
    for (int i = 0; i < n; ++i) advance();
}

bool input_lines_end_in_crlf() {
    if (!reader.loaded) load_input();
    return reader.crlf_line_ends;
}

void begin_lookahead(int count) {
    if (!reader.loaded) load_input();
    reader.store_end = std::max(reader.store_end, reader.pos);
    if (!reader.input_ended) {
        load_up_to(reader.pos + static_cast<std::size_t>(count));
        std::size_t wanted = std::min(reader.length, reader.pos + static_cast<std::size_t>(count));
        reader.store_end = std::max(reader.store_end, wanted);
    }
    if (static_cast<std::size_t>(reader.depth) == reader.saved.size()) reader.saved.emplace_back();
    SavedState& s = reader.saved[static_cast<std::size_t>(reader.depth)];
    reader.depth += 1;
    const TokenState& t = rf.tok;
    s.kind = t.kind;
    s.keyword_class = t.keyword_class;
    s.over_lines = t.over_lines;
    s.resume = t.resume;
    s.continues = t.continues;
    s.text = t.text;
    s.current = reader.current;
    s.column = reader.column;
    s.tab_blanks = reader.tab_blanks;
    s.statement_indent = t.statement_indent;
    s.newline_count = t.newline_count;
    s.noise_count = t.noise_count;
    s.pos = reader.pos;
    update_stop();
}

void end_lookahead() {
    if (!in_lookahead()) return;
    reader.depth -= 1;
    SavedState& s = reader.saved[static_cast<std::size_t>(reader.depth)];
    TokenState& t = rf.tok;
    t.kind = s.kind;
    t.keyword_class = s.keyword_class;
    t.over_lines = s.over_lines;
    t.resume = s.resume;
    t.continues = s.continues;
    t.text.swap(s.text);
    t.statement_indent = s.statement_indent;
    t.newline_count = s.newline_count;
    t.noise_count = s.noise_count;
    reader.current = s.current;
    reader.column = s.column;
    reader.tab_blanks = s.tab_blanks;
    reader.pos = s.pos;
    update_stop();
}

void peek_two_tokens() {
    begin_lookahead(750);
    for (PeekedToken& p : rf.tok.peeked) {
        read_token(rf.tok.statement_indent);
        p.kind = rf.tok.kind;
        p.text = rf.tok.text;
        p.keyword_class = rf.tok.keyword_class;
    }
    end_lookahead();
}

// The rest of a token that was cut at the length limit, put right after it.
[[gnu::noinline]] int resume_cut_token() {
    const int what = rf.tok.resume;
    rf.tok.resume = kResumeNone;
    rf.tok.continues = true;
    switch (what) {
        case kResumeWord:
            collect_word();
            rf.tok.keyword_class = KW_NONE;
            return set_kind(TOK_WORD);
        case kResumeNumber:
            return scan_number();
        default:
            rf.tok.over_lines = false;
            return char_constant_body();
    }
}

int read_token(int indent) {
    if (!in_lookahead()) start_scan(indent);
    token().clear();
    if (reader.input_ended && reader.current == kEnd) return set_kind(TOK_END);
    if (rf.tok.resume != kResumeNone) return resume_cut_token();
    for (;;) {
        int kind = scan_step();
        if (kind == TOK_END && !in_lookahead()) drop_final_blank_lines();
        if (kind != 0) return kind;
    }
}

int classify_word() {
    const Cells& word = token();
    int keyword_class = keyword_class_of(word);
    rf.tok.keyword_class = keyword_class;
    if (keyword_class != KW_NONE) return set_kind(TOK_KEYWORD);
    if (!reader.operator_words || !reader.operator_slots[static_cast<std::size_t>(slot_of(word))]) {
        return set_kind(TOK_WORD);
    }
    return set_kind(is_operator_word(to_bytes(word)) ? TOK_BINARY : TOK_WORD);
}

int stored_char_count() {
    return reader.store_end > reader.pos ? static_cast<int>(reader.store_end - reader.pos) : 0;
}

bool more_input_beyond_store() {
    if (reader.input_ended) return false;
    const std::size_t end = std::max(reader.store_end, reader.pos);
    load_up_to(end + 1);
    return end < reader.length;
}

void use_input_text(std::string_view bytes) { test_input = std::string(bytes); }

void use_input_file() { test_input.reset(); }

}  // namespace tarvelon::reformat
