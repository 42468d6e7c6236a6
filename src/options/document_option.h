// src/options/document_option.h: the command-line words that ask for a
// document in place of the text output.
#pragma once

#include <string>
#include <vector>

namespace tarvelon::options {

// Takes "--html", and with it "-o FILE" or "--output=FILE", out of the
// command-line words before the first "--", into the settings
// (`document`, `output_path`). The DOS option language never sees them.
void take_document_options(std::vector<std::string>& words);

// What a document asks of the other settings once the options are read: the
// reformatted text of a file is shown as its plain printout when no other
// printout is asked for.
void complete_document_settings();

}  // namespace tarvelon::options
