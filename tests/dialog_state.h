// tests/dialog_state.h: puts back what the dialog tests change, for the
// tests that run after them in the same process.
#pragma once

#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "run/file_list.h"

namespace tarvelon::test {

inline void leave_dialog_state() {
    using options::settings;
    options::set_defaults();
    settings.use_italics = 0;
    settings.output_choice = options::kChoiceNone;
    settings.printer_subtype = 0;
    settings.exclusion_list.clear();
    settings.operator_words.clear();
    options::use_option_text("");
    run::clear_file_list();
    menu::set_up_field_table();
    menu::dialog_mode = menu::kModeNormal;
    menu::format_choices = menu::FormatChoices{};
    platform::console_use_memory_only(false);
}

}  // namespace tarvelon::test
