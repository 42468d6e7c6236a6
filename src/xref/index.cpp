// Placeholder until the index lands.
#include "xref/xref.h"

namespace tarvelon::xref {

void print_index() {}

}  // namespace tarvelon::xref
