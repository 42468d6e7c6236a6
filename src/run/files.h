// src/run/files.h: the file list built from the words after the options, and
// each file opened together with the output.
#pragma once

namespace tarvelon::run {

// The slot value that stands for the intermediate file "kav.tmp".
constexpr int kTempFileSlot = -1;

// Turns the words left after the options into the file list, linker response
// files expanded.
void build_file_list();
// Opens the file of a slot (or kav.tmp) as the current input, makes the output
// ready and writes the line end that opens the file's output (unless
// `line_end` is false) and the file's title; false when the input cannot be
// opened.
bool open_file_and_output(int slot, bool line_end = true);
// Back to the start of the run.
void reset_files();
// Whether a file of the list could not be opened.
bool an_input_was_missing();

}  // namespace tarvelon::run
