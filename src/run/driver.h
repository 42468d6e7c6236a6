// src/run/driver.h: the program's entry and main flow.
#pragma once

#include <string>
#include <vector>

namespace tarvelon::run {

// The whole run: takes the command-line words (the first is the program's own
// path) and returns the exit code.
int run_program(int argc, char** argv);

// Turns the words left after the options into the file list.
void build_file_list();
// Reformats and/or prints or scans the file of one slot.
void process_file(int slot);
// The module number of the file being processed.
int current_module();

}  // namespace tarvelon::run
