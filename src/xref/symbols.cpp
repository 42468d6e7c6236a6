// Placeholder until the identifier table lands.
#include "xref/xref.h"

namespace tarvelon::xref {

void reset_symbol_scan(bool) {}
void scan_identifier_char(int) {}
void set_scan_line(int) {}
void clear_symbol_table() {}

}  // namespace tarvelon::xref
