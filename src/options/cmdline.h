// src/options/cmdline.h: the option text that reproduces the current settings.
#pragma once

#include <string>

#include "options/settings.h"

namespace tarvelon::options {

// The command line that reproduces the settings, as KAV.BAT keeps it.
void build_saved_command_line();

// The command line as the dialog shows it. Reformatting alone into kav.txt
// needs no printer codes: italics are turned off and no code list is
// written. What the dialog must draw again is said in the result.
struct ChoiceForced {
    bool forced = false;               // ANSI colour made the output choice Screen
    int old_choice = kChoiceNone;      // the choice it replaced
};
struct ShownCommandLine {
    bool italics_turned_off = false;   // use_italics was set to 0
    ChoiceForced choice;
};
ShownCommandLine build_shown_command_line();

// Only the leftover text of printer-code options (every list written), for
// the KAV.BAT of a run without italics.
void build_leftover_options();

// The texts the last calls built.
const std::string& command_line_text();
const std::string& leftover_text();

// The defaults of the profile that the printer type selects, learned into
// the settings' profile_* fields for the command line to compare against;
// the profile's own codes are left as they are. ANSI colour forces the Screen
// output choice.
ChoiceForced learn_profile_defaults();
// The profile letter of the printer type and sub-type, for
// select_printer_profile.
int printer_profile_letter();

// Back to the start of the run.
void reset_command_line();

}  // namespace tarvelon::options
