// src/scan/classes.h: the program's one table of character classes.
//
// The ASCII C classes; bytes of 0x80 and above are neither letters, digits nor
// white space. The reformatter makes its two changes to this table when it
// starts on a file, and they stay for the rest of the run.
#pragma once

#include <array>

namespace tarvelon::scan {

// The table itself, open to the tests below only: every printout asks
// about each character it reads, so the tests are inline.
namespace class_bits {
enum : unsigned char { kLetter = 1, kDigit = 2, kSpace = 4, kXdigit = 8, kUpper = 16, kLower = 32 };
extern std::array<unsigned char, 256> table;
inline bool has(int c, unsigned char bit) {
    return static_cast<unsigned>(c) < 256u && (table[static_cast<unsigned>(c)] & bit) != 0;
}
}  // namespace class_bits

inline bool is_letter(int c) { return class_bits::has(c, class_bits::kLetter); }
inline bool is_digit(int c) { return class_bits::has(c, class_bits::kDigit); }
inline bool is_xdigit(int c) { return class_bits::has(c, class_bits::kXdigit); }
inline bool is_alnum(int c) { return class_bits::has(c, class_bits::kLetter | class_bits::kDigit); }
inline bool is_space(int c) { return class_bits::has(c, class_bits::kSpace); }
inline bool is_upper(int c) { return class_bits::has(c, class_bits::kUpper); }
inline bool is_lower(int c) { return class_bits::has(c, class_bits::kLower); }
inline int to_upper(int c) { return is_lower(c) ? c - 'a' + 'A' : c; }
inline int to_lower(int c) { return is_upper(c) ? c - 'A' + 'a' : c; }

// The newline stops being white space and '_' becomes a letter.
void apply_reformatter_classes();
// Back to the start of the run (tests).
void reset_classes();

}  // namespace tarvelon::scan
