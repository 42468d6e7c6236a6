// src/menu/dialog.h: the dialog loop's state and the printer type action.
#pragma once

namespace tarvelon::menu {

enum DialogMode { kModeNormal = 0, kModeExitPrompt = 1, kModeFormatScreen = -1 };
extern int dialog_mode;

void draw_main_screen();
// Installs the profile of the chosen printer type and shows what it sets;
// reset_subtype puts the type's sub-type digit back to 1.
void select_printer_type(bool reset_subtype);
// Builds the equivalent command line of the choices and shows it on rows 23
// and 24, with the fields that building it changed.
void show_command_line();

}  // namespace tarvelon::menu
