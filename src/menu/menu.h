// src/menu/menu.h: the dialog shown when the program starts without arguments.
#pragma once

namespace tarvelon::menu {

// Runs the dialog; returns the key that ended it: 13 (run) or 27 (quit).
// The field table is linked to the settings and the file entries that
// KAV.BAT was read into, and the format choices are taken from the format
// text.
int run_dialog();
// Back to the start of the run.
void reset_menu();

}  // namespace tarvelon::menu
