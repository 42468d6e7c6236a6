// src/options/reformat_options.h: the command-line words of the
// reformatter's modes, as Linux users type them.
#pragma once

#include <string_view>

namespace tarvelon::options {

// Applies a whole command-line word that is one of them: --check, --diff,
// --in-place and -i, --no-backup, --no-banner, --stdin-name=NAME (or
// --stdin-name NAME, the name then taken from the next word). False for any
// other word.
bool apply_reformat_option(std::string_view word);

}  // namespace tarvelon::options
