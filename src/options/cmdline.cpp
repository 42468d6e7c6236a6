// Placeholder until the equivalent command line lands.
#include "options/cmdline.h"

namespace tarvelon::options {

namespace {

std::string command_line;
std::string leftover;

}  // namespace

void equivalent_command_line(int) {}
const std::string& command_line_text() { return command_line; }
const std::string& leftover_text() { return leftover; }

}  // namespace tarvelon::options
