// Placeholder until the call tree lands.
#include "xref/xref.h"

namespace tarvelon::xref {

void print_call_tree() {}

}  // namespace tarvelon::xref
