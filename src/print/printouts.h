// src/print/printouts.h: the three printouts of one input file.
#pragma once

namespace tarvelon::print {

// Back to the start of the run.
void reset_printouts();
// Per file, before the box and the normal printout.
void reset_printout();
// The box printout of the current input file.
void box_printout();
// The side-bar printout of the current input file (no reset_printout before it).
void sidebar_printout();
// The normal printout; only scans for the cross-reference when no normal
// printout is asked for.
void normal_printout();

}  // namespace tarvelon::print
