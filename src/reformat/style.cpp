// The layout style: the format text decoded, and the start state of every
// part of the reformatter for a new file.
#include "options/settings.h"
#include "output/channel.h"
#include "reformat/reformat.h"
#include "reformat/state.h"
#include "scan/classes.h"

namespace tarvelon::reformat {

// Decodes the format text into a style and gives each file a fresh reformatter state in the shared
// rf. decode_format_style replaces rf before storing the style, since the reset would wipe it, and
// starts the reader and the output line last, once style, classes and line width are set. Missing
// characters of the format text read as 0, so a short text still decodes.
ReformatState rf;

namespace {

using options::settings;

constexpr int kLowBits = 0x1F;

int char_at(const std::string& text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

int brace_style_of(int main_bits) {
    if (main_bits & 0x10) return 2;
    if (main_bits & 0x08) return 1;
    return 0;
}

// The four switch layouts in the order of the style screen's pictures.
int case_label_mode_of(int extra_bits) {
    static constexpr int kModes[4] = {2, 0, 3, 1};
    // 0x08 gives index 2, so mode 3; no bits give mode 2.
    return kModes[(extra_bits >> 2) & 3];
}

// "2aB@8": the 2 sets the indent, 'a' & 0x1F = 1 sets call_paren_space, 'B' is the layout, '@'
// gives no bits, and the closing 8 overrides the indent.
FormatStyle decode(const std::string& text) {
    FormatStyle style;
    style.indent_size = 4;
    std::size_t pos = 0;
    if (scan::is_digit(char_at(text, 0))) {
        style.indent_size = char_at(text, 0) - '0';
        pos = 1;
    }
    int main_bits = char_at(text, pos) & kLowBits;
    int layout = char_at(text, pos + 1);
    int extra_bits = char_at(text, pos + 2) & kLowBits;
    int last = char_at(text, pos + 3);
    if (pos + 3 < text.size() && scan::is_digit(last)) style.indent_size = last - '0';

    style.call_paren_space = main_bits & 1;
    style.else_body_own_line = (main_bits >> 1) & 1;
    style.no_blank_line_insertion = (main_bits >> 2) & 1;
    style.brace_style = brace_style_of(main_bits);
    style.decl_layout = scan::to_upper(layout);
    style.copy_blank_lines = extra_bits & 1;
    style.strip_comment_blanks = (extra_bits >> 1) & 1;
    style.case_label_mode = case_label_mode_of(extra_bits);
    return style;
}

}  // namespace

ClassSnapshot class_snapshot() {
    ClassSnapshot s{};
    for (int c = 0; c < 256; ++c) {
        unsigned bits = (scan::is_letter(c) ? 1u : 0u) | (scan::is_digit(c) ? 2u : 0u) |
                        (scan::is_space(c) ? 4u : 0u) | (scan::is_xdigit(c) ? 8u : 0u);
        s[static_cast<std::size_t>(c)] = static_cast<unsigned char>(bits);
    }
    return s;
}

Text to_text(std::string_view bytes) {
    Text t;
    t.reserve(bytes.size());
    // Without the unsigned step a negative char would sign-extend: 0xE9 would become 0xFFE9.
    for (char c : bytes) t.push_back(static_cast<unsigned char>(c));
    return t;
}

std::string to_bytes(std::u16string_view text) {
    std::string s;
    s.reserve(text.size());
    // Only the low byte survives: 0x0141 comes out as 0x41.
    for (char16_t c : text) s.push_back(c == kHardSpace ? ' ' : static_cast<char>(c & 0xFF));
    return s;
}

void reset_reformatter() {
    rf = ReformatState{};
    reset_lexer();
    reset_driver();
}

void decode_format_style(const std::string& format_text) {
    rf = ReformatState{};
    rf.style = decode(format_text);
    settings.indent_size = rf.style.indent_size;
    scan::apply_reformatter_classes();
    // A width out of range is replaced, not clamped: 121 becomes 80, not 120.
    if (settings.line_width < 10 || settings.line_width > 120) settings.line_width = 80;
    rf.measured = output::source_in_characters();
    start_reader();
    start_output_line();
}

}  // namespace tarvelon::reformat
