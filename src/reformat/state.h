// src/reformat/state.h: what the reformatter's parts share: the layout style,
// the token state, the output line, the line and comment state and the
// layout flags, and the procedures they call in one another.
//
// Text inside the reformatter is held as 16-bit cells, so that the hard space
// (a blank from inside a string, character constant or comment, which must
// never be a break point nor become a tab) can be told from every source byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvelon::reformat {

using Text = std::u16string;
constexpr char16_t kHardSpace = 0x100 + 29;

// Byte text to cells and back (hard spaces become blanks).
Text to_text(std::string_view bytes);

// A byte that a name is made of, for the lexer and for the test that keeps
// two names apart on output.
bool is_name_byte(int c);
std::string to_bytes(std::u16string_view text);

enum TokenKind {
    TOK_END = -1,
    TOK_WORD = 1,
    TOK_NUMBER = 2,
    TOK_CHAR = 3,
    TOK_STRING = 4,
    TOK_BINARY = 5,
    TOK_TIGHT = 6,
    TOK_OPEN = 7,
    TOK_CLOSE = 8,
    TOK_PUNCT = 9,
    TOK_KEYWORD = 10,
};

enum KeywordClass {
    KW_NONE = 0,
    KW_WHILE = 1,
    KW_FOR = 2,
    KW_IF = 3,
    KW_DO = 4,
    KW_SWITCH = 5,
    KW_RETURN = 6,
    KW_CASE = 7,
    KW_ELSE = 8,
    KW_GOTO = 9,
    KW_NEW = 10,
    KW_TYPEDEF = 11,
    KW_ENUM = 12,
    KW_STRUCT = 13,
    KW_CLASS = 14,
    KW_PUBLIC = 15,
    KW_OPERATOR = 16,
    KW_TYPE = 17,
};

struct FormatStyle {
    int indent_size = 4;
    int call_paren_space = 0;
    int else_body_own_line = 0;
    int no_blank_line_insertion = 0;
    int brace_style = 0;           // 0 underneath, 1 at the line end, 2 "} else {"
    int decl_layout = 'A';         // the layout letter, upper-cased
    int copy_blank_lines = 0;
    int strip_comment_blanks = 0;
    int case_label_mode = 2;       // 0-3
};

// Most runs of cells put into the line are a short token: they are copied
// by two copies of a fixed size that may overlap (which the compiler makes
// a load and a store each), chosen by tests of the length, whose outcome the
// processor guesses better than a jump through a table; only long ones by
// the general copy, whose call costs more than a short copy itself.
inline void copy_cells(char16_t* to, const char16_t* from, std::size_t n) {
    if (n <= 1) {
        if (n == 1) to[0] = from[0];
    } else if (n <= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 2, from + n - 2, 4);
    } else if (n <= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 4, from + n - 4, 8);
    } else if (n <= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 8, from + n - 8, 16);
    } else {
        std::memcpy(to, from, n * sizeof(char16_t));
    }
}

// Cells in room that only grows: the output line and the text of a token
// or of a comment or directive line being collected. Putting a cell is a
// test of the room and a store, with none of a string's upkeep of its end
// or of a short text held in place; a copy takes only the cells in use.
struct Cells {
    using iterator = const char16_t*;
    using const_iterator = const char16_t*;

    std::vector<char16_t> room;
    std::size_t room_size = 0;      // room.size(), kept at hand
    std::size_t length = 0;

    Cells() = default;
    Cells(const Cells& other) { append(other.data(), other.length); }
    Cells(Cells&& other) noexcept { swap(other); }
    Cells& operator=(const Cells& other) {
        if (this != &other) {
            length = 0;
            append(other.data(), other.length);
        }
        return *this;
    }
    Cells& operator=(Cells&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(Cells& other) noexcept {
        room.swap(other.room);
        std::swap(room_size, other.room_size);
        std::swap(length, other.length);
    }

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    const char16_t* data() const { return room.data(); }
    char16_t* data() { return room.data(); }
    const char16_t* begin() const { return room.data(); }
    const char16_t* end() const { return room.data() + length; }
    char16_t operator[](std::size_t i) const { return room[i]; }
    char16_t& operator[](std::size_t i) { return room[i]; }
    char16_t front() const { return room[0]; }
    char16_t back() const { return room[length - 1]; }
    std::u16string_view view() const { return std::u16string_view(room.data(), length); }
    operator std::u16string_view() const { return view(); }

    void clear() { length = 0; }
    // Room for n more cells at the end, which the caller fills.
    char16_t* extend(std::size_t n) {
        if (length + n > room_size) grow(length + n);
        char16_t* at = room.data() + length;
        length += n;
        return at;
    }
    void push_back(char16_t c) {
        if (length == room_size) grow(length + 1);
        room[length++] = c;
    }
    void pop_back() { --length; }
    // Keeps the first n cells (n at most the size).
    void truncate(std::size_t n) { length = n; }
    void erase_front(std::size_t n) {
        if (n == 0) return;
        std::memmove(room.data(), room.data() + n, (length - n) * sizeof(char16_t));
        length -= n;
    }
    // Out of line, so that the common case stays a few instructions.
    [[gnu::noinline]] void grow(std::size_t needed) {
        room.resize(std::max(2 * room_size, needed + 256));
        room_size = room.size();
    }
    void append(const char16_t* cells, std::size_t n) { copy_cells(extend(n), cells, n); }
    void append(std::size_t n, char16_t c) {
        char16_t* at = extend(n);
        for (std::size_t i = 0; i < n; ++i) at[i] = c;
    }

    friend bool operator==(const Cells& a, std::u16string_view b) { return a.view() == b; }
};

using LineBuffer = Cells;

struct PeekedToken {
    int kind = TOK_END;
    Cells text;
    int keyword_class = KW_NONE;
};

// What the readers of the last token written out look at: its first two
// characters, its last one and its length (0 for a character past the end).
// Keeping these costs a few stores, where a copy of the text would cost a
// copy on every token.
struct TokenEnds {
    char16_t first = 0;
    char16_t second = 0;
    char16_t last = 0;
    std::size_t size = 0;
};

inline TokenEnds ends_of(const Cells& text) {
    TokenEnds e;
    e.size = text.size();
    if (e.size == 0) return e;
    e.first = text[0];
    e.second = e.size > 1 ? text[1] : 0;
    e.last = text[e.size - 1];
    return e;
}

// Whether the token was the one character c.
inline bool is_single(const TokenEnds& e, char16_t c) { return e.size == 1 && e.first == c; }

// Which line of a comment the comment writer is handed: its first line, a
// line after a line end of the input, or the rest of a line cut for its
// length.
enum class CommentLine { First, Further, Cut };

// The lexer's output, read by every other part.
struct TokenState {
    Cells text;                     // the current token
    int kind = TOK_PUNCT;
    int keyword_class = KW_NONE;    // of the last word read (0 for a plain word)
    TokenEnds prev_ends;            // of the last token written out
    int prev_kind = TOK_PUNCT;
    int prev_keyword_class = KW_NONE;
    bool written = true;            // the current token has been written
    bool over_lines = false;        // the current token is a literal continued over a line end
    int newline_count = 0;          // newlines passed during the current scan
    // The blank lines of the input counted since the last line written, and
    // the blank-line counter they go to with its value before them.
    int input_blank_lines = 0;
    bool blank_lines_before = false;
    int blank_line_base = 0;
    int noise_count = 0;            // of the current comment line
    int statement_indent = 0;       // handed to the current read_token
    bool directive_goes_on = false; // the directive line handed on continues the one before
    int resume = 0;                 // a token cut at the length limit goes on in the next one
    bool continues = false;         // the token read is the rest of a cut one: put right after it
    int comment_column = 0;         // input column of the current comment's opening mark
    CommentLine comment_line = CommentLine::First;
    PeekedToken peeked[2];
};

// What a cut token goes on as.
constexpr int kResumeNone = 0;
constexpr int kResumeWord = 1;
constexpr int kResumeNumber = 2;
constexpr int kResumeCharConstant = 3;

// The output line being built.
struct OutputLine {
    LineBuffer buffer;              // the text of the line (its size is the output column)
    std::size_t break_limit = std::u16string::npos;   // npos: the end of the buffer
    int wrap_mode = 0;
    int continuation_column = 0;
    int blank_before = 0;
    int blank_after = 0;
    int carried_blank = 0;
    bool prev_line_plain = true;
    bool carried_over = false;      // the line holds the rest of a forced break
    bool preprocessor = false;      // a directive line: its pieces end in a backslash
    bool no_forced_break = false;   // a forced break found no blank on this line
    bool crlf = false;              // line ends are written as CR LF
    bool first_line_empty = false;  // no token stays on the text's empty first line
    // The blank lines after the open line that were copied from the input
    // (0: none), and what was asked for before them.
    int copied_after = 0;
    int copied_after_base = 0;
    int carried_copied_base = -1;   // the same for the carried blank lines (-1: not copied)
    std::size_t forced_break_length = 0;   // twice the line width: a forced break is due
};

// Line state values.
constexpr int kLineCode = 0;
constexpr int kLineStart = 1;
constexpr int kLineComment = 2;
constexpr int kLineDecorative = 3;
constexpr int kLineInclude = 4;
constexpr int kLineDefine = 5;
constexpr int kLineDirective = 6;

struct LayoutState {
    int line_state = kLineStart;
    int last_comment_length = 0;
    bool last_comment_trailed = false;
    int comment_column = 0;         // output column of the current comment's first line
    bool comment_after_code = false;   // that line was written after code
    int block_indent = 0;
    bool after_condition = false;
    bool in_case_labels = false;
    bool declaration_context = false;
    bool in_initializer_list = false;
    bool initializer_element_mode = false;
    bool in_parameter_declarations = false;
    // File-level groups of declarations.
    bool typedef_pending = true;
    bool ordinary_pending = true;
    bool group_just_started = true;
    bool function_needs_separation = true;
    bool last_was_prototype = false;
};

struct ReformatState {
    FormatStyle style;
    TokenState tok;
    OutputLine out;
    LayoutState layout;
    // Columns are those of the characters the source's bytes make
    // (output::source_in_characters), not a column a cell.
    bool measured = false;
    // Measured text: the file's text read so far holds no byte of 0x80 or
    // above. The line's cells are then all of one column a cell, as they
    // are the text's own or the blanks and punctuation put among them.
    // False before any is read: whatever the cells hold is measured.
    bool plain_input = false;
    bool high_input_seen = false;
};

extern ReformatState rf;

// The columns of cells in measured text; a hard space takes one.
int measured_columns(std::u16string_view cells);
// The columns of a text: in measured text those of its characters.
inline int columns_of(std::u16string_view cells) {
    return rf.measured ? measured_columns(cells) : static_cast<int>(cells.size());
}

// The output column: the columns of the line buffer.
inline int output_column() {
    if (rf.measured) [[unlikely]] return measured_columns(rf.out.buffer.view());
    return static_cast<int>(rf.out.buffer.size());
}

// The classes of every byte, as far as the reformatter's tables of bytes
// hang on them. The classes change when the first file of a run starts and
// then stay: each table is made again only when they differ from the ones
// it was made from, not for every file.
using ClassSnapshot = std::array<unsigned char, 256>;
ClassSnapshot class_snapshot();

// ---- Driver ----
void reset_driver();                // the backups made in the run are forgotten

// ---- Format style ----
// Decodes the format text, clamps the line width, changes the character
// classes, loads the operator words and puts every part in its start state.
void decode_format_style(const std::string& format_text);

// ---- Reader and lexer ----
constexpr int kEnd = -1;            // end of input from reformat_read_char
void start_reader();                // the reader's per-file start (called by decode_format_style)
void reset_lexer();                 // back to the start of the run
int reformat_read_char();
int current_char();                 // the lexer's one character of look-ahead
void read_first_char();             // loads it at the start of the pass
// Passes over n characters as reading them would (the banner kept as it stands).
void skip_input_chars(int n);
// Whether most line ends of the input were CR LF (known once it is loaded).
bool input_lines_end_in_crlf();
// Whether the input's bytes are kept as the file holds them, for a
// comparison with the result (set before the input is loaded); the bytes.
void keep_input_bytes(bool keep);
const std::string& input_bytes();
void begin_lookahead(int count);
void end_lookahead();
void peek_two_tokens();
int read_token(int indent);
int classify_word();
// Characters still in the push-back store (the case-label survey's limit).
int stored_char_count();
// True while the file holds characters beyond the push-back store.
bool more_input_beyond_store();

// ---- Output line ----
void start_output_line();           // per-file start
void put_char(int c);
// Text straight to the output (the banner), as emit_out puts each byte.
void emit_text_out(std::string_view text);
void put_string(const Text& s);
void put_blanks(int count);         // as many put_char(' '); none for a count below 1
// put_string for a text known to hold no newline (a comment or directive line).
void put_line_piece(std::u16string_view s);
void put_token(int blanks, bool new_line);
void flush_line();
void emit_out(int c);
void forced_break();
// Whether the flush would break the line, with `blanks` blanks and a text
// of `length` characters that holds no break blank after it, at those
// blanks, so that the text would begin the next line by itself.
bool text_would_stand_alone(int blanks, int length);
// Empties a closed line that holds nothing but the blanks put after a
// comment line, before a line of its own starts there.
void drop_held_indent();

// ---- Comments, preprocessor lines, blank lines ----
// What a layout rule asks for after the open line: it takes the place of
// blank lines copied there from the input.
inline void ask_blank_lines_after(int n) {
    rf.out.blank_after = n;
    rf.out.copied_after = 0;
}
void write_preprocessor_line();
void write_comment_line();
void request_blank_line();

// A column rounded down to a multiple of the indentation step; a step of 0
// leaves the column as it is (nothing divides by it).
inline int round_down_to_step(int column) {
    int step = rf.style.indent_size;
    return step > 0 ? column / step * step : column;
}

// ---- Seams for the tests ----
// Input from these bytes instead of the current input file, until
// use_input_file(); output of emit_out appended to *sink (hard spaces as
// blanks) instead of the channel, until capture_output(nullptr).
void use_input_text(std::string_view bytes);
void use_input_file();
void capture_output(std::string* sink);

// ---- Statement layout engine ----
// A statement is written at its indentation column. Its first token either
// stays on the current line after inline_blanks blanks or, for kNewLine,
// starts a new line at the indentation. The label column is where the case
// labels of the statement go: the column measured for the statements of a
// switch's brace block, kNoLabelColumn for any other statement, or
// kSwitchBody for the statement that is the body of a switch itself (a brace
// block there measures the columns of its labels).
constexpr int kNewLine = 0;
constexpr int kNoLabelColumn = 0;
constexpr int kSwitchBody = -1;

void write_expression(int prev_kind, int indent);
void write_statement(int indent, int inline_blanks, int label_column);
void write_block_head(int indent, int statement_block);
void measure_case_labels(int indent, int& code_column, int& label_column);

// ---- Declarations ----
// inline_blanks as for a statement: kNewLine puts the first word on a new
// line at the indentation.
void write_declaration(int indent, int inline_blanks, int file_level);
void write_declarator_walk(int indent, int kind);
void write_brace_group(int indent, int blanks);
void write_initializer(int indent, int first_level);

}  // namespace tarvelon::reformat
