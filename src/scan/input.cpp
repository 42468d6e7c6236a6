/*
 * Holds the one current input that every function here shares, and passes opening, reading,
 * skipping and rewinding on to the platform layer. The queries for path, identity, failure and CR
 * LF count look into that same object, so their answers go with the input opened last. Opening by
 * name, opening standard input and closing also drop the branch plan.
 */
#include "platform/platform.h"
#include "scan/branches.h"
#include "scan/reader.h"

namespace tarvelon::scan {

namespace {

platform::InputFile input;
bool standard_input = false;    // the current input is standard input

}  // namespace

bool open_input_file(std::string_view name) {
    // Cleared before the open is tried, so that a failed open also leaves the flag false and the
    // earlier branch plan gone.
    standard_input = false;
    forget_branch_plan();
    return platform::open_input(input, name);
}

bool open_standard_input() {
    standard_input = true;
    forget_branch_plan();
    return platform::open_standard_input(input);
}

bool reading_standard_input() { return standard_input; }

bool input_not_found() { return input.failure == platform::OpenFailure::NotFound; }

const std::string& input_refusal() { return input.failure_reason; }

void close_input_file() {
    standard_input = false;
    forget_branch_plan();
    platform::close_input(input);
}

int read_input_byte() { return platform::read_byte(input); }

std::string_view buffered_input() { return platform::buffered_bytes(input); }

void skip_input(std::size_t n) { platform::skip_buffered(input, n); }

std::size_t input_crlf_count() { return input.crlf_pairs; }

std::size_t input_size_hint() { return platform::input_size_hint(input); }

void rewind_input() { platform::rewind_input(input); }

const std::string& input_path() { return input.path; }

const platform::FileIdentity& input_identity() { return input.identity; }

bool open_kept_input_file(const platform::KeptFile& kept) {
    standard_input = false;
    return platform::open_kept_input(input, kept);
}

}  // namespace tarvelon::scan
