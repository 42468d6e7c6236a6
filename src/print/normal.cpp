// Placeholder until the normal printout lands.
#include "print/printouts.h"

namespace tarvelon::print {

void normal_printout() {}

}  // namespace tarvelon::print
