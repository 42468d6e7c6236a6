// fuzz/support.h: runs the whole program inside the fuzzer's process.
//
// The program ends every run by throwing platform::ExitRequest, which the run
// driver catches, so a run is one call. Each run starts in a scratch folder
// of its own with the subsystems' run-wide state put back to the start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::fuzz {

struct Run {
    int code = -1;
    std::string out;   // what went to standard output (the screen target)
};

// The scratch folder, made once; every run's files live there.
const std::string& scratch_dir();
void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);

// Runs the program with these arguments (after its name), standard output
// caught in a file, standard input at its end.
Run run_program(const std::vector<std::string>& args);

// Stops the fuzzer with a message when a property does not hold.
[[noreturn]] void fail(const std::string& what, std::string_view input);

// True when every byte of `needles` appears in `hay`, in order.
bool is_subsequence(std::string_view needles, std::string_view hay);

}  // namespace tarvelon::fuzz
