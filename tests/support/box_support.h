// tests/support/box_support.h: helpers shared by the box and side-bar
// printout tests.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace tarvelon::test {

// The printout without the file's title (a line end, the title line and
// two empty lines).
inline std::string body_of(const std::string& out) {
    std::size_t end = out.find("\n\n\n", 1);
    return end == std::string::npos ? out : out.substr(end + 3);
}

// Expected outputs are written with the box characters as they look; the
// program writes their code page 437 bytes.
inline std::string cp437(const std::string& text) {
    struct Glyph { const char* utf8; char byte; };
    static const Glyph glyphs[] = {
        {"┌", '\xDA'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"┘", '\xD9'}, {"─", '\xC4'},
        {"│", '\xB3'}, {"╔", '\xC9'}, {"╗", '\xBB'}, {"╚", '\xC8'}, {"╝", '\xBC'},
        {"═", '\xCD'}, {"║", '\xBA'}, {"├", '\xC3'},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Glyph& g : glyphs) {
            std::string u = g.utf8;
            if (text.compare(i, u.size(), u) == 0) {
                out += g.byte;
                i += u.size();
                found = true;
                break;
            }
        }
        if (!found) out += text[i++];
    }
    return out;
}

// The box printout's example: a function with a loop.
inline const std::string kBoxExample =
    "int main(void)\n"
    "{\n"
    "    int i;\n"
    "    for (i = 0; i < 3; i++) {\n"
    "        total += i;\n"
    "    }\n"
    "    return 0;\n"
    "}\n";

// Joins lines, each followed by a line end.
inline std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const std::string& l : ls) {
        out += l;
        out += '\n';
    }
    return out;
}

inline std::string printout(std::vector<std::string> options, const std::string& source) {
    options.insert(options.begin(), "/S");
    return body_of(run_on_source(options, source).out);
}

}  // namespace tarvelon::test
