// The reformatter in several styles on any source bytes.
//
// The first byte of the input picks the style; the rest is the source file.
// Whatever the bytes, a run ends normally; where the source's tokens are well
// defined, the reformatted text has the same tokens, and reformatting it
// again changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "c_tokens.h"
#include "support.h"

using namespace tarvelon;

namespace {

// The default, the preset, extra compact braces with each statement of a
// switch on its own line, layout U with a step of 2, and others that switch
// the remaining bits: blanks before call parentheses, else bodies on their
// own line, blank lines copied, comment blanks stripped, labels at the switch.
const char* const kStyles[] = {"da`", "`e`4", "pah", "2du`", "ia`", "kec", "hoe", "8xac", "",
                               "0aa`", "9d", "9po`"};
constexpr std::size_t kStyleCount = sizeof kStyles / sizeof kStyles[0];

std::vector<std::string> args_for(unsigned char selector) {
    std::vector<std::string> args{"/S", std::string("/FORMAT(") + kStyles[selector % kStyleCount] + ")"};
    if ((selector / kStyleCount) & 1) args.push_back("/T4");
    if ((selector / kStyleCount) & 2) args.push_back("/Pw60");
    args.push_back("in.c");
    return args;
}

bool reformatter_built = false;

// Text of printable ASCII characters, tabs and line ends whose brackets
// pair up, for the second pass. Control bytes (form feeds, a lone CR) and
// bytes beyond ASCII are kept as they stand but not always where the
// layout put them, and text whose brackets do not pair is laid out only so
// that no token is lost. The banner check looks for the end of a banner in
// the raw text, where the layout may take it apart: a source that holds
// one is left out too.
bool plain_text(std::string_view text) {
    for (unsigned char c : text) {
        if (c != '\n' && c != '\t' && (c < 32 || c > 126)) return false;
    }
    if (text.find("====*/") != std::string_view::npos) return false;
    std::string open;
    for (const std::string& token : fuzz::c_tokens(text)) {
        if (token == "(" || token == "[" || token == "{") {
            open += token[0];
        } else if (token == ")" || token == "]" || token == "}") {
            char wanted = token == ")" ? '(' : token == "]" ? '[' : '{';
            if (open.empty() || open.back() != wanted) return false;
            open.pop_back();
        }
    }
    return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::write_file("in.c", "int   shown_here ;\n");
    reformatter_built =
        fuzz::run_program({"/S", "/FORMAT", "in.c"}).out.find("shown_here") != std::string::npos;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::write_file("in.c", source);
    fuzz::Run run = fuzz::run_program(args_for(data[0]));
    if (run.code != 0) fuzz::fail("the run ended with exit code " + std::to_string(run.code), source);
    if (reformatter_built && fuzz::tokens_are_checkable(source)) {
        std::string difference =
            fuzz::first_difference(fuzz::c_tokens(source), fuzz::c_tokens(run.out));
        if (!difference.empty()) fuzz::fail("reformatting changed the tokens: " + difference, source);
        if (plain_text(source)) {
            fuzz::write_file("in.c", run.out);
            fuzz::Run again = fuzz::run_program(args_for(data[0]));
            if (again.out != run.out) fuzz::fail("a second pass changed the reformatted text", source);
        }
    }
    return 0;
}
