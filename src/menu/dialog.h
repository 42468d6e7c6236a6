// src/menu/dialog.h: the dialog loop's state and the printer type action.
#pragma once

namespace tarvelon::menu {

enum DialogMode { kModeNormal = 0, kModeExitPrompt = 1, kModeFormatScreen = -1 };
extern int dialog_mode;

void draw_main_screen();
void apply_printer_type(bool show, bool reset);

}  // namespace tarvelon::menu
