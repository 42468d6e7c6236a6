/*
 * Draws the text, buttons, frames and option labels of the dialog on a text console. Text reaches
 * the console through write_text, while cursor and colours are set by direct platform calls. The
 * console's colour state is shared, so each routine that changes it puts back light grey text, and
 * black behind it if the background was changed. Callers can thus mix these routines in any order.
 */
#include "menu/screen.h"

#include <string>

#include "menu/fields.h"
#include "platform/platform.h"

namespace tarvelon::menu {

namespace {

constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';

void write_text(std::string_view text) { platform::console_write(text); }

// The guard matters because a negative count cast to size_t would become enormous; a count of zero
// or less writes nothing.
void write_repeated(char c, int count) {
    if (count > 0) write_text(std::string(static_cast<std::size_t>(count), c));
}

// Ends in light grey whatever the colour was before, so it cannot be nested inside a stretch drawn
// in another colour.
void write_in_colour(std::string_view text, int colour) {
    platform::console_set_text_colour(colour);
    write_text(text);
    platform::console_set_text_colour(kLightGrey);
}

// Only a bracket followed by a blank counts: "( )" matches, "(x)" does not.
bool opens_group(std::string_view text, std::size_t i) {
    char c = text[i];
    return (c == '(' || c == '[' || c == '<') && i + 1 < text.size() && text[i + 1] == ' ';
}

}  // namespace

void put_screen_char(int c) {
    char ch = static_cast<char>(c);
    write_text(std::string_view(&ch, 1));
}

void write_blanks(int count) { write_repeated(' ', count); }

void write_marked_line(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Without the cast, these bytes would be negative where char is signed and never pass the
        // test.
        if (static_cast<unsigned char>(text[i]) > 128) {
            write_in_colour(text.substr(i, 1), kRed);
            i += 1;
        } else if (opens_group(text, i)) {
            // At the end of the text substr yields fewer than three characters, and i may then
            // pass the size, which still ends the loop.
            write_in_colour(text.substr(i, 3), kCyan);
            i += 3;
        } else {
            put_screen_char(static_cast<unsigned char>(text[i]));
            i += 1;
        }
    }
    put_screen_char('\n');
}

void draw_button(int column, int row, std::string_view label) {
    // The cursor call takes the row first, the reverse of this function's parameters.
    platform::console_set_cursor(row, column);
    platform::console_set_background(kLightGrey);
    platform::console_set_text_colour(kBlack);
    write_text(label);
    platform::console_set_text_colour(kLightGrey);
    platform::console_set_background(kBlack);
}

void draw_frame(int left, int top, int right, int bottom, std::string_view title) {
    platform::console_set_text_colour(kRed);
    int length = static_cast<int>(title.size());
    platform::console_set_cursor(top, left);
    if (top == bottom) {
        write_repeated(kHorizontal, right - left + 1);
    } else if (left == right) {
        for (int row = top; row <= bottom; ++row) {
            platform::console_set_cursor(row, left);
            put_screen_char(static_cast<unsigned char>(kVertical));
        }
    } else {
        // A title that cannot be centred exactly gets the extra line on its right.
        put_screen_char(static_cast<unsigned char>(kTopLeft));
        // With left 0, right 20 and a title of 4, the runs are 7 and 8: 7 + 4 + 8 fills the 19
        // columns between the corners. The title must fit between them.
        write_repeated(kHorizontal, (right - left - length - 1) / 2);
        write_text(title);
        write_repeated(kHorizontal, (right - left - length) / 2);
        put_screen_char(static_cast<unsigned char>(kTopRight));
        for (int row = top + 1; row < bottom; ++row) {
            platform::console_set_cursor(row, left);
            put_screen_char(static_cast<unsigned char>(kVertical));
            platform::console_set_cursor(row, right);
            put_screen_char(static_cast<unsigned char>(kVertical));
        }
        platform::console_set_cursor(bottom, left);
        put_screen_char(static_cast<unsigned char>(kBottomLeft));
        write_repeated(kHorizontal, right - left - 1);
        put_screen_char(static_cast<unsigned char>(kBottomRight));
    }
    platform::console_set_text_colour(kLightGrey);
}

void draw_command_label(int slot, std::string_view label) {
    if (slot >= 1 && slot <= 8) {
        platform::console_set_cursor(slot + 1, 3);
    } else if (slot == 13) {
        platform::console_set_cursor(6, 17);
    } else {
        // Slots 9 to 12 land on rows 2 to 5, beside slots 1 to 4; slot 13 continues on row 6 but
        // is indented two columns.
        platform::console_set_cursor(slot - 7, 15);
    }
    write_in_colour(slot <= 5 && slot >= 1 ? "( ) " : "[ ] ", kCyan);
    write_text(label);
}

void draw_output_label(int slot, std::string_view label) {
    platform::console_set_cursor(slot + 1, 37);
    write_in_colour("( ) ", kCyan);
    write_text(label);
}

void move_to_field(int field) {
    // A number outside the table leaves the cursor where it was.
    if (field < 0 || field >= options::field::kFieldCount) return;
    platform::console_set_cursor(field_table[field].row, field_table[field].column);
}

}  // namespace tarvelon::menu
