#include "print/line_number.h"

#include <cstdio>

#include "options/settings.h"
#include "run/channel.h"

namespace tarvelon::print {

void print_line_number(int n, NumberStyle style) {
    char field[16];
    if (n == 0) {
        std::snprintf(field, sizeof field, "    ");
    } else {
        std::snprintf(field, sizeof field, "%4d", n % 10000);
        if (n >= 10000) {
            for (int i = 0; i < 4; ++i) {
                if (field[i] == ' ') field[i] = '0';
            }
        }
    }
    field[4] = style == NumberStyle::Normal
                   ? static_cast<char>(options::settings.profile.box_chars[options::kSingleVertical])
                   : ':';
    field[5] = '\0';
    bool in_comment = style == NumberStyle::Box && run::comment_font();
    if (in_comment) run::comment_font_off();
    run::emit_text(std::string_view(field, 5));
    if (in_comment) run::comment_font_on();
}

}  // namespace tarvelon::print
