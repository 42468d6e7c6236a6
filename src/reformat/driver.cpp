// Placeholder until the reformatter lands.
#include "reformat/reformat.h"

namespace tarvelon::reformat {

void reformat_file(const std::string&) {}

}  // namespace tarvelon::reformat
