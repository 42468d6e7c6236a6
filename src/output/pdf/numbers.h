// src/output/pdf/numbers.h: numbers written as the C library's printf
// writes them, for the few conversions the PDF library asks for on every
// glyph and every point of a page.
//
// cairo writes a page's numbers (glyph positions, the points of its lines,
// glyph codes) one at a time through snprintf, and the C library's %f works
// out every digit of a double's exact binary value: on a long printout that
// was a fifth of the renderer's work. These give the same characters for the
// values a page holds, and leave the rest (very large or small values,
// values halfway between two results, other conversions) to the C library.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace tarvelon::output::pdf {

// What snprintf(out, size, format, ...) writes and returns, for a format of
// one conversion and nothing else: %d, %u, %x or %X (with a 0 flag, a width
// given or *, and l), or %f with no precision, .N or .* up to 18 digits.
// Returns -1, having written nothing, for a format or a value it leaves to
// the C library; the arguments it took are then to be read again.
int format_number(char* out, std::size_t size, const char* format, std::va_list args);

}  // namespace tarvelon::output::pdf
