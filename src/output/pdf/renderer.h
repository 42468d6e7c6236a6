// src/output/pdf/renderer.h: the PDF renderer program's work: the stream of
// output/pdf_stream.h from its standard input, the document to its standard
// output.
#pragma once

namespace tarvelon::output::pdf {

// The exit code: 0 when the document is complete.
int run_renderer();

}  // namespace tarvelon::output::pdf
