// src/reformat/reformat.h: the reformatter, as the run driver sees it.
#pragma once

#include <string>

namespace tarvelon::reformat {

// Lays the current input file out in the style of the format text, through
// the output channel, and offers to put the result in place of the source.
void reformat_file(const std::string& format_text);
// Back to the start of the run.
void reset_reformatter();
// Whether a file compared by --check or --diff would change.
bool a_file_would_change();

}  // namespace tarvelon::reformat
