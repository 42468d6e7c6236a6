// Placeholder until the side-bar printout lands.
#include "print/printouts.h"

namespace tarvelon::print {

void sidebar_printout() {}

}  // namespace tarvelon::print
