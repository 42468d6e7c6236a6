// src/menu/screen.h: the primitives every dialog screen is drawn with.
#pragma once

#include <string_view>

namespace tarvelon::menu {

constexpr int kBlack = 0;
constexpr int kCyan = 3;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;

void put_screen_char(int c);
void write_blanks(int count);
// Writes the text with graphics in red and "( )"-style groups in cyan, then a newline.
void write_marked_line(std::string_view text);
void draw_button(int column, int row, std::string_view label);
void draw_frame(int left, int top, int right, int bottom, std::string_view title);
void draw_command_label(int slot, std::string_view label);
void draw_output_label(int slot, std::string_view label);
void move_to_field(int field);

}  // namespace tarvelon::menu
