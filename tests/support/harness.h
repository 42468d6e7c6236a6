// tests/support/harness.h: runs the program as a user would, in a fresh
// directory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvelon::test {

struct RunSpec {
    std::vector<std::string> args;                    // after the program's name
    std::map<std::string, std::string> files;         // written before the run (paths may have folders)
    std::string stdin_text;                           // standard input (a pipe, not a terminal)
    std::vector<std::pair<std::string, std::string>> env;   // extra environment
    std::vector<std::string> unset_env;               // variables taken out of it
    std::vector<std::string> executables;             // files of `files` that may be run
    // Run a copy of the program from <dir>/bin, so that its KAV.BAT is
    // <dir>/bin/KAV.BAT (files["bin/KAV.BAT"] gives one beforehand).
    bool own_copy = false;
    // Standard error is a terminal (a pseudo-terminal that passes the bytes
    // as they are), where the program shows its hints and progress count.
    bool error_terminal = false;
};

struct RunResult {
    std::string out;                                  // standard output
    std::string err;                                  // standard error
    int code = -1;                                    // exit code (128 + signal when killed)
    std::map<std::string, std::string> files;         // every file in the directory after the run
};

// EXCLIST, OPRLIST, TARVELON_PRINTER and TARVELON_CHARSET are cleared and
// LC_ALL is C; the printer goes to the file "printer.out" of the run's
// directory unless the spec says otherwise.
RunResult run_tarvelon(const RunSpec& spec);

// Shorthand: the given arguments, one file "prog.c" holding `source`.
RunResult run_on_source(const std::vector<std::string>& args, const std::string& source);

// A file under tests/ (for fixtures), whole.
std::string read_test_file(const std::string& relative);

// A file's bytes as they stand (empty when it cannot be read), and a file
// made to hold exactly these bytes, with the folders of its path.
std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& bytes);

// What a shell command writes on its standard output.
std::string command_output(const std::string& command);

// n copies of one character.
inline std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// What every file's output begins with: a line end and its title line, the
// name centred in a rule of single horizontals (the IBM set's unless given),
// then two empty lines.
inline std::string title(const std::string& name, int width = 79, char horizontal = '\xC4') {
    int n = static_cast<int>(name.size()) >= width ? 0 : (width - static_cast<int>(name.size())) / 2;
    return "\n" + repeat(horizontal, n) + name + repeat(horizontal, n > 0 ? n - 1 : 0) + "\n\n\n";
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many times `part` stands in `text`, places that overlap counted too.
inline int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Makes bytes readable in a failure message.
std::string visible(const std::string& bytes);

}  // namespace tarvelon::test
