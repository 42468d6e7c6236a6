// src/options/config.h: KAV.BAT, the batch file that is also the configuration.
#pragma once

#include <string>

namespace tarvelon::options {

// At program start: the path of KAV.BAT and the program's name from the
// executable's path; empties the operator words and the exclusion list.
// KAV.BAT lives beside the program when that folder can be written or a
// KAV.BAT is already there; otherwise in the user's own configuration
// folder (~/.config/tarvelon).
void set_up_config_path();
const std::string& config_file_path();
const std::string& program_name();

enum class ConfigPlace {
    BesideProgram,   // the choices are kept beside the program
    UserFolder,      // in the user's own folder: the program's cannot be written
    NotWritable,     // neither place can be written: the choices are not kept
};
ConfigPlace config_place();
// The two places KAV.BAT may live; the second is "" when the environment
// names no home folder.
const std::string& config_path_beside_program();
const std::string& config_path_for_user();

// Loads KAV.BAT into the settings and the dialog's file entries (the first
// names of the file list, each emptied first); a missing file leaves the
// defaults.
void read_config_file();
// Writes KAV.BAT (silently keeps the old one when that fails), then points the
// option parser at the written command line and resets the settings.
void write_config_file();
// Back to the start of the run.
void reset_config();

}  // namespace tarvelon::options
