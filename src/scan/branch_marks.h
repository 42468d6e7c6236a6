// src/scan/branch_marks.h: the bytes the branch plan stops at, found 64 at
// a time, and the questions it asks of a stretch of text at once.
//
// The plan reads every byte of a file before the printout does, so it must
// not look at them one by one: a block of text becomes words of bits, one
// bit a byte (bit k for byte k), and the planner goes from one set bit to
// the next.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelon::scan {

constexpr std::size_t kMarkBlock = 64;

// Which bytes a block's stops are.
enum class Marking {
    Stops,           // '\\', '"', '\'', '/' and '#', and the line ends
    StopsAndBraces,  // the same and '{' and '}'
};

// Made in numbers, and left unset until a marker fills them in.
struct BlockMarks {
    std::uint64_t stops;
    std::uint64_t line_ends;   // '\n'
    int lines_before;          // the line ends of the blocks marked before it
};

// The next '#' or '/' of a text, and what stands before it on its line when
// that is seen on the way: `line_start` is npos, or the byte after a line
// end no other line end follows before `at`, and then `quoted` tells
// whether a '"', a '\'' or a '\\' stands between the two.
struct HashOrSlash {
    std::size_t at;
    std::size_t line_start;
    bool quoted;
};

struct MarkFunctions {
    // Marks `blocks` whole blocks of text, the first at `text`, into
    // `marks`. The line ends before the first block are `lines_before`;
    // gives the line ends after the last one.
    int (*mark_blocks)(const char* text, std::size_t blocks, Marking what, int lines_before, BlockMarks* marks);
    // Where the line that holds byte i begins, going back no further than
    // byte `from`: the byte after the last line end before i, or `from`;
    // and whether a '"', a '\'' or a '\\' stands between there and i. Reads
    // the text from byte 0 up to i at most.
    std::size_t (*line_start_before)(const char* text, std::size_t from, std::size_t i, bool* quote_or_backslash);
    // The first '#' or '/' from byte `from` on, or `size`; a line start
    // it gives lies between `from` and it.
    HashOrSlash (*find_hash_or_slash)(const char* text, std::size_t from, std::size_t size);
    // The line ends of the bytes from `from` up to `to`.
    std::size_t (*count_line_ends)(const char* text, std::size_t from, std::size_t to);
};

// The functions for this machine: sixteen or thirty-two bytes compared at
// once where it can, else a table. All of them give the same answers.
const MarkFunctions& best_mark_functions();

// Each of them, to hold them to one another.
const MarkFunctions& mark_functions_by_table();
#if defined(__x86_64__)
const MarkFunctions& mark_functions_sse2();
// Only where the processor has AVX2.
const MarkFunctions& mark_functions_avx2();
bool cpu_has_avx2();
#endif

}  // namespace tarvelon::scan
