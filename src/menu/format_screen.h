// src/menu/format_screen.h: the screen of layout pictures.
#pragma once

namespace tarvelon::menu {

// The members from brace to blank_line hold the number of the chosen field, not an index; the
// defaults match the format text "da`".
struct FormatChoices {
    int brace = 58;
    int declaration = 61;
    int case_label = 66;
    int call_spacing = 71;
    int else_choice = 73;
    int blank_line = 75;
    int remove_blanks = 0;
    int copy_blanks = 0;
};
extern FormatChoices format_choices;

void show_format_screen();
void load_format_choices();
void store_format_choices();

}  // namespace tarvelon::menu
