// Comment lines, directive lines and the requests for blank lines. They
// take no part in the layout of statements: each line is placed as it comes.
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
void match_length(Cells& t, int last) {
    bool closed = ends_with_close(t);
    if (closed) t.truncate(t.size() - 2);
    int target = closed ? last - 2 : last;
    if (length_of(t) < target) {
        t.append(static_cast<std::size_t>(target - length_of(t)), u' ');
    } else {
        while (length_of(t) > target && !t.empty() && t.back() == kHardSpace) t.pop_back();
    }
    if (closed) t.append(u"*/", 2);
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

struct CommentLine {
    Cells text;
    int length = 0;
    bool decorative = false;
    int entry_state = 0;
    int remembered = 0;
};

void place_on_own_line(CommentLine& c) {
    LayoutState& l = rf.layout;
    int s = rf.tok.statement_indent;
    drop_held_indent();
    if (l.line_state <= kLineStart) put_char('\n');
    int indent = s;
    if (l.after_condition && s < rf.out.continuation_column) indent = rf.out.continuation_column;
    if (c.length + indent >= width() - 1) indent = width() - c.length - 1;
    put_blanks(indent);
    cancel_single_carried_blank();
    if (c.decorative) {
        rf.out.blank_after = 1;
        if (c.entry_state == kLineCode) rf.out.blank_before = 1;
    }
    l.last_comment_trailed = false;
}

void place_after_code(CommentLine& c) {
    if (c.length + rf.tok.statement_indent >= width()) {
        place_on_own_line(c);
        return;
    }
    int blanks = width() - c.length - output_column() - 1;
    // A comment never touches the code before it ("a / /* c */").
    if (blanks < 1 && output_column() > 0) blanks = 1;
    put_blanks(blanks);
    rf.layout.last_comment_trailed = true;
}

void place_after_case_label() {
    put_blanks(rf.tok.statement_indent - output_column());
    cancel_single_carried_blank();
    rf.layout.last_comment_trailed = false;
}

// Where a comment line goes; may bring its length to the last one's.
Placement choose_placement(CommentLine& c) {
    LayoutState& l = rf.layout;
    int last = l.last_comment_length;
    if (!c.decorative && c.length >= last - 10 && c.length <= last + 5) {
        match_length(c.text, last);
        c.length = length_of(c.text);
        if (l.last_comment_trailed && l.line_state != kLineCode) {
            c.remembered = c.length;
            return Placement::AfterCode;
        }
    }
    if (c.length < width()) c.remembered = c.length;
    if (rf.tok.newline_count > 0 || l.line_state != kLineCode || c.decorative) {
        return Placement::OwnLine;
    }
    if (is_single(rf.tok.prev_ends, ':') && l.in_case_labels) return Placement::AfterCaseLabel;
    return Placement::AfterCode;
}

}  // namespace

void write_preprocessor_line() {
    // The line is the lexer's token text; the lexer empties it once the line
    // has been written.
    const Cells& line = rf.tok.text;
    LayoutState& l = rf.layout;
    int entry_state = l.line_state;
    drop_held_indent();
    if (entry_state < kLineInclude) put_char('\n');
    // A continued line is part of the directive above it, even when it
    // happens to begin with '#'.
    bool tidied = !line.empty() && line[0] == '#' && !rf.tok.directive_goes_on;
    if (tidied) l.line_state = directive_line_state(line);
    if (entry_state == kLineInclude && l.line_state != kLineInclude) request_blank_line();
    rf.tok.newline_count = 0;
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
    CommentLine c;
    // The line's text is taken over from the token and its room given back
    // at the end, so that the token need not grow again for the next line.
    c.text.swap(rf.tok.text);
    c.entry_state = l.line_state;
    if (l.line_state != kLineCode && o.carried_blank == 1) {
        o.blank_after = 1;
        o.carried_blank = 0;
    }
    bool cut = !c.text.empty() && c.text.back() == '\n';
    if (cut) c.text.pop_back();
    c.length = length_of(c.text) - (cut ? 0 : 1);
    // Whether a line is decorative is told from its bytes, whatever columns
    // its characters take, as the noise is counted.
    const int bytes = static_cast<int>(c.text.size()) - (cut ? 0 : 1);
    c.decorative = bytes >= 10 && 2 * rf.tok.noise_count > bytes && !l.in_parameter_declarations;
    rf.tok.noise_count = 0;
    if (c.length >= width()) remove_leading_hard_spaces(c.text, c.length - width() + 1);
    if (rf.style.strip_comment_blanks) remove_leading_hard_spaces(c.text, length_of(c.text));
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

    l.line_state = c.decorative ? kLineDecorative : kLineComment;
    put_line_piece(c.text);
    put_char('\n');
    if (!ends_statement(rf.tok.prev_ends) && !l.after_condition) {
        put_blanks(o.continuation_column + rf.style.indent_size);
    }
    rf.tok.newline_count = 0;
    l.last_comment_length = c.remembered;
    c.text.clear();
    rf.tok.text.swap(c.text);
}

void request_blank_line() {
    if (rf.layout.line_state >= kLineComment) {
        rf.out.blank_before = 1;
    } else {
        rf.out.blank_after = 1;
    }
}

}  // namespace tarvelon::reformat
