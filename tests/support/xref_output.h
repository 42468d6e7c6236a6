// tests/support/xref_output.h: pieces of expected printouts shared by the
// cross-reference and normal printout tests.
#pragma once

#include <string>
#include <vector>

#include "harness.h"   // title()

namespace tarvelon::test {

inline std::string rule(int n, char c = '\xC4') {
    return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c);
}

// The index around its two sections.
inline std::string index_of(const std::string& functions, const std::string& others) {
    return "\n\n\n" + functions + "\n" + others + "\n\n\n";
}

// The call tree around its trees, each already followed by its two line ends.
inline std::string tree_of(const std::string& trees) { return "\n\n\n" + trees; }

// A name followed by blanks up to the column where its references start.
inline std::string pad(const std::string& head, std::size_t column) {
    return head + std::string(column > head.size() ? column - head.size() : 1, ' ');
}

// main calls init and run, init calls read_cfg and log, run calls log and
// step; the line of each definition is its place in the text.
inline const std::string kCallExample =
    "void log(void);\n"
    "void read_cfg(void) { }\n"
    "void log(void) { }\n"
    "void init(void) { read_cfg(); log(); }\n"
    "void run(void) { log(); step(); }\n"
    "void step(void) { }\n"
    "int main(void) { init(); run(); }\n";

inline const std::string kOn = "\x1b" "4";    // the default profile's comment font
inline const std::string kOff = "\x1b" "5";

}  // namespace tarvelon::test
