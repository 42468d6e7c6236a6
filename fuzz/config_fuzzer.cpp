// The KAV.BAT reader on any file, and the writer after it.
//
// Each round is the whole program started without arguments: it reads the
// file, runs the dialog (standard input at its end: ESC, ESC) and writes the
// file again. The first rounds may settle what the text left open (a printer
// code list that the type's own digit changed is written out in full, for
// example); after that the file must come back unchanged round after round.
#include <cstdint>
#include <string>

#include "options/config.h"
#include "options/file_list.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "run/driver.h"
#include "support.h"

using namespace tarvelon;

namespace {

std::string read_and_write() {
    fuzz::run_program({});
    return fuzz::read_file(options::config_file_path());
}

bool writer_built = false;

// Control characters in a name or list do not all come back (a CR before the
// line end is dropped when the file is read), so only printable text is held
// to the round trip.
bool printable_lines(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 32 && c != '\n') return false;
    }
    return true;
}

// The option reads back four characters after "/FORMAT(": a shorter format
// text (a REM line can give one) takes the ")" and what follows with it.
bool format_text_survives() {
    const std::string& text = options::settings.format_text;
    if (text.size() < 3) return false;
    return text.find_first_of(") /-") == std::string::npos;
}

// A name whose last part begins with a dot ("src/.c") has no extension of its
// own, so each round adds one: such names do not come back unchanged.
bool names_survive_round_trip() {
    for (int i = 0; i < options::kDialogFileEntries; ++i) {
        const std::string& name = options::file_name(i);
        std::size_t last = name.find_last_of("/\\");
        std::size_t start = last == std::string::npos ? 0 : last + 1;
        if (start < name.size() && name[start] == '.') return false;
        if (start == name.size() && !name.empty()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::scratch_dir();
    options::set_up_config_path();
    platform::remove_file(options::config_file_path());
    writer_built = !read_and_write().empty();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(options::config_file_path(), bytes);
    read_and_write();
    std::string first = read_and_write();
    if (!writer_built || !printable_lines(first)) return 0;
    try {
        run::reset_run();
        options::set_up_config_path();
        options::set_defaults();
        options::read_config_file();
    } catch (const platform::ExitRequest&) {
        return 0;
    }
    if (!names_survive_round_trip() || !format_text_survives()) return 0;
    std::string second = read_and_write();
    if (first != second) fuzz::fail("KAV.BAT still changed in its third round of reading and writing", bytes);
    return 0;
}
