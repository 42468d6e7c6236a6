// src/run/driver.h: the program's entry and main flow.
#pragma once

namespace tarvelon::run {

// The whole run: takes the command-line words (the first is the program's own
// path) and returns the exit code. Every subsystem starts from its reset
// state, so a run in the same process after another starts afresh.
int run_program(int argc, char** argv);

// Puts every subsystem's run state back to the start (run_program does this
// first; tests that drive a subsystem alone do it too).
void reset_run();

// Reformats and/or prints or scans the file of one slot.
void process_file(int slot);

// What follows every completion of the settings: the page count starts
// again, and the symbol scan starts when the index or the tree is asked for.
void settings_completed();

}  // namespace tarvelon::run
