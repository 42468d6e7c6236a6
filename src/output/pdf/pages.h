// src/output/pdf/pages.h: the pages of a PDF printout, drawn with cairo (the
// renderer program's half; see output/pdf_stream.h).
//
// The pages show the lines of the text printout in the same columns, set in
// a monospace font found through fontconfig (DejaVu Sans Mono): the
// program's line characters (box edges, side bars, the tree's lines) are
// drawn as lines in their character cells, source text shows as its
// characters, comments in the oblique face. Every page has a header line
// naming the file, the date and the page number.
#pragma once

#include <memory>
#include <string_view>

#include "output/pdf_stream.h"

namespace tarvelon::output::pdf {

// Where the document's bytes go; false when they cannot be written.
using WriteBytes = bool (*)(std::string_view bytes);

struct Pages;
struct PagesDeleter {
    void operator()(Pages* pages) const;
};
using PagesHandle = std::unique_ptr<Pages, PagesDeleter>;

// Nothing is drawn, and nothing written, until the first line.
PagesHandle make_pages(const Layout& layout, WriteBytes write);
// A line of the printout: its bytes and a style a byte.
void put_line(Pages& pages, std::string_view bytes, std::string_view styles);
// The page ends here (when it holds anything).
void end_page(Pages& pages);
// The next pages show another file or listing: a new page, its number 1.
void begin_heading(Pages& pages, std::string_view name);
// The document complete; false when it could not be written.
bool finish_pages(Pages& pages);

}  // namespace tarvelon::output::pdf
