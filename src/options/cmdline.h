// src/options/cmdline.h: the option text that reproduces the current settings.
#pragma once

#include <string>

namespace tarvelon::options {

// Mode 0 builds the command line (for KAV.BAT); mode 1 builds it and shows it
// on rows 23 and 24 of the dialog; mode 2 builds only the leftover text of
// printer-code options.
void equivalent_command_line(int mode);

// The texts the last call built.
const std::string& command_line_text();
const std::string& leftover_text();

}  // namespace tarvelon::options
