// The KAV.BAT reader on any file, and the writer after it.
//
// Once written, the file reads back to the same choices: a second round of
// reading and writing gives the same file again.
#include <cstdint>
#include <string>

#include "options/config.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "support.h"

using namespace tarvelon;

namespace {

std::string read_and_write() {
    options::set_defaults();
    options::read_config_file();
    options::write_config_file();
    return fuzz::read_file(options::config_file_path());
}

bool writer_built = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::scratch_dir();
    options::set_up_config_path();
    platform::remove_file(options::config_file_path());
    fuzz::reset_run_state();
    options::set_up_config_path();
    writer_built = !read_and_write().empty();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::reset_run_state();
    options::set_up_config_path();
    try {
        fuzz::write_file(options::config_file_path(), bytes);
        std::string first = read_and_write();
        if (!writer_built) return 0;
        fuzz::reset_run_state();
        options::set_up_config_path();
        std::string second = read_and_write();
        if (first != second) fuzz::fail("KAV.BAT changed when it was read and written again", bytes);
    } catch (const platform::ExitRequest&) {
    }
    return 0;
}
