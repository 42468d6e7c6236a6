// src/scan/classes.h: the program's one table of character classes.
//
// The ASCII C classes; bytes of 0x80 and above are neither letters, digits nor
// white space. The reformatter makes its two changes to this table when it
// starts on a file, and they stay for the rest of the run.
#pragma once

namespace tarvelon::scan {

bool is_letter(int c);
bool is_digit(int c);
bool is_xdigit(int c);
bool is_alnum(int c);
bool is_space(int c);
bool is_upper(int c);
bool is_lower(int c);
int to_upper(int c);
int to_lower(int c);

// The newline stops being white space and '_' becomes a letter.
void apply_reformatter_classes();
// Back to the start of the run (tests).
void reset_classes();

}  // namespace tarvelon::scan
