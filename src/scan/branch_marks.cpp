#include "scan/branch_marks.h"

#include <array>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarvelon::scan {

namespace {

enum : unsigned char { kStop = 1, kLineEnd = 2, kBrace = 4 };

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {'\\', '"', '\'', '/', '#'}) classes[c] = kStop;
    classes['\n'] = kLineEnd;
    classes['{'] = kBrace;
    classes['}'] = kBrace;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = make_classes();

// The marks' lines, once their stops and line ends are marked.
int count_lines(std::size_t blocks, int lines_before, BlockMarks* marks) {
    int lines = lines_before;
    for (std::size_t b = 0; b < blocks; ++b) {
        marks[b].lines_before = lines;
        lines += std::popcount(marks[b].line_ends);
    }
    return lines;
}

}  // namespace

int mark_blocks_by_table(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned stop = braces ? kStop | kBrace : kStop;
    for (std::size_t b = 0; b < blocks; ++b, bytes += kMarkBlock) {
        BlockMarks m;
        for (unsigned k = 0; k < kMarkBlock; ++k) {
            unsigned c = kClasses[bytes[k]];
            m.stops |= static_cast<std::uint64_t>((c & stop) != 0) << k;
            m.line_ends |= static_cast<std::uint64_t>((c & kLineEnd) != 0) << k;
        }
        marks[b] = m;
    }
    return count_lines(blocks, lines_before, marks);
}

#if defined(__x86_64__)

namespace {

inline std::uint64_t bits16(__m128i hits, unsigned at) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << at;
}

}  // namespace

int mark_blocks_sse2(const char* text, std::size_t blocks, bool braces, int lines_before, BlockMarks* marks) {
    BlockMarks* first = marks;
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i line_end = _mm_set1_epi8('\n');
    for (std::size_t b = 0; b < blocks; ++b, text += kMarkBlock) {
        BlockMarks m;
        for (unsigned k = 0; k < kMarkBlock; k += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
            __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, quote)),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, apostrophe), _mm_cmpeq_epi8(v, slash)));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, hash));
            if (braces) hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
            m.stops |= bits16(hits, k);
            m.line_ends |= bits16(_mm_cmpeq_epi8(v, line_end), k);
        }
        marks[b] = m;
    }
    return count_lines(blocks, lines_before, first);
}

namespace {

__attribute__((target("avx2,popcnt"))) inline std::uint64_t bits32(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// '"', '#', '\'' and '/' are the bytes 0x2_ whose low half is 2, 3, 7 or F:
// a look-up in a table of sixteen tells them, and '\\' is compared on its
// own.
__attribute__((target("avx2,popcnt"))) inline __m256i stops_of(__m256i v) {
    const __m256i low_halves = _mm256_setr_epi8(0, 0, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1,
                                                0, 0, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1);
    __m256i high_2 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                       _mm256_set1_epi8(0x20));
    __m256i quote_like = _mm256_and_si256(high_2, _mm256_shuffle_epi8(low_halves, v));
    return _mm256_or_si256(quote_like, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\')));
}

__attribute__((target("avx2,popcnt"))) inline __m256i braces_of(__m256i v) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('{')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('}')));
}

template <bool kBraces>
__attribute__((target("avx2,popcnt"))) inline int mark_avx2(const char* text, std::size_t blocks, int lines,
                                                            BlockMarks* marks) {
    const __m256i line_end = _mm256_set1_epi8('\n');
    for (std::size_t b = 0; b < blocks; ++b, text += kMarkBlock) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
        __m256i stops_low = stops_of(low);
        __m256i stops_high = stops_of(high);
        if constexpr (kBraces) {
            stops_low = _mm256_or_si256(stops_low, braces_of(low));
            stops_high = _mm256_or_si256(stops_high, braces_of(high));
        }
        std::uint64_t line_ends = bits32(_mm256_cmpeq_epi8(low, line_end), _mm256_cmpeq_epi8(high, line_end));
        marks[b].stops = bits32(stops_low, stops_high);
        marks[b].line_ends = line_ends;
        marks[b].lines_before = lines;
        lines += static_cast<int>(_mm_popcnt_u64(line_ends));
    }
    return lines;
}

}  // namespace

__attribute__((target("avx2,popcnt"))) int mark_blocks_avx2(const char* text, std::size_t blocks, bool braces,
                                                            int lines_before, BlockMarks* marks) {
    return braces ? mark_avx2<true>(text, blocks, lines_before, marks)
                  : mark_avx2<false>(text, blocks, lines_before, marks);
}

bool cpu_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#endif

BlockMarker best_block_marker() {
#if defined(__x86_64__)
    static const BlockMarker chosen = cpu_has_avx2() ? mark_blocks_avx2 : mark_blocks_sse2;
    return chosen;
#else
    return mark_blocks_by_table;
#endif
}

}  // namespace tarvelon::scan
