// src/print/run_state.h: each printout's state put back to the start of the
// run (shared by the printouts' files; reset_printouts calls them).
#pragma once

namespace tarvelon::print {

void reset_normal_run();
void reset_sidebar_run();

}  // namespace tarvelon::print
