// src/xref/xref.h: the identifier table, the index and the call tree.
#pragma once

#include <string_view>

namespace tarvelon::xref {

// Per file (per_file true), or once before the first file (per_file false),
// which enters the keywords and the exclusion list.
void reset_symbol_scan(bool per_file);
// The module number (the file list's slot) of the file read from now on.
void set_module(int module);
// One character of program text from a printout.
void scan_identifier_char(int c);
// Characters of program text, as scan_identifier_char would take them one by
// one.
void scan_identifier_text(std::string_view text);
// Whether the scan records anything in this run: the index or the tree was
// asked for. A printout may leave out the characters otherwise.
bool symbol_scan_started();
// The line number the running printout gives to the next references.
void set_scan_line(int line);

void print_index();
// The call tree as the settings ask: turned round (the callers of each
// function), from the named functions, to a number of levels.
void print_call_tree();
// The call graph of the same functions and calls, as DOT or JSON.
void print_call_graph();

// The function a body that begins now belongs to: the name that the scanner
// marks as defined, with its module and line. False when there is none.
bool function_of_body(std::string_view& name, int& module, int& line);
// Tells the output every call recorded: each function's callees, the
// functions in name order.
void tell_calls();

// Back to the start of the run: an empty table, the scanner idle.
void reset_xref();

}  // namespace tarvelon::xref
