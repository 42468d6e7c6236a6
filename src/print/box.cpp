// Placeholder until the box printout lands.
#include "options/settings.h"
#include "print/printouts.h"
#include "run/channel.h"
#include "xref/xref.h"

namespace tarvelon::print {

void reset_printout() {
    run::reset_line_counters();
    run::set_comment_font_flag(false);
    xref::reset_symbol_scan(true);
}

void box_printout() {}

}  // namespace tarvelon::print
