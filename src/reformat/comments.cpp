// Comment lines, directive lines and the requests for blank lines. They
// take no part in the layout of statements: each line is placed as it comes.
#include <algorithm>
#include <limits>

#include "options/settings.h"
#include "reformat/state.h"
#include "scan/classes.h"

namespace tarvelon::reformat {

namespace {

using options::settings;

int width() { return settings.line_width; }

// A comment line's length in columns, as it will stand in the output.
int length_of(const Cells& t) { return columns_of(t.view()); }

bool is_directive_blank(char16_t c) { return c < 256 && scan::is_space(c); }

// "#", the directive word and the word after it each followed by one blank;
// the rest of the line as it stands.
Text tidy_directive(std::u16string_view line) {
    Text out;
    std::size_t i = 0;
    auto copy_word = [&] {
        while (i < line.size() && !is_directive_blank(line[i])) out.push_back(line[i++]);
    };
    auto one_blank = [&] {
        while (i < line.size() && is_directive_blank(line[i])) ++i;
        if (i < line.size()) out.push_back(u' ');
    };
    copy_word();
    one_blank();
    copy_word();
    one_blank();
    out.append(line.substr(i));
    return out;
}

int directive_line_state(std::u16string_view line) {
    if (line.size() > 1 && line[1] == 'd') return kLineDefine;
    if (line.size() > 2 && line[1] == 'i' && line[2] == 'n') return kLineInclude;
    return kLineDirective;
}

bool is_line_end_blank(char16_t c) { return c == ' ' || c == kHardSpace || c == '\t'; }

bool ends_with_close(const Cells& t) {
    std::size_t n = t.size();
    return n >= 2 && t[n - 2] == '*' && t[n - 1] == '/';
}

void remove_leading_hard_spaces(Cells& t, int at_most) {
    std::size_t n = 0;
    while (n < t.size() && static_cast<int>(n) < at_most && t[n] == kHardSpace) ++n;
    t.erase_front(n);
}

// Gives the line the length of the comment line before it, so that the
// closing marks of a block comment stand one under the other.
// The padding is made of hard spaces, as the comment's own blanks are: the
// line is never broken inside it, and read again it is the same text. A
// line is never shortened below `shortest` characters, nor made longer than
// `longest`.
// A line that does not end in "*/" gets no blanks at its end, as they are
// never written: it counts as brought to the length, and where it stands
// flush right its text ends at the edge, where the next pass finds it.
// Gives the length the line counts as.
int match_length(Cells& t, int last, int shortest, int longest) {
    bool closed = ends_with_close(t);
    if (closed) t.truncate(t.size() - 2);
    int target = closed ? std::min(last, longest) - 2 : std::min(last, longest);
    int counted = -1;
    if (length_of(t) < target) {
        if (closed) {
            t.append(static_cast<std::size_t>(target - length_of(t)), kHardSpace);
        } else {
            counted = target;
        }
    } else {
        target = std::max(target, closed ? shortest - 2 : shortest);
        while (length_of(t) > target && !t.empty() && t.back() == kHardSpace) t.pop_back();
    }
    if (closed) t.append(u"*/", 2);
    return counted >= 0 ? counted : length_of(t);
}

bool ends_statement(const TokenEnds& prev) {
    if (prev.size == 0) return true;
    if (prev.size > 1) return false;
    char16_t c = prev.first;
    return c == '{' || c == '}' || c == ';' || c == ',' || c == ':';
}

void cancel_single_carried_blank() {
    if (rf.layout.line_state == kLineDecorative && rf.out.carried_blank == 1) {
        rf.out.carried_blank = 0;
    }
}

enum class Placement { OwnLine, AfterCode, AfterCaseLabel };

struct PlacedLine {
    Cells text;
    int length = 0;
    bool decorative = false;
    int entry_state = 0;
    int remembered = 0;
    CommentLine kind = CommentLine::First;
    int offset = 0;     // a further line: its column less its comment's first line's
    // A further line left of its comment's first line is that much shorter
    // for the length matching than its text: the matching lines up the
    // lines' ends.
    int shift = 0;
    int shortest = 0;   // the length matching leaves at least this many characters
    int longest = std::numeric_limits<int>::max();   // and makes it no longer than this
    int placed_length = -1;   // a further line after code: its end's column when kept in place
};

int leading_hard_spaces(const Cells& t) {
    std::size_t n = 0;
    while (n < t.size() && t[n] == kHardSpace) ++n;
    return static_cast<int>(n);
}

// A further line of a comment keeps its place beside the comment's first
// line: it is measured from the comment's opening mark in the input, and it
// stands as far right (or left) of where the first line is written as it
// stood of the mark. So a second pass over the result finds the line where
// the first one put it.
bool placed_from_first_line(const PlacedLine& c) {
    return c.kind == CommentLine::Further && !rf.style.strip_comment_blanks;
}

// The line's column is worked out before anything else is measured: where
// it would stand beyond the width it is brought back to end within it. Its
// blanks are then the distance from the first line, as the next pass will
// read them, and the length matching below measures the line with them.
void measure_from_opening_mark(PlacedLine& c) {
    int lead = leading_hard_spaces(c.text);
    // A comment after code stands flush right, wherever its mark stood in
    // the input: its further lines are measured as they stand, and those
    // of the first line's length go flush right under it.
    if (rf.layout.comment_after_code) {
        c.offset = lead - rf.tok.comment_column;
        // Where the line ends when it keeps its place: read again, it has
        // that many columns before its end, so a line that would be brought
        // to the first line's length so measured is brought to it now.
        int rest = length_of(c.text) - lead;
        int column = std::max(0, rf.layout.comment_column + c.offset);
        if (column + rest >= width() - 1) column = std::max(0, width() - rest - 1);
        c.placed_length = column + rest;
        return;
    }
    c.text.erase_front(static_cast<std::size_t>(lead));
    int rest = length_of(c.text);
    int first = rf.layout.comment_column;
    int column = std::max(0, first + lead - rf.tok.comment_column);
    if (column + rest >= width() - 1) column = std::max(0, width() - rest - 1);
    c.offset = column - first;
    // Brought to the length of the line before, it still ends where it fits.
    int kept = std::max(0, c.offset);
    c.longest = std::max(rest, width() - 2 - column) + kept;
    c.shift = std::min(0, c.offset);
    if (c.offset > 0) {
        Cells text;
        text.append(static_cast<std::size_t>(c.offset), kHardSpace);
        text.append(c.text.data(), c.text.size());
        c.text.swap(text);
    }
}

int further_line_indent(PlacedLine& c) {
    int lead = leading_hard_spaces(c.text);
    c.text.erase_front(static_cast<std::size_t>(lead));
    c.length -= lead;
    return std::max(0, rf.layout.comment_column + c.offset);
}

void place_on_own_line(PlacedLine& c) {
    LayoutState& l = rf.layout;
    int s = rf.tok.statement_indent;
    drop_held_indent();
    if (l.line_state <= kLineStart) put_char('\n');
    int indent = s;
    if (l.after_condition && s < rf.out.continuation_column) indent = rf.out.continuation_column;
    if (placed_from_first_line(c)) indent = further_line_indent(c);
    // Measured as it will be written: blanks at its end are not.
    int written = length_of(c.text);
    while (written > 0 && is_line_end_blank(c.text[static_cast<std::size_t>(written - 1)])) --written;
    if (written + indent >= width() - 1) indent = width() - written - 1;
    put_blanks(indent);
    cancel_single_carried_blank();
    if (c.decorative) {
        ask_blank_lines_after(1);
        if (c.entry_state == kLineCode) rf.out.blank_before = 1;
    }
    l.last_comment_trailed = false;
}

void place_after_code(PlacedLine& c) {
    if (c.length + rf.tok.statement_indent >= width()) {
        place_on_own_line(c);
        return;
    }
    int blanks = width() - c.length - output_column() - 1;
    // A comment never touches the code before it ("a / /* c */").
    if (blanks < 1 && output_column() > 0) blanks = 1;
    // A comment that the flush would break off from its code, to stand
    // alone on the next line, goes on a line of its own at once: read again,
    // it would be found there.
    if (text_would_stand_alone(blanks, c.length)) {
        place_on_own_line(c);
        return;
    }
    put_blanks(blanks);
    rf.layout.last_comment_trailed = true;
}

void place_after_case_label() {
    put_blanks(rf.tok.statement_indent - output_column());
    cancel_single_carried_blank();
    rf.layout.last_comment_trailed = false;
}

// Where a comment line goes; may bring its length to the last one's.
// A further line after code that stands flush right is remembered by the
// length it was brought to, or by its text when that is longer: read
// again, it is the same text at the same place, whatever blanks it had
// before it.
void remember_flush_right(PlacedLine& c, int last) {
    int text = length_of(c.text) - leading_hard_spaces(c.text);
    int length = std::max(last, text);
    if (length < width()) c.remembered = length;
}

Placement choose_placement(PlacedLine& c) {
    LayoutState& l = rf.layout;
    int last = l.last_comment_length;
    int measured = c.length + c.shift;
    auto near_last = [last](int length) { return length >= last - 10 && length <= last + 5; };
    // A further line after code goes flush right when it is near the
    // length of the line before and that one went flush right too; else it
    // keeps its place and is measured as it stands there, as the next pass
    // will read it, with the blanks it has there.
    // So may a comment line right under one that stood flush right after
    // code; not one after a directive line, which ended that comment.
    const bool under_a_comment = l.line_state == kLineComment || l.line_state == kLineDecorative;
    const bool may_go_flush_right = l.last_comment_trailed && under_a_comment;
    // One that ends at the edge where it stands stands flush right under
    // the line above already, as a line brought to its length would: it is
    // taken as one.
    if (may_go_flush_right && !c.decorative && !near_last(measured) && c.placed_length == width() - 1) {
        remove_leading_hard_spaces(c.text, length_of(c.text));
        c.length = length_of(c.text);
        remember_flush_right(c, last);
        return Placement::AfterCode;
    }
    if (c.placed_length >= 0 && !(may_go_flush_right && !c.decorative && near_last(measured))) {
        int lead = leading_hard_spaces(c.text);
        int kept = c.placed_length - (length_of(c.text) - lead);
        Cells text;
        text.append(static_cast<std::size_t>(kept), kHardSpace);
        text.append(c.text.data() + lead, c.text.size() - static_cast<std::size_t>(lead));
        c.text.swap(text);
        c.length = length_of(c.text);
        measured = c.length;
    }
    if (!c.decorative && near_last(measured)) {
        measured = match_length(c.text, last - c.shift, c.shortest, c.longest) + c.shift;
        c.length = length_of(c.text);
        if (may_go_flush_right) {
            if (c.placed_length >= 0) {
                remember_flush_right(c, last);
            } else {
                c.remembered = measured;
            }
            return Placement::AfterCode;
        }
    }
    if (measured < width()) c.remembered = measured;
    if (rf.tok.newline_count > 0 || l.line_state != kLineCode || c.decorative) {
        return Placement::OwnLine;
    }
    if (is_single(rf.tok.prev_ends, ':') && l.in_case_labels) return Placement::AfterCaseLabel;
    return Placement::AfterCode;
}

// After a comment line a directive gets an empty line. When blank lines of
// the input are copied and one is owed here already, the empty line is one
// of them: the laid-out text, read again, has that blank line and gets it
// copied, and an empty line more would follow it on every pass.
bool blank_line_stands_for_empty_line(int entry_state) {
    if (entry_state < kLineComment || !rf.style.copy_blank_lines) return false;
    return rf.out.blank_before > 0 || rf.out.carried_blank > 0;
}

}  // namespace

void write_preprocessor_line() {
    // The line is the lexer's token text; the lexer empties it once the line
    // has been written.
    const Cells& line = rf.tok.text;
    LayoutState& l = rf.layout;
    int entry_state = l.line_state;
    drop_held_indent();
    if (entry_state < kLineInclude && !blank_line_stands_for_empty_line(entry_state)) put_char('\n');
    // A continued line is part of the directive above it, even when it
    // happens to begin with '#'.
    bool tidied = !line.empty() && line[0] == '#' && !rf.tok.directive_goes_on;
    if (tidied) l.line_state = directive_line_state(line);
    if (entry_state == kLineInclude && l.line_state != kLineInclude) request_blank_line();
    rf.tok.newline_count = 0;
    rf.tok.input_blank_lines = 0;
    rf.out.preprocessor = true;
    if (tidied) {
        put_line_piece(tidy_directive(line));
    } else {
        put_line_piece(line);
    }
    put_char('\n');
    rf.tok.text.clear();
}

void write_comment_line() {
    LayoutState& l = rf.layout;
    OutputLine& o = rf.out;
    PlacedLine c;
    c.kind = rf.tok.comment_line;
    // The line's text is taken over from the token and its room given back
    // at the end, so that the token need not grow again for the next line.
    c.text.swap(rf.tok.text);
    c.entry_state = l.line_state;
    if (l.line_state != kLineCode && o.carried_blank == 1) {
        ask_blank_lines_after(1);
        o.carried_blank = 0;
    }
    bool cut = !c.text.empty() && c.text.back() == '\n';
    if (cut) c.text.pop_back();
    // Blanks at the end of a line are never written; the line is measured
    // without them, so that its place is the same when it is read again.
    while (!c.text.empty() && is_line_end_blank(c.text.back())) c.text.pop_back();
    if (placed_from_first_line(c)) measure_from_opening_mark(c);
    // Blanks that are stripped are gone before the line is measured: read
    // again, the line has none.
    if (rf.style.strip_comment_blanks) remove_leading_hard_spaces(c.text, length_of(c.text));
    c.length = length_of(c.text) - (cut ? 0 : 1);
    // Whether a line is decorative is told from its bytes, whatever columns
    // its characters take, as the noise is counted.
    const int bytes = static_cast<int>(c.text.size()) - (cut ? 0 : 1);
    c.decorative = bytes >= 10 && 2 * rf.tok.noise_count > bytes && !l.in_parameter_declarations;
    // The length matching may give the line blanks or take them, but never
    // so that the line, read again, would be decorative: a short line stays
    // short of the decorative length, a long one long enough.  A blank is a
    // byte and a column, so the bytes the line has beyond its columns stay.
    int noise = 2 * rf.tok.noise_count;
    if (!c.decorative && noise > 10) {
        const int beyond = bytes - c.length;
        if (bytes < 10) {
            c.longest = std::min(c.longest, 9 - beyond + (cut ? 0 : 1));
        } else {
            c.shortest = noise - beyond + (cut ? 0 : 1);
        }
    }
    rf.tok.noise_count = 0;
    if (c.length >= width()) remove_leading_hard_spaces(c.text, c.length - width() + 1);
    if (l.line_state <= kLineStart && !l.last_comment_trailed) l.last_comment_length = 0;
    c.length = length_of(c.text);
    c.remembered = l.last_comment_length;

    switch (choose_placement(c)) {
        case Placement::OwnLine:
            place_on_own_line(c);
            break;
        case Placement::AfterCode:
            place_after_code(c);
            break;
        case Placement::AfterCaseLabel:
            place_after_case_label();
            break;
    }

    if (c.kind == CommentLine::First) {
        l.comment_column = output_column();
        l.comment_after_code = l.last_comment_trailed;
    }
    l.line_state = c.decorative ? kLineDecorative : kLineComment;
    put_line_piece(c.text);
    put_char('\n');
    if (!ends_statement(rf.tok.prev_ends) && !l.after_condition) {
        put_blanks(o.continuation_column + rf.style.indent_size);
    }
    rf.tok.newline_count = 0;
    rf.tok.input_blank_lines = 0;
    l.last_comment_length = c.remembered;
    c.text.clear();
    rf.tok.text.swap(c.text);
}

void request_blank_line() {
    if (rf.layout.line_state >= kLineComment) {
        rf.out.blank_before = 1;
    } else {
        ask_blank_lines_after(1);
    }
}

}  // namespace tarvelon::reformat
