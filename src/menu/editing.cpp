/*
 * Shows the dialog's field values and runs the typing that changes them. Drawing turns the setting
 * behind a field's table row into text according to its kind, writes it in cyan and puts the
 * colour back to light grey. Editing loops over read_key until a key ends it, stores the value and
 * hands that key back for the caller to act on. Text and code lists are typed in the shared
 * edit_buffer and copied to the setting afterwards. Typing in a file entry can move current_field,
 * so it must be read again after an edit.
 */
#include "menu/editing.h"

#include <cstdio>

#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/screen.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::menu {

namespace {

using options::settings;

using namespace options::field;

constexpr int kTypedLimit = 80;
// The word lists stand on row 24 from column 3; a wider view would run off
// the screen.
constexpr int kWordListShownWidth = 75;

// The text of the field being edited; it holds whatever the field held,
// however long, while typing stops at 80 characters.
std::string edit_buffer;

void write_text(std::string_view text) { platform::console_write(text); }

void set_colour(int colour) { platform::console_set_text_colour(colour); }

std::string right_aligned(int value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", width, value);
    return buf;
}

int shown_width(int field) {
    if (field == kOperatorWords || field == kExclusionWords) return kWordListShownWidth;
    return field_table[field].width;
}

// The result points into text, so it must be written or copied before that string changes. An 80
// character text shown 75 wide loses its first 5 characters, which keeps the typing end in view.
std::string_view last_columns(std::string_view text, int width) {
    if (width < 0) width = 0;
    auto w = static_cast<std::size_t>(width);
    return text.size() > w ? text.substr(text.size() - w) : text;
}

bool is_file_entry(int field) { return field >= kFirstFileEntry && field <= kLastFileEntry; }

// The "File" choice says where a lone reformat goes: the reformatted file
// replaces its source, so no "kav.txt" is written.
void draw_file_output_label() {
    bool reformat_only = settings.reformat != 0 && settings.print_boxes == 0 &&
                         settings.print_side_bar == 0 && settings.make_tree == 0 &&
                         settings.make_index == 0;
    // The shorter label is padded with blanks to wipe the file name left by the longer one.
    draw_output_label(2, reformat_only ? "File          " : "File 'kav.txt'");
}

std::string number_view(const DialogField& f) {
    int value = *f.number;
    // A 0 counts as no value in three column fields; narrower ones show it as a digit.
    if (value == 999 || (value == 0 && f.width == 3)) return "N/A";
    return right_aligned(value, f.width);
}

std::string text_view(const std::string& text, int width) {
    if (text.empty()) {
        // At least one character is made, even for a width of 0, because the next step writes '>'
        // into it.
        std::string empty(static_cast<std::size_t>(width > 1 ? width : 1), ' ');
        empty[0] = '>';
        return empty;
    }
    return std::string(last_columns(text, width));
}

std::string code_list_view(const std::string& codes, int width) {
    std::string text = options::format_code_list(codes);
    // Returning here also guards the padding below: for a text longer than the width, the unsigned
    // subtraction would wrap to a huge count.
    if (static_cast<int>(text.size()) >= width) return std::string(last_columns(text, width));
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

std::string field_view(int field) {
    const DialogField& f = field_table[field];
    switch (f.kind) {
        case kCheckBox: return *f.number != 0 ? "*" : " ";
        // All fields of one choice group share a number that holds the index of the chosen field,
        // so at most one of them shows the mark.
        case kChoice: return *f.number == field ? "*" : " ";
        case kNumber: return number_view(f);
        case kText: return text_view(*f.text, shown_width(field));
        case kCodeList: return code_list_view(*f.text, f.width);
        default: return "";
    }
}

// Reads a typed code list the way the option language reads one, without
// disturbing the option text that the parser may still be reading.
std::string code_list_from_text(const std::string& text) {
    options::OptionSource saved = options::source;
    options::use_option_text(text);
    std::string codes = options::read_code_list();
    options::source = saved;
    return codes;
}

int to_upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// A name without an extension gets ".C"; a leading "." or ".." is a
// directory, not an extension.
bool has_extension(std::string_view name) {
    // For "..\FOO" the test sees "\FOO", finds no dot, and the name becomes "..\FOO.C".
    if (!name.empty() && name[0] == '.') name = name.size() > 2 ? name.substr(2) : std::string_view();
    return name.find('.') != std::string_view::npos;
}

// A name typed into an empty entry joins the names above it, so the entries
// stay filled from the top.
void move_edit_up(int& row) {
    // With two entries filled and the cursor on the fifth, this stops at the third. The row
    // follows in step because the entries stand on consecutive rows.
    while (current_field > kFirstFileEntry && field_table[current_field - 1].text->empty()) {
        current_field -= 1;
        row -= 1;
    }
}

void show_end(int column, int row, const std::string& buffer, int width) {
    platform::console_set_cursor(row, column);
    write_text(last_columns(buffer, width));
}

void show_blank_at(int column, int row) {
    platform::console_set_cursor(row, column);
    write_text(" ");
    platform::console_set_cursor(row, column);
}

// edit_text may move current_field up to the first free entry, so the text is stored there and not
// under field. Both entries are then redrawn: the new one with any added ".C", the old one as
// empty.
int edit_text_field(int field) {
    edit_buffer = *field_table[field].text;
    int key = edit_text(field_table[field].column, field_table[field].row, edit_buffer, shown_width(field));
    *field_table[current_field].text = edit_buffer;
    if (is_file_entry(field)) {
        draw_field(current_field);
        if (current_field != field) draw_field(field);
    }
    return key;
}

int edit_code_list_field(int field) {
    // The bytes become text before they are cleared; the typed text is parsed back into bytes once
    // the edit ends.
    edit_buffer = options::format_code_list(*field_table[field].text);
    field_table[field].text->clear();
    int key = edit_text(field_table[field].column, field_table[field].row, edit_buffer, field_table[field].width);
    *field_table[field].text = code_list_from_text(edit_buffer);
    // What was typed beyond the last valid number is not kept: the field
    // shows the list as it now stands.
    draw_field(field);
    return key;
}

}  // namespace

int read_key() {
    int c = platform::read_key_byte();
    if (c != 0) return c;
    // A zero byte announces a special key whose code follows. Setting the top bit keeps it apart
    // from plain characters: 72 becomes 200, which is kKeyUp.
    int key = platform::read_key_byte() | 0x80;
    if (platform::alt_held()) key = (key + 64) & 0xFF;
    return key;
}

void draw_field(int field) {
    if (field < 0 || field >= kFieldCount) return;
    if (field == kFileChoice) draw_file_output_label();
    if (field_table[field].column < 0) return;
    set_colour(kCyan);
    move_to_field(field);
    write_text(field_view(field));
    set_colour(kLightGrey);
}

// Returns the key that ended the edit, or 0 for kinds without typing. The number editor takes its
// field from current_field, so field must be the current one.
int edit_field(int field) {
    switch (field_table[field].kind) {
        case kNumber: return edit_number();
        case kText: return edit_text_field(field);
        case kCodeList: return edit_code_list_field(field);
        default: return 0;
    }
}

int edit_number() {
    int field = current_field;
    const DialogField& f = field_table[field];
    // The remainder drops the oldest digit when the field is full: typing 1, 2, 3, 4 in three
    // columns leaves 234.
    int modulus = f.width == 1 ? 10 : f.width == 2 ? 100 : 1000;
    int value = *f.number;
    bool typed = false;
    int key;
    while (true) {
        set_colour(kCyan);
        move_to_field(field);
        write_text(right_aligned(value, f.width));
        platform::console_set_cursor(f.row, f.column + f.width - 1);
        key = read_key();
        if (key == kKeyBackspace) {
            value /= 10;
            continue;
        }
        if (key < '0' || key > '9') break;
        // The first digit replaces the old value instead of extending it.
        if (!typed) value = 0;
        typed = true;
        value = (value * 10 + (key - '0')) % modulus;
    }
    set_colour(kLightGrey);
    // Without a typed digit nothing is stored, and the redraw brings back the stored value, "N/A"
    // included.
    if (!typed) {
        draw_field(field);
        return key;
    }
    // The layout style keeps the indentation as one digit.
    bool clamped = field == kIndentSize && value > 9;
    if (clamped) value = 9;
    *f.number = value;
    if (clamped) draw_field(field);
    // The digit must be stored before this call; false keeps it from being put back to 1.
    if (field == kSubtypeDigit) select_printer_type(false);
    return key;
}

// Edits buffer in place until a key below 32 or above 128 arrives. Whatever that key is, the typed
// text stays in buffer.
int edit_text(int column, int row, std::string& buffer, int width) {
    bool file_entry = is_file_entry(current_field);
    bool first_pending = file_entry && buffer.empty();
    set_colour(kCyan);
    platform::console_set_cursor(row, column);
    if (buffer.empty()) {
        show_blank_at(column, row);
    } else {
        write_text(last_columns(buffer, width));
    }
    int key;
    while (true) {
        key = read_key();
        int n = static_cast<int>(buffer.size());
        if (key == kKeyBackspace) {
            if (n > 0) buffer.pop_back();
            n = static_cast<int>(buffer.size());
            if (n >= width) {
                show_end(column, row, buffer, width);
            } else {
                show_blank_at(column + n, row);
            }
            continue;
        }
        if (key < 32 || key > 128) break;
        // Checked before anything is appended, so a longer text that was already there can still
        // be shortened.
        if (n >= kTypedLimit) continue;
        if (file_entry && key == kKeySpace) continue;
        if (first_pending) {
            first_pending = false;
            // Moves current_field and the local row on the first accepted character, before it is
            // drawn, so the echo appears in the right entry.
            move_edit_up(row);
        }
        if (file_entry) key = to_upper(key);
        buffer += static_cast<char>(key);
        n += 1;
        if (n >= width) {
            show_end(column, row, buffer, width);
        } else {
            platform::console_set_cursor(row, column + n - 1);
            put_screen_char(key);
        }
    }
    // Runs after the loop, so the extension is not on screen yet; edit_text_field redraws file
    // entries for that.
    if (file_entry && !buffer.empty() && !has_extension(buffer)) buffer += ".C";
    set_colour(kLightGrey);
    return key;
}

}  // namespace tarvelon::menu
