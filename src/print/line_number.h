// src/print/line_number.h: the five-character line number field.
#pragma once

namespace tarvelon::print {

enum class NumberStyle { Normal, Box, SideBar };

// Writes the field for line n (four blanks for 0) and its separator: the
// single vertical in the normal printout, ':' in the others.
void print_line_number(int n, NumberStyle style);

}  // namespace tarvelon::print
