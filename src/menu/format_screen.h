// src/menu/format_screen.h: the screen of layout pictures.
#pragma once

#include "options/fields.h"

namespace tarvelon::menu {

// Each choice is the number of the field that is chosen.
struct FormatChoices {
    int brace = options::field::kBracesUnder;
    int declaration = options::field::kFirstDeclaration;
    int case_label = options::field::kFirstCaseLabel;
    int call_spacing = options::field::kCallNoSpace;
    int else_choice = options::field::kElseBodySameLine;
    int blank_line = options::field::kNoBlankLines;
    int remove_blanks = 0;
    int copy_blanks = 0;
};
extern FormatChoices format_choices;

void show_format_screen();
void load_format_choices();
void store_format_choices();

}  // namespace tarvelon::menu
