// The compression of the pages. cairo compresses every page's content (and
// the fonts) with zlib at zlib's default level and offers no say in it; a
// printout's pages are short runs of text and lines that the fastest level
// packs nearly as well (a tenth more bytes) for half the work, which
// makes a long printout's document a good deal quicker to draw. A page's
// content is some thousands of bytes, which a smaller table of the strings
// seen so far serves as well as the default one, and a stream begins by
// clearing its table. Where cairo is linked into the renderer (the
// optimised build), the linker sends cairo's calls that open a compressed
// stream here (-Wl,--wrap=deflateInit_).
#include <zlib.h>

extern "C" int __wrap_deflateInit_(z_streamp stream, int /*level*/, const char* version, int stream_size) {
    constexpr int kWindowBits = 15;   // zlib's default
    constexpr int kMemoryLevel = 6;   // a quarter of the default's table
    return deflateInit2_(stream, Z_BEST_SPEED, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY, version,
                         stream_size);
}
