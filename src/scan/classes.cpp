/*
 * Builds the table of class bits at compile time and changes or restores it in place, so that a
 * change shows at once in the header's inline tests.
 */
#include "scan/classes.h"

namespace tarvelon::scan {

namespace {

using namespace class_bits;
using ClassTable = std::array<unsigned char, 256>;

constexpr ClassTable ascii_classes() {
    ClassTable t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter | kUpper;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter | kLower;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit | kXdigit;
    // Added with |=, so the letters keep their other bits: 'A' ends as 1 + 16 + 8 = 25.
    for (int c : {'A', 'B', 'C', 'D', 'E', 'F', 'a', 'b', 'c', 'd', 'e', 'f'}) t[c] |= kXdigit;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = kSpace;
    return t;
}

}  // namespace

constinit std::array<unsigned char, 256> class_bits::table = ascii_classes();

void apply_reformatter_classes() {
    table['\n'] &= static_cast<unsigned char>(~kSpace);
    // '_' gets no case bit, so to_upper and to_lower leave it unchanged.
    table['_'] |= kLetter;
}

void reset_classes() { table = ascii_classes(); }

}  // namespace tarvelon::scan
