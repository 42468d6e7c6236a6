/*
 * Draws the format style screen and translates between its choices and the short format text kept
 * in the settings. load_format_choices unpacks that text into format_choices, the fields on the
 * screen show and change those values, and store_format_choices packs them again. Until the store
 * runs, changed choices are not in the format text. Loading and storing must agree on every bit,
 * and a new choice needs a place in both.
 */
#include "menu/format_screen.h"

#include <string>
#include <vector>

#include "menu/editing.h"
#include "menu/fields.h"
#include "menu/screen.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::menu {

// The group members hold the field number of the chosen picture, while the two blank line boxes
// hold 0 or 1. The field table points into this object.
FormatChoices format_choices;

namespace {

using options::settings;

// The screen's pictures tie each choice to a fixed bit of the format text.
using namespace options::field;

constexpr int kScreenWidth = 79;
constexpr int kDefaultIndent = 4;

constexpr const char* kVowels = "aeiou";

// One byte each in the code page 437 line drawing set. The lengths rely on that: rule(46), a tee
// and rule(32) make exactly the 79 of kScreenWidth.
const std::string kH = "\xC4";
const std::string kV = "\xB3";
const std::string kTeeDown = "\xC2";
const std::string kTeeUp = "\xC1";
const std::string kTeeRight = "\xC3";

std::string rule(int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += kH;
    return line;
}

// Built on the first call and then reused. The field table holds matching rows and columns, for
// example row 20, column 19 for the indentation size, so a moved picture needs its fields moved
// too.
const std::vector<std::string>& screen_lines() {
    static const std::vector<std::string> lines = {
        "Select your options, and hit ESC to finish: < >",
        rule(46) + kTeeDown + rule(32),
        "if (cond)      if (cond) {      if (cond) {   " + kV + " else            else dothat();",
        "{                 dothis();        dothis();  " + kV + "     dothat();",
        "  dothis();    }                } else {      " + kTeeRight + rule(32),
        "}              else ...            dothat();  " + kV + " func ( );    func( );/*spaces*/",
        rule(46) + kTeeUp + rule(32),
        "{   decs here;   { decs here;    {              {              {",
        "                                    decs here;    decs here;   decs here;",
        "    code(here);      code(here);",
        "                                    code(here);      code(here);   code(here);",
        rule(79),
        "switch (ch) {        switch (ch) {       switch(ch) {       switch(ch) {",
        "  case 'A': code;        case 'A': code;     case 'A':      case 'A': code;",
        "     /* TAB" + kH + "^aligned */  case 'B': code;         code;      case 'B': code;",
        rule(42) + kTeeDown + rule(36),
        "Copy Blank Lines from input file:    [ ]  " + kV + " code();           code();",
        "Remove leading blanks from comments: [ ]  " + kV + "                   while (cond) {",
        "                                          " + kV + " while (cond) {        ....",
        "Indentation Size: __                      " + kV + "     ....          /* Blank lines */",
    };
    return lines;
}

// Each line but the first fills the row, so nothing of the main screen
// shows through.
std::string filled(const std::string& line, bool first) {
    std::string text = line;
    if (!first && static_cast<int>(text.size()) < kScreenWidth) text.resize(kScreenWidth, ' ');
    return text;
}

// Past the end it gives 0, so a short or empty format text reads as having no bits set. The
// unsigned cast keeps high characters from turning negative.
int char_at(const std::string& text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// The format text holds one decimal digit for the indentation.
int indent_digit() {
    int size = settings.indent_size;
    if (size > 9) size = 9;
    if (size < 0) size = 0;
    return size;
}

}  // namespace

void show_format_screen() {
    platform::console_clear();
    platform::console_set_cursor(1, 1);
    const std::vector<std::string>& lines = screen_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) write_marked_line(filled(lines[i], i == 0));
    for (int field = kFirstFormatField; field <= kLastFormatField; ++field) {
        const DialogField& f = field_table[field];
        // Set again for each field because draw_field ends in light grey.
        platform::console_set_text_colour(kCyan);
        if (f.kind == kChoice) {
            // Starting one column to the left puts the mark that draw_field writes between the
            // brackets; drawn afterwards, the brackets would erase it.
            platform::console_set_cursor(f.row, f.column - 1);
            platform::console_write("( )");
        }
        draw_field(field);
        platform::console_set_text_colour(kLightGrey);
    }
}

void load_format_choices() {
    const std::string& text = settings.format_text;
    int fourth = char_at(text, 3);
    // Without a digit in fourth place the indentation size keeps its present value.
    if (fourth >= '0' && fourth <= '9') settings.indent_size = fourth - '0';
    int m = char_at(text, 0);
    FormatChoices& c = format_choices;
    // Bit 16 is tested first and wins if bit 8 is set too. The letter 'i' (0x69) has bits 1 and 8
    // on top of 0x60, so it gives kBraceAtEnd and kCallSpace.
    c.brace = (m & 16) ? kElseOnBraceLine : (m & 8) ? kBraceAtEnd : kBracesUnder;
    c.call_spacing = (m & 1) ? kCallSpace : kCallNoSpace;
    c.else_choice = (m & 2) ? kElseBodyOwnLine : kElseBodySameLine;
    c.blank_line = (m & 4) ? kNoBlankLines : kBlankLines;
    int second = char_at(text, 1);
    const char* vowel = second != 0 ? std::char_traits<char>::find(kVowels, 5, static_cast<char>(second)) : nullptr;
    // The position of the vowel is the offset in the group: 'i' gives the third declaration style.
    // A missing or different letter gives the first.
    c.declaration = kFirstDeclaration + (vowel != nullptr ? static_cast<int>(vowel - kVowels) : 0);
    int x = char_at(text, 2);
    c.copy_blanks = x & 1;
    c.remove_blanks = (x >> 1) & 1;
    // Bits 4 and 8 form a number from 0 to 3. For 'm' (0x6D, 109), 109 / 4 is 27 and 27 % 4 is 3,
    // the fourth case style; the 0x60 part drops out.
    c.case_label = kFirstCaseLabel + (x / 4) % 4;
}

void store_format_choices() {
    const FormatChoices& c = format_choices;
    // 0x60 shares no bit with the flags added below, so loading can test them directly. Brace at
    // end, a call space, the second declaration style, copied blanks and a size of 2, with the
    // other choices adding nothing, give "iea2".
    int main = 0x60;
    if (c.call_spacing == kCallSpace) main += 1;
    if (c.else_choice == kElseBodyOwnLine) main += 2;
    if (c.blank_line == kNoBlankLines) main += 4;
    if (c.brace == kBraceAtEnd) main += 8;
    if (c.brace == kElseOnBraceLine) main += 16;
    int declaration = c.declaration - kFirstDeclaration;
    // Keeps the index inside the five vowels.
    if (declaration < 0 || declaration > 4) declaration = 0;
    int extra = 0x60;
    if (c.copy_blanks) extra += 1;
    if (c.remove_blanks) extra += 2;
    int case_bits = c.case_label - kFirstCaseLabel;
    if (case_bits == 1 || case_bits == 3) extra += 4;
    if (case_bits == 2 || case_bits == 3) extra += 8;
    std::string text;
    text += static_cast<char>(main);
    text += kVowels[declaration];
    text += static_cast<char>(extra);
    // A size of two digits cannot be carried: it is kept at the largest one.
    settings.indent_size = indent_digit();
    // The default size is left out, so the text then has three characters instead of four.
    if (settings.indent_size != kDefaultIndent) text += static_cast<char>('0' + settings.indent_size);
    settings.format_text = text;
}

}  // namespace tarvelon::menu
