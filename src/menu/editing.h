// src/menu/editing.h: reading keys, showing and editing field values.
#pragma once

#include <string>

namespace tarvelon::menu {

int read_key();
void draw_field(int field);
int edit_field(int field);
int edit_number();
int edit_text(int column, int row, std::string& buffer, int width);

}  // namespace tarvelon::menu
