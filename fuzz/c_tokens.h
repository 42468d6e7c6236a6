// fuzz/c_tokens.h: the tokens of a C text, to tell whether reformatting kept them.
//
// Layout may change: blanks, line ends, comments (the banner is a comment),
// and the blanks of preprocessor lines and their continuation backslashes.
// Everything else must come out as it went in. So a text is compared as its
// sequence of tokens (maximal munch, the way a compiler cuts them) with the
// comments dropped, adjacent string literals joined (a long literal may be
// cut in pieces) and each preprocessor line as one token without its blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::fuzz {

// False for a text whose tokens are not well defined, so that no comparison
// can be trusted: control bytes, a string, character constant or block
// comment left open (or running over a line end), a backslash or '#' in the
// middle of code, a byte outside ASCII in code. The reformatter must still
// survive such text.
bool tokens_are_checkable(std::string_view text);

std::vector<std::string> c_tokens(std::string_view text);

// Where two token lists first differ, for a failure message; empty when equal.
std::string first_difference(const std::vector<std::string>& before,
                             const std::vector<std::string>& after);

}  // namespace tarvelon::fuzz
