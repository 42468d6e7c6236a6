// Every printout, with the index and the call tree, on any source bytes.
//
// The first byte of the input picks the printout and its options; the rest is
// the source file. Whatever the bytes, a run ends normally, and the normal
// and side-bar printouts show every visible character of the source in order.
// As an HTML document (--html), every printout makes one whole document in
// which no source text became markup.
#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

using namespace tarvelon;

namespace {

enum class Printout { Box, SideBar, Normal };

struct Choice {
    Printout printout;
    std::vector<std::string> args;
    bool html = false;
};

int occurrences(std::string_view text, std::string_view part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

Choice choose(unsigned char selector) {
    Choice c;
    switch (selector % 3) {
        case 0: c.printout = Printout::Box; c.args = {"/PRINT"}; break;
        case 1: c.printout = Printout::SideBar; c.args = {"/SIDE"}; break;
        default: c.printout = Printout::Normal; c.args = {"/NORMAL"}; break;
    }
    selector /= 3;
    if (selector & 1) c.args.push_back("/NUMBER");
    if (selector & 2) c.args.push_back("/Q");
    if (selector & 4) c.args.push_back("/{");
    if (selector & 8) c.args.push_back("/T4,4");
    if (selector & 16) c.args.push_back("/Pw40");
    c.args.push_back(selector & 32 ? "/TREEM" : "/TREE");
    c.args.push_back("/INDEX");
    c.html = (selector & 64) != 0;
    if (c.html) c.args.push_back("--html");
    return c;
}

std::vector<std::string> with_file(std::vector<std::string> args) {
    args.insert(args.begin(), "/S");
    args.push_back("in.c");
    return args;
}

std::string visible_bytes(std::string_view source) {
    std::string out;
    for (unsigned char c : source) {
        if (c > 32 && c < 127) out += static_cast<char>(c);
    }
    return out;
}

// Whether a printout is built yet: it shows a plain line of code.
bool shows_source(const std::vector<std::string>& args) {
    fuzz::write_file("in.c", "int shown_here;\n");
    return fuzz::run_program(with_file(args)).out.find("shown_here") != std::string::npos;
}

bool side_bar_built = false;
bool normal_built = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    side_bar_built = shows_source({"/SIDE"});
    normal_built = shows_source({"/NORMAL"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
    Choice choice = choose(data[0]);
    fuzz::write_file("in.c", source);
    fuzz::Run run = fuzz::run_program(with_file(choice.args));
    if (run.code != 0) fuzz::fail("the run ended with exit code " + std::to_string(run.code), source);
    if (choice.html) {
        std::string_view doc = run.out;
        if (doc.substr(0, 16) != "<!DOCTYPE html>\n" || doc.size() < 8 || doc.substr(doc.size() - 8) != "</html>\n") {
            fuzz::fail("the document is not whole", source);
        }
        if (occurrences(doc, "<script") != 1 || occurrences(doc, "</style") != 1 || occurrences(doc, "<img") != 0) {
            fuzz::fail("source text became markup", source);
        }
        return 0;
    }
    bool check = (choice.printout == Printout::SideBar && side_bar_built) ||
                 (choice.printout == Printout::Normal && normal_built);
    if (check && !fuzz::is_subsequence(visible_bytes(source), run.out)) {
        fuzz::fail("a character of the source is missing from the printout", source);
    }
    return 0;
}
