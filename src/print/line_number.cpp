/*
 * Builds a line number field in a local buffer, four characters for the number and one for the
 * separator, and hands it to the output in one call, with its converted form alongside when the
 * output converts program characters.
 */
#include "print/line_number.h"

#include <cstdio>
#include <cstring>

#include "options/settings.h"
#include "output/channel.h"
#include "platform/platform.h"

namespace tarvelon::print {

namespace {

// As "%4d" would write n % 10000, with zeros for the blanks from 10000 on.
void format_number(int n, char* field) {
    // The remainder keeps the sign of n, and the digit loop below works only for values from zero
    // up.
    if (n < 0) {
        char wide[16];
        std::snprintf(wide, sizeof wide, "%4d", n % 10000);
        for (int i = 0; i < 4; ++i) field[i] = wide[i];
        return;
    }
    int rest = n % 10000;
    // 42 gives two blanks and 42, while 10042 leaves a rest of 42 and gives 0042.
    char fill = n >= 10000 ? '0' : ' ';
    for (int i = 3; i >= 0; --i) {
        if (i == 3 || rest > 0) {
            field[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } else {
            field[i] = fill;
        }
    }
}

}  // namespace

void print_line_number(int n, NumberStyle style) {
    char field[5];
    if (n == 0) {
        for (int i = 0; i < 4; ++i) field[i] = ' ';
    } else {
        format_number(n, field);
    }
    field[4] = style == NumberStyle::Normal
                   ? static_cast<char>(options::settings.profile.box_chars[options::kSingleVertical])
                   : ':';
    // Only the box style leaves the comment font for the field; it is put back afterwards so that
    // the comment's text goes on in it.
    bool in_comment = style == NumberStyle::Box && output::comment_font();
    if (in_comment) output::comment_font_off();
    output::tell_line_numbered(n);
    const std::string_view text(field, 5);
    if (output::program_chars_converted()) [[unlikely]] {
        // The digits and blanks stand as they are; only the field's last
        // character may take more bytes converted.
        char converted[4 + sizeof(platform::ConvertedForm)];
        std::memcpy(converted, field, 4);
        const platform::ConvertedForm& form = platform::converted_form(static_cast<unsigned char>(field[4]));
        // The whole form is copied whatever its length, so the buffer has room for all of it;
        // form.length alone decides how many bytes are sent.
        std::memcpy(converted + 4, &form, sizeof form);
        output::emit_program_text(text, std::string_view(converted, 4 + std::size_t{form.length}));
    } else {
        output::emit_program_text(text);
    }
    if (in_comment) output::comment_font_on();
}

}  // namespace tarvelon::print
