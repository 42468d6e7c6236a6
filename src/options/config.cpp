// Placeholder until KAV.BAT lands.
#include "options/config.h"

#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::options {

namespace {

struct ConfigState {
    std::string path;
    std::string name;
};

ConfigState config;

}  // namespace

void set_up_config_path() {
    std::string dir = platform::executable_dir();
    config.path = dir.empty() ? "/KAV.BAT" : (dir == "/" ? "/KAV.BAT" : dir + "/KAV.BAT");
    config.name = platform::program_base_name();
    settings.operator_words.clear();
    settings.exclusion_list.clear();
}

const std::string& config_file_path() { return config.path; }
const std::string& program_name() { return config.name; }

void read_config_file() {}
void write_config_file() {}

}  // namespace tarvelon::options
