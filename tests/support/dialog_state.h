// tests/support/dialog_state.h: puts back what the dialog tests change, for the
// tests that run after them in the same process.
#pragma once

#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "options/file_list.h"
#include "run/driver.h"

namespace tarvelon::test {

inline void leave_dialog_state() {
    run::reset_run();
    options::set_defaults();
    menu::set_up_field_table();
    platform::console_use_memory_only(false);
}

}  // namespace tarvelon::test
