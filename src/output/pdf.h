// src/output/pdf.h: the printouts as the pages of a PDF document.
//
// The sink hands every line of the printouts, each byte with its kind and
// font, to the PDF renderer (output/pdf_stream.h), a program of its own that
// draws the pages with cairo: the text printout's lines in the same columns,
// the program's line characters drawn in their cells, comments oblique, a
// header on every page (output/pdf/pages.h).
#pragma once

#include <memory>

#include "output/sink.h"

namespace tarvelon::output {

std::unique_ptr<Sink> make_pdf_sink();

}  // namespace tarvelon::output
