// The drawing half of the box printout: prints the ring and draws the boxes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "print/box_ring.h"
#include "print/line_number.h"
#include "output/channel.h"
#include "platform/platform.h"
#include "scan/reader.h"
#include "xref/xref.h"

namespace tarvelon::print::box {

namespace {

using options::settings;
using scan::LexState;

constexpr int kColumns = 200;
constexpr int kMaxBoxDepth = 19;

// What stands in one output column while boxes are open.
enum class Edge : unsigned char { None, Single, Double };

// One brace that the drawing half has opened: a box, or a brace printed as
// text because no box fits there. The stack pairs every '}' with its '{'.
struct OpenBrace {
    bool box = false;
    int left = 0;
    int right = 0;
};

struct DrawState {
    std::array<Edge, kColumns> columns{};   // the ColumnBuffer
    // A bit for each column that holds an edge: the blanks between edges are
    // found a word at a time.
    std::array<std::uint64_t, (kColumns + 63) / 64> edge_bits{};
    // The ColumnBuffer as printed: the columns of a line end go out from
    // here, with the slack the channel reads past them.
    std::array<char, kColumns + output::kLineTextSlack> column_text{};
    int out_column = 0;
    int line_number = 1;
    int right_edge = 0;                     // right-most right edge of the open boxes
    int inner_left = -1;                    // left edge of the innermost open box
    LexState lex = LexState::Code;
    bool escape = false;
    bool comment_ends = false;
    int previous = ' ';
    std::vector<OpenBrace> braces;
    std::string edge_text;                  // a horizontal edge being drawn
    // While the output converts the program's characters, the edges go to it
    // in their converted forms, kept ready here: the form of each kind of
    // edge (none is a blank), and a run of each horizontal edge's.
    bool converting = false;
    std::array<platform::ConvertedForm, 3> edge_forms{};
    std::array<std::string, 2> rule_forms;
    // A piece of the ColumnBuffer, a line or an edge line, with its edges in
    // their converted forms, as it is made (with the slack the channel reads
    // past it).
    std::array<char, 3 * kColumns + output::kLineTextSlack> converted{};
    std::vector<char> converted_piece;
    // The columns that line ends print, from the row's first column to the
    // last one printed, made once for every line until a box opens or
    // closes: a line end is their tail, found by counting the edges left of
    // it, since every edge takes edge_extra bytes more than a blank. A
    // short text and a blank line, which alternate, end in the same row.
    std::array<char, 4 * kColumns + output::kLineTextSlack> line_end_forms{};
    int line_end_last = -1;                 // the last column of them; -1 for none made
    std::size_t line_end_size = 0;
    // -1 when the two kinds of edge differ in length converted: each line
    // end is then made on its own.
    int edge_extra = -1;
};

DrawState draw;
// The double box of a function body is told by the text before its brace,
// which may lie in the previous file.
int last_significant = 0;

bool quick() { return settings.quick_boxes != 0; }

// The HTML view links function boxes with their callers, so it always has the
// identifiers scanned.
bool feeding_scanner() {
    return settings.make_index != 0 || settings.make_tree != 0 || settings.document == options::DocumentKind::Html;
}

unsigned char box_char(options::BoxChar role) { return settings.profile.box_chars[role]; }

Edge edge_at(int column) {
    return column >= 0 && column < kColumns ? draw.columns[static_cast<std::size_t>(column)]
                                            : Edge::None;
}

// A ':' (the ASCII set's double vertical) marks a double box in the buffer
// but is printed as '|'.
int edge_char(Edge e) {
    int c = ' ';
    if (e == Edge::Single) c = box_char(options::kSingleVertical);
    if (e == Edge::Double) c = box_char(options::kDoubleVertical);
    return c == ':' ? '|' : c;
}

void set_edge(int column, Edge e) {
    if (column < 0 || column >= kColumns) return;
    draw.columns[static_cast<std::size_t>(column)] = e;
    draw.column_text[static_cast<std::size_t>(column)] = static_cast<char>(edge_char(e));
    std::uint64_t bit = std::uint64_t{1} << (column % 64);
    std::uint64_t& word = draw.edge_bits[static_cast<std::size_t>(column / 64)];
    word = e == Edge::None ? word & ~bit : word | bit;
}

// The first column from `from` on that holds an edge, or kColumns.
[[gnu::always_inline]] inline int next_edge(int from) {
    if (from < 0) from = 0;
    constexpr int kWords = static_cast<int>(std::tuple_size_v<decltype(draw.edge_bits)>);
    int w = from / 64;
    if (w >= kWords) return kColumns;
    std::uint64_t word = draw.edge_bits[static_cast<std::size_t>(w)] & (~std::uint64_t{0} << (from % 64));
    while (word == 0) {
        if (++w == kWords) return kColumns;
        word = draw.edge_bits[static_cast<std::size_t>(w)];
    }
    return w * 64 + std::countr_zero(word);
}

void emit(int c) { output::emit_char(c); }

// ---- Edges in their converted forms --------------------------------------

const platform::ConvertedForm& edge_form(Edge e) { return draw.edge_forms[static_cast<std::size_t>(e)]; }

// Puts a converted form: its four bytes at once, then a step past its own.
[[gnu::always_inline]] inline char* put_form(char* out, const platform::ConvertedForm& form) {
    std::memcpy(out, &form, sizeof form);
    return out + form.length;
}

// Calls `put(column)` for each column from `low` to `high` (both inside the
// ColumnBuffer) that holds an edge, from left to right, taking the edge
// bits a word at a time.
template <typename Put>
[[gnu::always_inline]] inline void for_each_edge(int low, int high, Put put) {
    if (low > high) return;
    const auto from = static_cast<unsigned>(low);
    const auto to = static_cast<unsigned>(high);
    unsigned w = from / 64;
    const unsigned last = to / 64;
    std::uint64_t word = draw.edge_bits[w] & (~std::uint64_t{0} << (from % 64));
    for (;;) {
        if (w == last) word &= ~std::uint64_t{0} >> (63 - to % 64);
        for (; word != 0; word &= word - 1) put(static_cast<int>(w * 64 + static_cast<unsigned>(std::countr_zero(word))));
        if (w == last) return;
        word = draw.edge_bits[++w];
    }
}

// n blanks, in moves of sixteen that may write up to fifteen past them.
[[gnu::always_inline]] inline char* put_blanks(char* out, int n) {
    static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (int i = 0; i < n; i += 16) std::memcpy(out + i, kBlanks, 16);
    return out + n;
}

// The columns from..to of the ColumnBuffer as the output converts them:
// the blanks between the edges, and each edge in its ready form. They are
// put together where they are needed: keeping them ready as a text would
// cost more, whenever a box opens or closes, than they take now.
char* put_converted_columns(char* out, int from, int to) {
    int at = from;
    for_each_edge(from, to, [&out, &at](int column) {
        out = put_blanks(out, column - at);
        out = put_form(out, edge_form(draw.columns[static_cast<std::size_t>(column)]));
        at = column + 1;
    });
    return put_blanks(out, to + 1 - at);
}

std::string_view converted_columns(int from, int to) {
    char* const start = draw.converted.data();
    return {start, static_cast<std::size_t>(put_converted_columns(start, from, to) - start)};
}

// The edges changed: the line ends' forms are made anew when next needed.
void forget_line_end_forms() { draw.line_end_last = -1; }

// How many edges stand left of a column of the ColumnBuffer. They are
// counted one by one: a text has few edges left of its end, and the
// processors built for have no instruction that counts a word's bits.
[[gnu::always_inline]] inline int edges_before(int column) {
    const auto c = static_cast<unsigned>(column);
    int n = 0;
    for (unsigned w = 0; w <= c / 64; ++w) {
        std::uint64_t word = draw.edge_bits[w];
        if (w == c / 64) word &= (std::uint64_t{1} << (c % 64)) - 1;
        for (; word != 0; word &= word - 1) ++n;
    }
    return n;
}

// The converted form of a line end's columns from..to, as the tail of the
// line ends' ready row.
[[gnu::always_inline]] inline std::string_view line_end_columns(int from, int to) {
    if (draw.edge_extra < 0) [[unlikely]] return converted_columns(from, to);
    char* const row = draw.line_end_forms.data();
    if (to != draw.line_end_last) {
        draw.line_end_size = static_cast<std::size_t>(put_converted_columns(row, 0, to) - row);
        draw.line_end_last = to;
    }
    const auto skip = static_cast<std::size_t>(from + draw.edge_extra * edges_before(from));
    return {row + skip, draw.line_end_size - skip};
}

// One edge drawn on its own, in the blank of its column.
void emit_edge(Edge e) {
    if (draw.converting) {
        const platform::ConvertedForm& form = edge_form(e);
        char c = static_cast<char>(edge_char(e));
        output::emit_program_text(std::string_view(&c, 1), std::string_view(form.bytes, form.length));
        return;
    }
    output::emit_program_char(edge_char(e));
}

// Ready forms for the file's printout: the output's character set holds
// for all of it, and the profile's box characters may differ from file to file.
void make_forms_ready() {
    draw.converting = output::program_chars_converted();
    if (!draw.converting) return;
    forget_line_end_forms();
    for (Edge e : {Edge::None, Edge::Single, Edge::Double}) {
        draw.edge_forms[static_cast<std::size_t>(e)] = platform::converted_form(static_cast<unsigned char>(edge_char(e)));
    }
    const int single = edge_form(Edge::Single).length;
    draw.edge_extra = single == edge_form(Edge::Double).length ? single - 1 : -1;
    for (bool dbl : {false, true}) {
        const auto h = box_char(dbl ? options::kDoubleHorizontal : options::kSingleHorizontal);
        const platform::ConvertedForm& form = platform::converted_form(h);
        std::string& run = draw.rule_forms[dbl ? 1 : 0];
        // Most runs print every file with the same characters.
        if (run.size() == kColumns * std::size_t{form.length} && run.compare(0, form.length, form.bytes, form.length) == 0) continue;
        run.clear();
        for (int i = 0; i < kColumns; ++i) run.append(form.bytes, form.length);
    }
}

// The columns from..to of the ColumnBuffer (their text) in their converted
// forms; kept out of line, so that the plain printout's columns do not pay
// for them.
[[gnu::noinline]] void emit_converted_columns(std::string_view text, int from, int to, bool line_end) {
    output::emit_program_text(text, line_end ? line_end_columns(from, to) : converted_columns(from, to));
}

// The columns from..to of the ColumnBuffer: the edges that stand there, and
// blanks between them, which go to the channel as one piece. The edges that
// close a line take their converted forms from the line ends' ready ones.
template <bool LineEnd = false>
void print_columns(int from, int to) {
    if (to < from) return;
    if (from < 0 || to >= kColumns) {
        // Columns outside the buffer hold blanks: only the ones inside have edges.
        int j = from;
        while (j <= to) {
            int edge = std::min(next_edge(j), to + 1);
            output::emit_blanks(edge - j);
            if (edge > to) break;
            output::emit_program_char(edge_char(edge_at(edge)));
            j = edge + 1;
        }
    } else {
        auto n = static_cast<std::size_t>(to - from + 1);
        std::string_view text(draw.column_text.data() + from, n);
        if (draw.converting) [[unlikely]] {
            emit_converted_columns(text, from, to, LineEnd);
        } else {
            output::emit_program_text(text);
        }
    }
    draw.out_column += to - from + 1;
}

// The column where a line end's edges stop.
int edges_end() { return quick() ? draw.inner_left : draw.right_edge; }

void number_line(int n) {
    if (settings.number_lines) print_line_number(n, NumberStyle::Box);
}

void take_line_number() {
    draw.line_number = ring.reading().line_number;
    xref::set_scan_line(draw.line_number);
}

void advance_read_line() {
    ring.read_line = ring.read_line + 1 == kLineRingSize ? 0 : ring.read_line + 1;
    take_line_number();
}

void end_output_line() {
    output::emit_text(settings.profile.line_end_text);
    draw.out_column = -1;
}

bool close_converted_line_at_once();

// The edges that close a line and a plain line end, in one write when the
// edges lie inside the ColumnBuffer.
bool close_line_at_once() {
    if (draw.converting) [[unlikely]] return close_converted_line_at_once();
    const std::string& line_end = settings.profile.line_end_text;
    if (line_end.size() != 1 || line_end[0] != '\n') return false;
    const int from = draw.out_column;
    const int to = edges_end();
    std::string_view edges(draw.column_text.data(), 0);
    if (to >= from) {
        if (from < 0 || to >= kColumns) return false;
        edges = std::string_view(draw.column_text.data() + from, static_cast<std::size_t>(to - from + 1));
    }
    if (!output::emit_program_text_and_end(edges)) return false;
    draw.out_column = -1;
    return true;
}

// close_line_at_once with the edges in their converted forms.
[[gnu::noinline]] bool close_converted_line_at_once() {
    const std::string& line_end = settings.profile.line_end_text;
    if (line_end.size() != 1 || line_end[0] != '\n') return false;
    const int from = draw.out_column;
    const int to = edges_end();
    std::string_view edges(draw.column_text.data(), 0);
    std::string_view converted(draw.converted.data(), 0);
    if (to >= from) {
        if (from < 0 || to >= kColumns) return false;
        edges = std::string_view(draw.column_text.data() + from, static_cast<std::size_t>(to - from + 1));
        converted = line_end_columns(from, to);
    }
    if (!output::emit_program_text_and_end(edges, converted)) return false;
    draw.out_column = -1;
    return true;
}

// A source line end: the edges that close the line, the extra line, and the
// number of the next line.
void end_printed_line() {
    if (!close_line_at_once()) {
        print_columns<true>(draw.out_column, edges_end());
        end_output_line();
    }
    advance_read_line();
    if (settings.extra_lines) {
        number_line(0);
        print_columns(0, edges_end());
        end_output_line();
    }
    number_line(draw.line_number);
}

// After an edge line, a rest of the brace's line that holds only blanks is
// not printed: the edge line stands for the whole line.
bool skip_blank_rest() {
    long long p = ring.read;
    while (p < ring.write && ring.at(p) == ' ') ++p;
    if (p >= ring.write || ring.at(p) != '\n') return false;
    ring.read = p + 1;
    advance_read_line();
    return true;
}

const OpenBrace* innermost_box() {
    for (auto it = draw.braces.rbegin(); it != draw.braces.rend(); ++it) {
        if (it->box) return &*it;
    }
    return nullptr;
}

// The complete records from the brace's line on: all of them when the
// placing half has filled the line ring up to the drawing half, none when
// the brace's line is still being filled.
int records_ahead() {
    int n = (ring.write_line - ring.read_line + kLineRingSize) % kLineRingSize;
    return n == 0 && ring.lines_full ? kLineRingSize : n;
}

// The right edge: one column right of the longest line at the box's own
// depth, two more for each level a line is nested deeper.
int size_box(int depth, int left) {
    int right = left + 2;
    bool overflow = false;
    int n = records_ahead();
    int k = ring.read_line;
    for (int i = 0; i < n; ++i, k = k + 1 == kLineRingSize ? 0 : k + 1) {
        const LineRecord& rec = ring.lines[static_cast<std::size_t>(k)];
        if (rec.depth_at_end < depth) break;
        int r = rec.right_most - 2 * depth + 1;
        if (r > right) {
            if (r < settings.line_width) {
                right = r;
            } else {
                overflow = true;
            }
        }
    }
    // A box that some line overflows anyway is made wide rather than left narrow.
    if (overflow && right - draw.out_column < 50) right = settings.line_width - 1;
    // The box ends short of the first edge that stands in its way.
    int edge = next_edge(draw.out_column);
    if (edge <= right) right = edge - 1;
    return right;
}

// The horizontal edge between a box's corners, with the brace in it two
// columns right of the left corner.
void emit_edge_line(int left, int right, bool dbl, char brace) {
    if (right <= left + 1) return;
    std::string& line = draw.edge_text;
    line.assign(static_cast<std::size_t>(right - left - 1),
                static_cast<char>(box_char(dbl ? options::kDoubleHorizontal : options::kSingleHorizontal)));
    if (settings.show_braces && right > left + 2) line[1] = brace;
    output::emit_program_text(line);
}

// A box's horizontal edge from corner to corner in one piece, with its
// converted form made from the ready ones.
void emit_converted_edge_line(int left, int right, bool dbl, char brace, unsigned char left_corner,
                              unsigned char right_corner) {
    const int inner = std::max(right - left - 1, 0);
    const auto h = box_char(dbl ? options::kDoubleHorizontal : options::kSingleHorizontal);
    const bool with_brace = settings.show_braces && right > left + 2;
    std::string& line = draw.edge_text;
    line.assign(static_cast<std::size_t>(inner) + 2, static_cast<char>(h));
    line.front() = static_cast<char>(left_corner);
    line.back() = static_cast<char>(right_corner);
    if (with_brace) line[2] = brace;
    const std::string& rule = draw.rule_forms[dbl ? 1 : 0];
    const std::size_t h_length = platform::converted_form(h).length;
    char* const start = draw.converted.data();
    char* out = put_form(start, platform::converted_form(left_corner));
    int rest = inner;
    if (with_brace) {
        out = put_form(out, platform::converted_form(h));
        out = put_form(out, platform::converted_form(static_cast<unsigned char>(brace)));
        rest -= 2;
    }
    std::memcpy(out, rule.data(), static_cast<std::size_t>(rest) * h_length);
    out = put_form(out + static_cast<std::size_t>(rest) * h_length, platform::converted_form(right_corner));
    output::emit_program_text(line, std::string_view(start, static_cast<std::size_t>(out - start)));
}

// The function whose body the double box holds: the name the scanner will
// mark as defined when it reads the brace.
void tell_box_function() {
    std::string_view name;
    int module = 0;
    int line = 0;
    if (xref::function_of_body(name, module, line)) output::tell_box_function(name, module, line);
}

void open_box(int depth, int enclosing_left) {
    while (draw.out_column <= enclosing_left) {
        print_columns(draw.out_column, draw.out_column);
        if (draw.out_column >= settings.line_width) draw.out_column = 0;
        ring.reading().right_most += 1;
    }
    int left = draw.out_column;
    bool dbl = depth == 1 && (last_significant == ')' || last_significant == ';');
    Edge edge = dbl ? Edge::Double : Edge::Single;
    output::tell_box_opened(dbl ? output::BoxKind::Function : output::BoxKind::Block);
    if (dbl && output::sink_installed()) tell_box_function();
    const unsigned char left_corner = box_char(dbl ? options::kDoubleTopLeft : options::kSingleTopLeft);
    const unsigned char right_corner = box_char(dbl ? options::kDoubleTopRight : options::kSingleTopRight);
    if (!draw.converting) output::emit_program_char(left_corner);
    set_edge(left, edge);
    draw.inner_left = left;
    draw.out_column += 1;
    int right = size_box(depth, left);
    set_edge(right, edge);
    forget_line_end_forms();
    if (right > draw.right_edge) draw.right_edge = right;
    if (draw.converting) {
        emit_converted_edge_line(left, right, dbl, '{', left_corner, right_corner);
    } else {
        emit_edge_line(left, right, dbl, '{');
        output::emit_program_char(right_corner);
    }
    draw.out_column = right + 1;
    if (!quick()) print_columns(draw.out_column, draw.right_edge);
    end_output_line();
    bool skipped = skip_blank_rest();
    number_line(ring.reading().line_number);
    if (!skipped) print_columns(0, left);
    draw.braces.push_back({true, left, right});
}

void close_box(const OpenBrace& box) {
    int start = draw.out_column;
    int left = box.left;
    int right = box.right;
    for (int j = left - 1; j >= 0; --j) {
        if (edge_at(j) != Edge::None) {
            draw.inner_left = j;
            break;
        }
    }
    print_columns(draw.out_column, left - 1);
    bool dbl = edge_at(right) == Edge::Double;
    output::tell_box_closed();
    const unsigned char left_corner = box_char(dbl ? options::kDoubleBottomLeft : options::kSingleBottomLeft);
    const unsigned char right_corner = box_char(dbl ? options::kDoubleBottomRight : options::kSingleBottomRight);
    if (draw.converting) {
        emit_converted_edge_line(left, right, dbl, '}', left_corner, right_corner);
    } else {
        output::emit_program_char(left_corner);
        emit_edge_line(left, right, dbl, '}');
        output::emit_program_char(right_corner);
    }
    draw.out_column += right - left + 1;
    if (!quick()) print_columns(draw.out_column, draw.right_edge);
    end_output_line();
    set_edge(left, Edge::None);
    set_edge(right, Edge::None);
    forget_line_end_forms();
    if (right == draw.right_edge) draw.right_edge = 0;
    bool skipped = skip_blank_rest();
    number_line(ring.reading().line_number);
    if (!skipped) print_columns(0, start);
}

// A box opens only where it can be drawn: not nested too deep, with room
// inside its enclosing box and on the line. Any other brace is printed as
// text, and so is its partner.
void open_brace() {
    int depth = ring.reading().depth_at_end;
    const OpenBrace* enclosing = innermost_box();
    int enclosing_left = enclosing != nullptr ? enclosing->left : -1;
    int left = draw.out_column <= enclosing_left ? enclosing_left + 1 : draw.out_column;
    bool room = enclosing == nullptr || left + 2 < enclosing->right;
    if (depth > kMaxBoxDepth || !room || left + 2 > settings.line_width - 1) {
        draw.braces.push_back({false, 0, 0});
        emit('{');
        return;
    }
    open_box(depth, enclosing_left);
}

void close_brace() {
    if (draw.braces.empty() || !draw.braces.back().box) {
        if (!draw.braces.empty()) draw.braces.pop_back();
        emit('}');
        return;
    }
    OpenBrace box = draw.braces.back();
    draw.braces.pop_back();
    close_box(box);
}

void print_space() {
    if (quick() && draw.out_column > draw.inner_left) {
        emit(' ');
        return;
    }
    // The blank's own column: an edge when a box side stands there.
    Edge e = edge_at(draw.out_column);
    if (e == Edge::None) {
        emit(' ');
    } else {
        emit_edge(e);
    }
}

void print_slash() {
    int next = ring.held() > 0 ? ring.at(ring.read) : scan::kEndOfInput;
    if (draw.previous == '*' && draw.lex == LexState::BlockComment) {
        emit('/');
        output::comment_font_off();
        draw.comment_ends = true;
        return;
    }
    if (draw.lex == LexState::Code && (next == '*' || next == '/')) {
        output::comment_font_on();
        draw.lex = next == '*' ? LexState::BlockComment : LexState::LineComment;
    }
    emit('/');
}

void print_line_end() {
    if (draw.lex != LexState::BlockComment) {
        if (output::comment_font()) output::comment_font_off();
        draw.lex = LexState::Code;
    }
    end_printed_line();
}

void print_unescaped(int c) {
    // Most ruled characters are line ends: they are told apart first.
    if (c == '\n') {
        print_line_end();
        return;
    }
    switch (c) {
        case kTextOpenBrace: emit('{'); break;
        case kTextCloseBrace: emit('}'); break;
        case ' ': print_space(); break;
        case '"':
        case '\'':
            scan::apply_quote_rule(draw.lex, c);
            emit(c);
            break;
        case '/': print_slash(); break;
        case '\\':
            draw.escape = true;
            // The character after it is printed as soon as it is due,
            // plain or not.
            ring.plain_end = ring.read;
            emit(c);
            break;
        case '{':
            if (draw.lex == LexState::Code) {
                open_brace();
            } else {
                emit(c);
            }
            break;
        case '}':
            if (draw.lex == LexState::Code) {
                close_brace();
            } else {
                emit(c);
            }
            break;
        default: emit(c); break;
    }
}

// Whether the character at a ring position is a mark that combines with
// the one before it: a line is not cut between the two.
[[gnu::noinline]] bool combining_char_at(long long position) {
    if (position >= ring.write) return false;
    int first = ring.at(position);
    if (first < 0x80 || first > 0xFF) return false;
    char bytes[4] = {static_cast<char>(first)};
    const long long most = std::min<long long>(platform::most_char_bytes(static_cast<unsigned char>(first)), ring.write - position);
    for (long long i = 1; i < most; ++i) bytes[i] = static_cast<char>(ring.at(position + i));
    return platform::measure_char(bytes, static_cast<std::size_t>(most)).columns == 0;
}

// A line that reaches the line width goes on on the next output line, but
// for the marks that combine with its last character. `next` is the ring
// position of the character that follows.
void cut_full_line(long long next) {
    if (draw.out_column >= settings.line_width) {
        if (ring.measured && combining_char_at(next)) return;
        output::tell_line_continued();
        emit('\n');
        draw.out_column = 0;
        number_line(draw.line_number);
    }
}

void after_printing(int c) {
    if (c == kTextOpenBrace) c = '{';
    if (c == kTextCloseBrace) c = '}';
    if (draw.lex == LexState::Code) {
        if (feeding_scanner()) xref::scan_identifier_char(c);
        if (c != ' ' && c != '\n') last_significant = c;
    }
    draw.previous = c;
    if (draw.comment_ends) {
        draw.lex = LexState::Code;
        draw.comment_ends = false;
    }
    draw.out_column += 1;
    cut_full_line(ring.read);
}

bool in_run(int c) { return ring.is_plain_here(c); }

// A character of 0x80 or above in measured text: the rest of its bytes
// follow it in the ring, and it is printed whole, on the next output line
// when it would reach past the line width.
[[gnu::noinline]] void print_whole_char(int first) {
    char bytes[4] = {static_cast<char>(first)};
    const long long most = std::min<long long>(platform::most_char_bytes(static_cast<unsigned char>(first)), 1 + ring.held());
    for (long long i = 1; i < most; ++i) bytes[i] = static_cast<char>(ring.at(ring.read + i - 1));
    platform::SourceChar ch = platform::measure_char(bytes, static_cast<std::size_t>(most));
    ring.read += ch.length - 1;
    draw.escape = false;
    if (ch.columns > 0 && draw.out_column > 0 && draw.out_column + ch.columns > settings.line_width) {
        output::tell_line_continued();
        emit('\n');
        draw.out_column = 0;
        number_line(draw.line_number);
    }
    std::string_view text(bytes, static_cast<std::size_t>(ch.length));
    output::emit_line_text(text);
    if (draw.lex == LexState::Code) {
        if (feeding_scanner()) xref::scan_identifier_text(text);
        last_significant = static_cast<unsigned char>(text.back());
    }
    draw.previous = static_cast<unsigned char>(text.back());
    if (draw.comment_ends) {
        draw.lex = LexState::Code;
        draw.comment_ends = false;
    }
    draw.out_column += ch.columns;
    cut_full_line(ring.read);
}

// The blanks of a run that stand in a column of a box edge show the edge,
// as print_space prints them; the text starts at the output column. The
// edges are taken from the edge bits a word at a time.
void show_edges_in_blanks(char* text, int n) {
    const int first = draw.out_column;
    int last = first + n - 1;
    if (quick()) last = std::min(last, draw.inner_left);
    const int low = std::max(first, 0);
    const int high = std::min(last, kColumns - 1);
    for (int w = low / 64; low <= high && w <= high / 64; ++w) {
        std::uint64_t word = draw.edge_bits[static_cast<std::size_t>(w)];
        if (w == low / 64) word &= ~std::uint64_t{0} << (low % 64);
        if (w == high / 64 && high % 64 != 63) word &= (std::uint64_t{1} << (high % 64 + 1)) - 1;
        for (; word != 0; word &= word - 1) {
            int column = w * 64 + std::countr_zero(word);
            char& c = text[column - first];
            if (c == ' ') c = draw.column_text[static_cast<std::size_t>(column)];
        }
    }
}

// The last character of a text that is not a blank, or -1. Most texts end
// in one; the blanks before a comment are looked at a word at a time.
int last_nonblank(std::string_view text) {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    std::size_t n = text.size();
    if (n > 0 && text[n - 1] != ' ') return static_cast<unsigned char>(text[n - 1]);
    if constexpr (std::endian::native == std::endian::little) {
        while (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + n - 8, 8);
            std::uint64_t other = word ^ kEightBlanks;
            // The last byte that is not a blank is the highest one that differs.
            if (other != 0) return static_cast<unsigned char>(text[n - 1 - static_cast<std::size_t>(std::countl_zero(other) / 8)]);
            n -= 8;
        }
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return n == 0 ? -1 : static_cast<unsigned char>(text[n - 1]);
}

// The piece with the edges that stand in its blanks, where the output tells
// the program's characters from the source text: the text between edges
// goes out as source, each edge as the program's own.
void emit_with_edges(std::string_view text) {
    const int first = draw.out_column;
    int last = first + static_cast<int>(text.size()) - 1;
    if (quick()) last = std::min(last, draw.inner_left);
    std::size_t done = 0;
    for (int column = next_edge(std::max(first, 0)); column <= last && column < kColumns;
         column = next_edge(column + 1)) {
        auto at = static_cast<std::size_t>(column - first);
        if (text[at] != ' ') continue;
        output::emit_single_column_text(text.substr(done, at - done));
        output::emit_program_char(draw.column_text[static_cast<std::size_t>(column)]);
        done = at + 1;
    }
    output::emit_single_column_text(text.substr(done));
}

// The piece with the edges that stand in its blanks in their converted
// forms, at `out`, which has room for three bytes a column and kRingSlack
// more; gives the end of what it takes. With `RingSlack` the text is the
// ring's, whose slack may be read past its end.
template <bool RingSlack>
char* put_text_with_edges(char* out, const char* text, int n) {
    const int first = draw.out_column;
    int last = first + n - 1;
    if (quick()) last = std::min(last, draw.inner_left);
    int done = 0;
    for_each_edge(std::max(first, 0), std::min(last, kColumns - 1), [&](int column) {
        const int at = column - first;
        if (text[at] != ' ') return;
        if constexpr (RingSlack) {
            // The text between edges is mostly a few blanks of indentation:
            // it goes in moves of sixteen, which the ring's slack and the
            // room asked for cover.
            for (int i = done; i < at; i += 16) std::memcpy(out + (i - done), text + i, 16);
        } else {
            output::copy_short(out, text + done, static_cast<std::size_t>(at - done));
        }
        out = put_form(out + (at - done), edge_form(draw.columns[static_cast<std::size_t>(column)]));
        done = at + 1;
    });
    const auto rest = static_cast<std::size_t>(n - done);
    if constexpr (RingSlack) {
        copy_run_with_slack(reinterpret_cast<unsigned char*>(out), text + done, rest);
    } else {
        output::copy_short(out, text + done, rest);
    }
    return out + rest;
}

// Whether a box edge stands in a column the run's text covers.
bool edge_within(int n) {
    int last = draw.out_column + n - 1;
    if (quick()) last = std::min(last, draw.inner_left);
    return next_edge(draw.out_column) <= last;
}

// A piece that lies in the ring in one stretch goes straight into the
// output's buffer, where the edges that stand in its blanks are put. The
// ring's slots are followed by its slack, and room for as much more is
// asked for, so that the piece is copied in a move of a fixed size.
// What a piece printed leaves for the drawing's rules.
void note_piece_printed(const char* text, int n) {
    if (draw.lex == LexState::Code) {
        int significant = last_nonblank(std::string_view(text, static_cast<std::size_t>(n)));
        if (significant >= 0) last_significant = significant;
    }
    draw.previous = static_cast<unsigned char>(text[n - 1]);
}

// print_piece_in_place with the edges in its blanks in their converted forms.
[[gnu::noinline]] bool print_converted_piece_in_place(const char* text, int n) {
    char* out = output::converted_line_text_room(static_cast<std::size_t>(n) + 2 * kColumns + kRingSlack);
    if (out == nullptr) return false;
    const auto written = static_cast<std::size_t>(put_text_with_edges<true>(out, text, n) - out);
    note_piece_printed(text, n);
    output::converted_line_text_written(written, static_cast<std::size_t>(n));
    return true;
}

bool print_piece_in_place(const char* text, int n) {
    if (draw.lex == LexState::Code && feeding_scanner()) return false;
    if (!output::program_text_plain()) {
        // Converted edges go in in their ready forms; the other outputs that
        // tell the program's characters apart take the pieces with edges
        // in their parts.
        // Only the screen takes them in its buffer: a file is not asked.
        if (draw.converting) {
            return settings.output_target == options::OutputTarget::Screen && print_converted_piece_in_place(text, n);
        }
        if (edge_within(n)) return false;
    }
    char* out = output::line_text_room(static_cast<std::size_t>(n) + kRingSlack);
    if (out == nullptr) return false;
    copy_run_with_slack(reinterpret_cast<unsigned char*>(out), text, static_cast<std::size_t>(n));
    show_edges_in_blanks(out, n);
    note_piece_printed(text, n);
    output::line_text_written(static_cast<std::size_t>(n));
    return true;
}

// A piece with edges in its blanks, to an output that converts them, made
// in the drawing's own room; false when the output cannot take it so.
bool emit_converted_piece(std::string_view text) {
    const int n = static_cast<int>(text.size());
    std::vector<char>& piece = draw.converted_piece;
    const std::size_t room = static_cast<std::size_t>(n) + 2 * kColumns + kRingSlack;
    if (piece.size() < room) piece.resize(room);
    char* const end = put_text_with_edges<false>(piece.data(), text.data(), n);
    return output::emit_converted_line_text(std::string_view(piece.data(), static_cast<std::size_t>(end - piece.data())), n);
}

// `n` plain characters and blanks of the ring from `from` on, as
// print_unescaped and after_printing would print them one by one, up to
// the end of the output line. The text is printed from the ring itself
// unless it wraps round or edges show in it. Gives the count printed.
int print_plain_piece(long long from, int n) {
    int room = settings.line_width - draw.out_column;
    n = std::min(n, room < 1 ? 1 : room);
    std::size_t slot = LookaheadRing::slot(from);
    if (slot + static_cast<std::size_t>(n) <= kRingSlots &&
        print_piece_in_place(reinterpret_cast<const char*>(ring.bytes.data()) + slot, n)) {
        draw.out_column += n;
        cut_full_line(from + n);
        return n;
    }
    char* start = reinterpret_cast<char*>(ring.bytes.data()) + slot;
    std::string_view text(start, static_cast<std::size_t>(n));
    char copy[kRingSlots];
    bool wraps = slot + static_cast<std::size_t>(n) > kRingSlots;
    bool edges = edge_within(n);
    if (wraps || edges) {
        std::size_t first = wraps ? kRingSlots - slot : static_cast<std::size_t>(n);
        output::copy_short(copy, start, first);
        output::copy_short(copy + first, ring.bytes.data(), static_cast<std::size_t>(n) - first);
        text = std::string_view(copy, static_cast<std::size_t>(n));
    }
    if (draw.lex == LexState::Code) {
        if (feeding_scanner()) xref::scan_identifier_text(text);
        int significant = last_nonblank(text);
        if (significant >= 0) last_significant = significant;
    }
    draw.previous = static_cast<unsigned char>(text.back());
    if (edges && !output::program_text_plain()) {
        if (!draw.converting || !emit_converted_piece(text)) emit_with_edges(text);
    } else {
        if (edges) show_edges_in_blanks(copy, n);
        output::emit_single_column_text(text);
    }
    draw.out_column += n;
    cut_full_line(from + n);
    return n;
}

// Prints the plain characters taken and not yet printed.
void print_taken() {
    while (ring.taken > 0) ring.taken -= print_plain_piece(ring.read - ring.taken, static_cast<int>(ring.taken));
}

// The taken text is printed at the latest when it grows this long, which
// keeps the slots in use well below the ring's number of slots.
constexpr long long kMostTaken = 1024;

void take_known_plain(long long n) {
    ring.read += n;
    ring.taken += n;
    if (ring.taken >= kMostTaken) print_taken();
}

// Takes up to `limit` plain characters and blanks, at least one.
void take_plain_run(long long limit) { take_known_plain(std::min(limit, ring.plain_ahead())); }

}  // namespace

void reset_box_run() {
    draw = DrawState{};
    last_significant = 0;
}

void reset_drawing() {
    draw.columns.fill(Edge::None);
    draw.edge_bits.fill(0);
    draw.column_text.fill(' ');
    draw.out_column = 0;
    draw.line_number = 1;
    draw.right_edge = 0;
    draw.inner_left = -1;
    draw.lex = LexState::Code;
    draw.escape = false;
    draw.comment_ends = false;
    draw.previous = ' ';
    draw.braces.clear();
    make_forms_ready();
    xref::set_scan_line(1);
}

namespace {

// A character that some drawing rule looks at; kept out of line so that the
// common plain character costs only a test.
[[gnu::noinline]] void print_ruled(int c) {
    if (c >= 0x80 && c < 0x100 && ring.measured) {
        print_whole_char(c);
        return;
    }
    if (draw.escape) {
        draw.escape = false;
        if (c == '\n') {
            end_printed_line();
        } else {
            emit(c == kTextOpenBrace ? '{' : c == kTextCloseBrace ? '}' : c);
        }
    } else {
        print_unescaped(c);
    }
    after_printing(c);
}

}  // namespace

void take_due() {
    if (ring.due_read > ring.read) take_known_plain(ring.due_read - ring.read);
}

void print_due() {
    while (ring.held() >= kRingSize) {
        long long plain = draw.escape ? 0 : ring.plain_ahead();
        if (plain > 0) {
            take_known_plain(std::min(plain, ring.held() - kRingSize + 1));
        } else {
            print_next();
        }
    }
}

void print_next() {
    if (ring.held() <= 0) return;
    int c = ring.at(ring.read);
    if (!draw.escape && in_run(c)) {
        ring.read += 1;
        ring.taken += 1;
        if (ring.taken >= kMostTaken) print_taken();
        return;
    }
    print_taken();
    ring.read += 1;
    print_ruled(c);
}

void print_rest() {
    take_due();
    while (ring.held() > 0) {
        if (!draw.escape && in_run(ring.at(ring.read))) {
            take_plain_run(ring.held());
        } else {
            print_next();
        }
    }
    print_taken();
}

}  // namespace tarvelon::print::box
