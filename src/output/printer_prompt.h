// src/output/printer_prompt.h: the question asked while the printer is not
// ready (shared by the channel's files).
#pragma once

namespace tarvelon::output {

enum class PromptAnswer {
    Ready,    // the printer answers now, or the user chose to ignore it
    Screen,   // 'S': send the output to the screen
    File,     // 'F': send it to kav.txt
};

// Asks until the user answers or the printer becomes ready; ESC ends the run
// with exit code 2.
PromptAnswer ask_printer_not_ready(bool (*printer_ready)());

}  // namespace tarvelon::output
