// tests/output/poppler.h: a PDF read back with poppler-utils, as a person
// checking a printout would: its text, its fonts, its pages, its pixels.
#pragma once

#include <string>
#include <vector>

namespace tarvelon::test {

// The output of a poppler tool run on the document (written to a file for
// it): `tool` is the command before the file's name ("pdftotext -layout"),
// `after` what follows the name ("-" for standard output).
std::string poppler(const std::string& tool, const std::string& pdf, const std::string& after = "");

// The text of the document as pdftotext reads it, as its lines that hold
// something: every page's lines, then "\f" for the page's end.
std::vector<std::string> pdf_lines(const std::string& pdf);

// The number pdfinfo gives after a label ("Pages", "Page size").
std::string pdf_info(const std::string& pdf, const std::string& label);

// A page drawn in shades of grey, a byte a pixel (0 black, 255 white), at
// `dpi` dots an inch: pdftoppm's picture of it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;
    int at(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
    // The darkest pixel of a rectangle, both corners included.
    int darkest(int x0, int y0, int x1, int y1) const;
};
Picture pdf_picture(const std::string& pdf, int page, int dpi);

// Whether the document is a PDF at all.
inline bool is_pdf(const std::string& bytes) { return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos; }

}  // namespace tarvelon::test
