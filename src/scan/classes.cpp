#include "scan/classes.h"

#include <array>

namespace tarvelon::scan {

namespace {

enum : unsigned char { kLetter = 1, kDigit = 2, kSpace = 4, kXdigit = 8, kUpper = 16, kLower = 32 };

using ClassTable = std::array<unsigned char, 256>;

ClassTable ascii_classes() {
    ClassTable t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter | kUpper;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter | kLower;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit | kXdigit;
    for (int c : {'A', 'B', 'C', 'D', 'E', 'F', 'a', 'b', 'c', 'd', 'e', 'f'}) t[c] |= kXdigit;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = kSpace;
    return t;
}

ClassTable classes = ascii_classes();

bool has(int c, unsigned char bit) {
    return c >= 0 && c < 256 && (classes[c] & bit) != 0;
}

}  // namespace

bool is_letter(int c) { return has(c, kLetter); }
bool is_digit(int c) { return has(c, kDigit); }
bool is_xdigit(int c) { return has(c, kXdigit); }
bool is_alnum(int c) { return has(c, kLetter | kDigit); }
bool is_space(int c) { return has(c, kSpace); }
bool is_upper(int c) { return has(c, kUpper); }
bool is_lower(int c) { return has(c, kLower); }
int to_upper(int c) { return is_lower(c) ? c - 'a' + 'A' : c; }
int to_lower(int c) { return is_upper(c) ? c - 'A' + 'a' : c; }

void apply_reformatter_classes() {
    classes['\n'] &= static_cast<unsigned char>(~kSpace);
    classes['_'] |= kLetter;
}

void reset_classes() { classes = ascii_classes(); }

}  // namespace tarvelon::scan
