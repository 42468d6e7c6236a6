// The numbers of the pages. Where cairo is linked into the renderer (the
// optimised build), the linker sends cairo's calls of the C library's
// checked snprintf here (-Wl,--wrap=__snprintf_chk): the conversions of a
// page's numbers are written by format_number, the rest as before. The
// renderer never changes the C library's numeric conventions, so a point is
// a point either way.
#include <cstdarg>
#include <cstddef>

#include "output/pdf/numbers.h"

extern "C" int __vsnprintf_chk(char* out, std::size_t size, int flag, std::size_t room, const char* format,
                               std::va_list args);

extern "C" int __wrap___snprintf_chk(char* out, std::size_t size, int flag, std::size_t room, const char* format,
                                     ...) {
    std::va_list args;
    va_start(args, format);
    int length = -1;
    if (size <= room) {
        std::va_list taken;
        va_copy(taken, args);
        length = tarvelon::output::pdf::format_number(out, size, format, taken);
        va_end(taken);
    }
    if (length < 0) length = __vsnprintf_chk(out, size, flag, room, format, args);
    va_end(args);
    return length;
}
