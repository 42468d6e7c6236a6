#include "platform/platform.h"
#include "scan/reader.h"

namespace tarvelon::scan {

namespace {

platform::InputFile input;
bool standard_input = false;

}  // namespace

bool open_input_file(std::string_view name) {
    standard_input = false;
    return platform::open_input(input, name);
}

bool open_standard_input() {
    standard_input = true;
    return platform::open_standard_input(input);
}

bool reading_standard_input() { return standard_input && input.file != nullptr; }

void close_input_file() { platform::close_input(input); }

int read_input_byte() { return platform::read_byte(input); }

std::string_view buffered_input() { return platform::buffered_bytes(input); }

void skip_input(std::size_t n) { platform::skip_buffered(input, n); }

std::size_t input_crlf_count() { return input.crlf_pairs; }

std::size_t input_size_hint() { return platform::input_size_hint(input); }

void rewind_input() { platform::rewind_input(input); }

const std::string& input_path() { return input.path; }

}  // namespace tarvelon::scan
