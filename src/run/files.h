// src/run/files.h: the file list built from the words after the options, and
// each file opened together with the output.
#pragma once

#include <string>
#include <vector>

namespace tarvelon::run {

// The slot value that stands for the intermediate file "kav.tmp".
constexpr int kTempFileSlot = -1;

// Turns the words that name the files into the file list: linker response
// files and folders expanded, "-" standing for standard input.
void build_file_list(const std::vector<std::string>& words);
// Opens the file of a slot (or kav.tmp) as the current input, makes the output
// ready and writes the line end that opens the file's output (unless
// `line_end` is false) and the file's title; false when the input cannot be
// opened.
bool open_file_and_output(int slot, bool line_end = true);
// A named input could not be found or read (its message has been written).
bool input_missing();
// Back to the start of the run.
void reset_files();

}  // namespace tarvelon::run
