// src/output/pdf_stream.h: the printouts' lines as the PDF renderer reads
// them.
//
// The pages are drawn by a program of their own (tarvelon-pdf), so that the
// printing program carries no drawing library and starts as fast as before.
// The printing program writes this stream to the renderer's standard input;
// the renderer writes the PDF to its standard output, which is where the
// document goes (its file, standard output, the printer).
//
// The stream begins with the layout, one line of text:
//     "TARVELON-PDF 1 <columns> <page length> <paper>\n"
// (page length 0: full sheets; paper a4, letter or system). Records follow,
// each a kind byte, and for the kinds with data a length of four bytes (low
// byte first) and the data:
//     'L' a line: n bytes of text, then n bytes of their styles
//     'P' the end of a page asked for (a form feed)
//     'H' a heading: the name of the file or listing the next pages show
// The end of the stream finishes the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelon::output::pdf {

// Each byte of a line has a style: source text or the program's own
// characters, in the comment font or not.
constexpr unsigned char kSourceStyle = 0;
constexpr unsigned char kProgramStyle = 1;
constexpr unsigned char kCommentStyle = 2;

constexpr char kLineRecord = 'L';
constexpr char kPageRecord = 'P';
constexpr char kHeadingRecord = 'H';
constexpr std::string_view kStreamName = "TARVELON-PDF";
constexpr int kStreamVersion = 1;

struct Layout {
    int columns = 80;          // the printout's width
    int page_length = 0;       // lines a page; 0 for full sheets
    std::string paper = "system";
};

inline std::string layout_line(const Layout& layout) {
    return std::string(kStreamName) + " " + std::to_string(kStreamVersion) + " " + std::to_string(layout.columns) +
           " " + std::to_string(layout.page_length) + " " + layout.paper + "\n";
}

inline void append_length(std::string& out, std::size_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

inline std::size_t read_length(std::string_view four) {
    std::size_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(four[static_cast<std::size_t>(i)]);
    return n;
}

}  // namespace tarvelon::output::pdf
