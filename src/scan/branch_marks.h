// src/scan/branch_marks.h: the bytes the branch plan stops at, found 64 at
// a time.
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

struct BlockMarks {
    std::uint64_t stops = 0;       // '\\', '"', '\'', '/', '#'; '{' and '}' when asked
    std::uint64_t line_ends = 0;   // '\n'
    int lines_before = 0;          // the line ends of the blocks marked before it
};

// Marks `blocks` whole blocks of text, the first at `text`, into `marks`;
// braces among the stops when `braces` is true. The line ends before the
// first block are `lines_before`; gives the line ends after the last one.
using BlockMarker = int (*)(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks);

// The marker for this machine: sixteen or thirty-two bytes compared at once
// where it can, else a table. Every marker gives the same marks.
BlockMarker best_block_marker();

// Each marker, to hold them to one another.
int mark_blocks_by_table(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks);
#if defined(__x86_64__)
int mark_blocks_sse2(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks);
// Only where the processor has AVX2.
int mark_blocks_avx2(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks);
bool cpu_has_avx2();
#endif

}  // namespace tarvelon::scan
