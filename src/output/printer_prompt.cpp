/*
 * Asks what to do about a printer that does not respond, and repeats the wait for a key until one
 * decides or the printer is ready. The prompt itself is written once.
 */
#include "output/printer_prompt.h"

#include "platform/platform.h"

namespace tarvelon::output {

namespace {

void write_printer_prompt() {
    platform::write_error("\nHey\xC4\xC4the printer is not responding.\a\n\n");
    platform::write_error("Please put it on-line and hit any key,\n");
    platform::write_error("or hit ESC to abort,\n");
    platform::write_error("or 'S' to send it to the screen,\n");
    platform::write_error("or 'F' to send it to the file 'kav.txt',\n");
    // The two backspaces put the cursor on the blank between the parentheses.
    platform::write_error("or 'I' to ignore it.          ( )\b\b");
}

}  // namespace

PromptAnswer ask_printer_not_ready(bool (*printer_ready)()) {
    write_printer_prompt();
    while (true) {
        int key = platform::read_answer();
        // Folds lower case to upper: 's' (115) becomes 'S' (83).
        if (key >= 'a' && key <= 'z') key -= 32;
        platform::write_error("\n\n");
        if (key == platform::kKeyEsc) platform::end_run(platform::kExitPrinterAbort);
        if (key == 'S') return PromptAnswer::Screen;
        if (key == 'F') return PromptAnswer::File;
        if (key == 'I') {
            platform::write_error(
                "\n\nNOTE---------You can automatically ignore this message with the /! option.\n");
            // Returned without asking the printer, so the caller cannot tell this from a printer
            // that is ready.
            return PromptAnswer::Ready;
        }
        // An extended key is one key: its scan code is no answer of its own.
        if (key == 0) platform::read_key_byte();
        // Keys with no meaning of their own serve as "try again".
        if (printer_ready()) return PromptAnswer::Ready;
    }
}

}  // namespace tarvelon::output
