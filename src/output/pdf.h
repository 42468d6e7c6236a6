// src/output/pdf.h: the printouts as the pages of a PDF document.
//
// The pages show the lines of the text printout in the same columns, set in
// a monospace font: the program's line characters (box edges, side bars,
// the tree's lines) are drawn as lines in their character cells, source text
// shows as its characters, comments in the oblique face. Every page has a
// header line naming the file, the date and the page number. The document is
// written through output::write_document when the run finishes it.
#pragma once

#include <memory>

#include "output/sink.h"

namespace tarvelon::output {

std::unique_ptr<Sink> make_pdf_sink();

}  // namespace tarvelon::output
