// src/output/html.h: the HTML view, an output sink that makes one document
// of the printouts, the call tree and the index.
#pragma once

#include <memory>
#include <string>

#include "output/sink.h"

namespace tarvelon::output {

// The sink writes the document when the output is closed: to standard
// output when `path` is "-", else into that file (`own_name`: the program's
// own kav.html, not a name the user gave). A document that could not be
// written is reported on the error stream, and the sink's written() is then
// false.
std::unique_ptr<Sink> make_html_sink(std::string path, bool own_name);

}  // namespace tarvelon::output
