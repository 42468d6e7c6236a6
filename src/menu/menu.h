// src/menu/menu.h: the dialog shown when the program starts without arguments.
#pragma once

namespace tarvelon::menu {

// Runs the dialog; returns the key that ended it: 13 (run) or 27 (quit).
int run_dialog();

}  // namespace tarvelon::menu
