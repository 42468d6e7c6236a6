/*
 * Turns text into words of bits and finds line starts, line ends and the next '#' or '/', in three
 * forms: a table walked a byte at a time, SSE2 and AVX2. Each form is a set of four functions
 * gathered in a MarkFunctions, and best_mark_functions picks one set for the whole run. The wide
 * searches and counts work through full chunks and hand what is left to a narrower form, so the
 * table versions finish the tails. No state passes between calls: the caller carries the offsets
 * and line counts. The AVX2 set may be called only where cpu_has_avx2 is true.
 */
#include "scan/branch_marks.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarvelon::scan {

namespace {

// Bits of a byte's class, which may be combined: a '"' is both kStop and kQuoteOrBackslash, so one
// look-up serves the marking and the finer questions. Braces have kBrace without kStop, since they
// are stops only when the caller asks for them, and a line end is never a stop but is marked in
// its own word.
enum : unsigned char { kStop = 1, kLineEnd = 2, kBrace = 4, kHashOrSlash = 8, kQuoteOrBackslash = 16 };

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {'"', '\'', '\\'}) classes[c] = kStop | kQuoteOrBackslash;
    for (unsigned char c : {'#', '/'}) classes[c] = kStop | kHashOrSlash;
    classes['\n'] = kLineEnd;
    classes['{'] = kBrace;
    classes['}'] = kBrace;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = make_classes();

// The mask to test a class against; a byte is a stop when it shares a bit with it, so adding
// kBrace is all that turns the braces on.
unsigned stop_classes(Marking what) { return what == Marking::StopsAndBraces ? kStop | kBrace : kStop; }

// The marks' lines, once their line ends are marked.
int count_lines(std::size_t blocks, int lines, BlockMarks* marks) {
    // A block's own line ends are not in its lines_before. With lines = 3 and blocks holding 2, 0
    // and 1 line ends, lines_before becomes 3, 5 and 5, and 6 is returned for the block that
    // follows.
    for (std::size_t b = 0; b < blocks; ++b) {
        marks[b].lines_before = lines;
        lines += std::popcount(marks[b].line_ends);
    }
    return lines;
}

// Reads all 64 bytes of each block, so a caller with a shorter last block must pad it into a
// buffer of its own first.
int mark_blocks_by_table(const char* text, std::size_t blocks, Marking what, int lines_before, BlockMarks* marks) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned stop = stop_classes(what);
    for (std::size_t b = 0; b < blocks; ++b, bytes += kMarkBlock) {
        BlockMarks m{};
        for (unsigned k = 0; k < kMarkBlock; ++k) {
            unsigned c = kClasses[bytes[k]];
            // The test is widened to 64 bits before the shift; as an int it could not reach bits
            // 32 to 63.
            m.stops |= static_cast<std::uint64_t>((c & stop) != 0) << k;
            m.line_ends |= static_cast<std::uint64_t>((c & kLineEnd) != 0) << k;
        }
        marks[b] = m;
    }
    return count_lines(blocks, lines_before, marks);
}

// Walks back from i looking at the byte before `at`, so byte i itself is not examined and i ==
// from gives `from` with no quote found.
std::size_t line_start_before_by_table(const char* text, std::size_t from, std::size_t i, bool* quote_or_backslash) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    bool found = false;
    std::size_t at = i;
    for (; at > from && bytes[at - 1] != '\n'; --at) {
        if ((kClasses[bytes[at - 1]] & kQuoteOrBackslash) != 0) found = true;
    }
    *quote_or_backslash = found;
    return at;
}

constexpr std::size_t kUnknown = ~std::size_t{0};

HashOrSlash find_hash_or_slash_by_table(const char* text, std::size_t from, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // `at` starts as size, which is the answer when no '#' or '/' turns up.
    HashOrSlash found{size, kUnknown, false};
    for (std::size_t i = from; i < size; ++i) {
        unsigned c = kClasses[bytes[i]];
        if ((c & kHashOrSlash) != 0) {
            found.at = i;
            break;
        }
        // A new line starts the question afresh, so quotes of earlier lines are forgotten. Until a
        // line end has been passed line_start stays kUnknown, and `quoted` then means nothing.
        if ((c & kLineEnd) != 0) {
            found.line_start = i + 1;
            found.quoted = false;
        } else if ((c & kQuoteOrBackslash) != 0) {
            found.quoted = true;
        }
    }
    return found;
}

// The stop at bit k of a chunk that begins at byte `at`, with the chunk's
// line ends and quotes.
inline HashOrSlash stop_in_chunk(std::size_t at, unsigned k, std::uint64_t line_ends, std::uint64_t quotes) {
    // Keeps only the bits below the stop. With k = 10, line ends at bits 3 and 6 and a quote at
    // bit 8, `last` is 6, after_last covers bit 7 upwards, and the result is line start at + 7
    // with quoted true. A quote at bit 5 would lie on an earlier line and be masked away.
    std::uint64_t below = (std::uint64_t{1} << k) - 1;
    line_ends &= below;
    if (line_ends == 0) return {at + k, kUnknown, false};
    // The zero test above must come first: countl_zero of 0 is 64 and would make this negative. As
    // `last` is below k it is 62 at most, so the shift by it on the next line keeps its bit.
    auto last = static_cast<unsigned>(63 - std::countl_zero(line_ends));
    std::uint64_t after_last = ~((std::uint64_t{2} << last) - 1);
    return {at + k, at + last + 1, (quotes & below & after_last) != 0};
}

std::size_t count_line_ends_by_table(const char* text, std::size_t from, std::size_t to) {
    std::size_t lines = 0;
    for (std::size_t i = from; i < to; ++i) lines += text[i] == '\n';
    return lines;
}

// The bits of a chunk of 32 bytes from bit n on.
inline std::uint32_t bits_from_32(std::size_t n) { return n >= 32 ? 0 : ~std::uint32_t{0} << n; }

#if defined(__x86_64__)

// The sixteen hits land at bits `at` to at + 15; they are widened before the shift because `at`
// goes up to 48.
inline std::uint64_t bits16(__m128i hits, unsigned at) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << at;
}

inline __m128i equal16(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

int mark_blocks_sse2(const char* text, std::size_t blocks, Marking what, int lines_before, BlockMarks* marks) {
    BlockMarks* first = marks;
    for (std::size_t b = 0; b < blocks; ++b, text += kMarkBlock) {
        BlockMarks m{};
        // Four loads fill one block's words: byte 37 is found in the load at 32 as bit 5, and
        // bits16 moves it to bit 37.
        for (unsigned k = 0; k < kMarkBlock; k += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
            __m128i hits = _mm_or_si128(equal16(v, '#'), equal16(v, '/'));
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(equal16(v, '\\'), equal16(v, '"')), equal16(v, '\'')));
            m.line_ends |= bits16(equal16(v, '\n'), k);
            if (what == Marking::StopsAndBraces) hits = _mm_or_si128(hits, _mm_or_si128(equal16(v, '{'), equal16(v, '}')));
            m.stops |= bits16(hits, k);
        }
        marks[b] = m;
    }
    return count_lines(blocks, lines_before, first);
}

// Gives the same answer as the table walk. A load may begin before `from` but not before byte 0 of
// the text, hence the test end >= 16; the bytes before `from` are masked out.
std::size_t line_start_before_sse2(const char* text, std::size_t from, std::size_t i, bool* quote_or_backslash) {
    bool found = false;
    std::size_t end = i;
    // Sixteen bytes at a time from i back, while they lie in the text.
    while (end > from && end >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end - 16));
        auto line_ends = static_cast<unsigned>(_mm_movemask_epi8(equal16(v, '\n')));
        auto quotes = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal16(v, '"'), equal16(v, '\'')), equal16(v, '\\'))));
        std::size_t first = end - 16;
        // With from = 20 and end = 30 the load begins at 14, the mask is 0xFFFF shifted by 6, or
        // 0xFFC0, and only bytes 20 to 29 count.
        unsigned in_range = first >= from ? 0xFFFFu : (0xFFFFu << (from - first)) & 0xFFFFu;
        line_ends &= in_range;
        if (line_ends != 0) {
            // The highest set bit is the line end nearest to i. The quotes from that bit up are on
            // the line asked about, and `found` adds those of the chunks already passed nearer to
            // i.
            unsigned last = 31 - static_cast<unsigned>(std::countl_zero(line_ends));
            *quote_or_backslash = found || (quotes & (0xFFFFu << last)) != 0;
            return first + last + 1;
        }
        // The whole chunk belongs to the line, so its quotes are remembered for whichever exit is
        // taken later.
        found = found || (quotes & in_range) != 0;
        if (first <= from) {
            *quote_or_backslash = found;
            return from;
        }
        end = first;
    }
    // Fewer than sixteen bytes remain before `end`, or none. The table version overwrites its
    // result, so it gets its own flag, which is then joined with what the chunks found.
    bool rest = false;
    std::size_t start = line_start_before_by_table(text, from, end, &rest);
    *quote_or_backslash = found || rest;
    return start;
}

HashOrSlash find_hash_or_slash_sse2(const char* text, std::size_t from, std::size_t size) {
    std::size_t i = from;
    // A chunk without a stop is dropped along with its line ends, so line_start is known only when
    // the line begins in the same chunk as the stop. The caller has to be ready for kUnknown and
    // ask line_start_before instead.
    for (; i + 16 <= size; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(equal16(v, '#'), equal16(v, '/'))));
        if (hits != 0) {
            std::uint64_t line_ends = bits16(equal16(v, '\n'), 0);
            std::uint64_t quotes =
                bits16(_mm_or_si128(_mm_or_si128(equal16(v, '"'), equal16(v, '\'')), equal16(v, '\\')), 0);
            return stop_in_chunk(i, static_cast<unsigned>(std::countr_zero(hits)), line_ends, quotes);
        }
    }
    // The last bytes, under sixteen of them, go by the table, which returns size when they hold no
    // stop.
    return find_hash_or_slash_by_table(text, i, size);
}

std::size_t count_line_ends_sse2(const char* text, std::size_t from, std::size_t to) {
    std::size_t lines = 0;
    std::size_t i = from;
    for (; i + 16 <= to; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        lines += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(equal16(v, '\n')))));
    }
    return lines + count_line_ends_by_table(text, i, to);
}

// Joins the masks of two halves into one word for 64 bytes. The mask comes as an int, negative
// when byte 31 is a hit; without the cast to 32 unsigned bits its sign would spread over the high
// half's bits.
__attribute__((target("avx2"))) inline std::uint64_t bits32(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

__attribute__((target("avx2"))) inline __m256i equal32(__m256i v, char c) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// '"', '#', '\'' and '/' are the bytes 0x2_ whose low half is 2, 3, 7 or F:
// a look-up in a table of sixteen tells them, and '\\' is compared on its
// own.
__attribute__((target("avx2"))) inline __m256i stops_of(__m256i v) {
    // The sixteen entries stand twice because the shuffle looks up each half of the vector in its
    // own half of the table.
    const __m256i low_halves = _mm256_setr_epi8(0, 0, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1,
                                                0, 0, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, -1);
    // The low half alone is not enough: '#' is 0x23 and '3' is 0x33, and both find -1 at entry 3.
    // This test of the high half keeps the first and clears the second.
    __m256i high_2 = _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xF0))),
                                       _mm256_set1_epi8(0x20));
    __m256i quote_like = _mm256_and_si256(high_2, _mm256_shuffle_epi8(low_halves, v));
    return _mm256_or_si256(quote_like, equal32(v, '\\'));
}

// The marking is a template argument so that the brace compares are settled when compiling, not
// tested in each block.
template <Marking kWhat>
__attribute__((target("avx2,popcnt"))) inline int mark_avx2(const char* text, std::size_t blocks, int lines,
                                                            BlockMarks* marks) {
    for (std::size_t b = 0; b < blocks; ++b, text += kMarkBlock) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
        __m256i stops_low = stops_of(low);
        __m256i stops_high = stops_of(high);
        if constexpr (kWhat == Marking::StopsAndBraces) {
            stops_low = _mm256_or_si256(stops_low, _mm256_or_si256(equal32(low, '{'), equal32(low, '}')));
            stops_high = _mm256_or_si256(stops_high, _mm256_or_si256(equal32(high, '{'), equal32(high, '}')));
        }
        std::uint64_t line_ends = bits32(equal32(low, '\n'), equal32(high, '\n'));
        marks[b].stops = bits32(stops_low, stops_high);
        marks[b].line_ends = line_ends;
        // Stored before this block's line ends are added, which gives the same numbers as
        // count_lines without a second pass over the marks.
        marks[b].lines_before = lines;
        lines += static_cast<int>(_mm_popcnt_u64(line_ends));
    }
    return lines;
}

__attribute__((target("avx2,popcnt"))) int mark_blocks_avx2(const char* text, std::size_t blocks, Marking what,
                                                            int lines_before, BlockMarks* marks) {
    return what == Marking::StopsAndBraces ? mark_avx2<Marking::StopsAndBraces>(text, blocks, lines_before, marks)
                                           : mark_avx2<Marking::Stops>(text, blocks, lines_before, marks);
}

// The SSE2 search back with chunks twice as wide: the same masking at `from`, and the table for
// the bytes too near the start of the text to fill a load.
__attribute__((target("avx2"))) std::size_t line_start_before_avx2(const char* text, std::size_t from, std::size_t i,
                                                                    bool* quote_or_backslash) {
    bool found = false;
    std::size_t end = i;
    // Thirty-two bytes at a time from i back, while they lie in the text.
    while (end > from && end >= 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + end - 32));
        auto line_ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(equal32(v, '\n')));
        auto quotes = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_or_si256(equal32(v, '"'), equal32(v, '\'')), equal32(v, '\\'))));
        std::size_t first = end - 32;
        std::uint32_t in_range = first >= from ? ~std::uint32_t{0} : bits_from_32(from - first);
        line_ends &= in_range;
        if (line_ends != 0) {
            unsigned last = 31 - static_cast<unsigned>(std::countl_zero(line_ends));
            *quote_or_backslash = found || (quotes & bits_from_32(last)) != 0;
            return first + last + 1;
        }
        found = found || (quotes & in_range) != 0;
        if (first <= from) {
            *quote_or_backslash = found;
            return from;
        }
        end = first;
    }
    bool rest = false;
    std::size_t start = line_start_before_by_table(text, from, end, &rest);
    *quote_or_backslash = found || rest;
    return start;
}

// Sixty-four bytes at a time: the '#' and '/' of real code are far apart.
__attribute__((target("avx2"))) HashOrSlash find_hash_or_slash_avx2(const char* text, std::size_t from,
                                                                     std::size_t size) {
    std::size_t i = from;
    for (; i + 64 <= size; i += 64) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
        __m256i low_hits = _mm256_or_si256(equal32(low, '#'), equal32(low, '/'));
        __m256i high_hits = _mm256_or_si256(equal32(high, '#'), equal32(high, '/'));
        __m256i hits = _mm256_or_si256(low_hits, high_hits);
        // One test covers both halves, and the words of bits are built only once a stop is known
        // to be there.
        if (!_mm256_testz_si256(hits, hits)) {
            // Before the stop no '#' or '/' stands, so the quote-like bytes
            // there are quotes and backslashes.
            std::uint64_t line_ends = bits32(equal32(low, '\n'), equal32(high, '\n'));
            std::uint64_t quotes = bits32(stops_of(low), stops_of(high));
            return stop_in_chunk(i, static_cast<unsigned>(std::countr_zero(bits32(low_hits, high_hits))), line_ends,
                                 quotes);
        }
    }
    // Up to 63 bytes are left, which the SSE2 version takes by sixteens before it turns to the
    // table.
    return find_hash_or_slash_sse2(text, i, size);
}

// The line ends summed in the vector's bytes, each compare giving -1 a
// line end, and added up before a byte can overflow.
__attribute__((target("avx2"))) std::size_t count_line_ends_avx2(const char* text, std::size_t from,
                                                                  std::size_t to) {
    std::size_t lines = 0;
    std::size_t i = from;
    const __m256i line_end = _mm256_set1_epi8('\n');
    while (i + 64 <= to) {
        __m256i sums = _mm256_setzero_si256();
        // A round adds at most 2 to a byte of `sums`, one for each half, so 127 rounds reach 254.
        // A 128th could reach 256 and wrap to 0.
        for (int n = 0; n < 127 && i + 64 <= to; ++n, i += 64) {
            __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
            __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
            sums = _mm256_sub_epi8(sums, _mm256_add_epi8(_mm256_cmpeq_epi8(low, line_end),
                                                         _mm256_cmpeq_epi8(high, line_end)));
        }
        // Adds the bytes in groups of eight into four 64-bit sums, which are too wide to overflow:
        // a full run of 127 rounds gives 8128 at most.
        __m256i wide = _mm256_sad_epu8(sums, _mm256_setzero_si256());
        lines += static_cast<std::size_t>(_mm256_extract_epi64(wide, 0) + _mm256_extract_epi64(wide, 1) +
                                          _mm256_extract_epi64(wide, 2) + _mm256_extract_epi64(wide, 3));
    }
    return lines + count_line_ends_sse2(text, i, to);
}

#endif

}  // namespace

// The set is built on the first call and lives to the end of the program, so callers may keep the
// reference.
const MarkFunctions& mark_functions_by_table() {
    static const MarkFunctions functions{mark_blocks_by_table, line_start_before_by_table, find_hash_or_slash_by_table,
                                         count_line_ends_by_table};
    return functions;
}

#if defined(__x86_64__)

const MarkFunctions& mark_functions_sse2() {
    static const MarkFunctions functions{mark_blocks_sse2, line_start_before_sse2, find_hash_or_slash_sse2,
                                         count_line_ends_sse2};
    return functions;
}

const MarkFunctions& mark_functions_avx2() {
    static const MarkFunctions functions{mark_blocks_avx2, line_start_before_avx2, find_hash_or_slash_avx2,
                                         count_line_ends_avx2};
    return functions;
}

// popcnt is asked for as well, since the AVX2 marker is compiled to use that instruction too. The
// init call fills in the processor data the two questions read.
bool cpu_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#endif

const MarkFunctions& best_mark_functions() {
#if defined(__x86_64__)
    // The processor is asked once, on the first call. SSE2 needs no question because every x86-64
    // processor has it.
    static const MarkFunctions& chosen = cpu_has_avx2() ? mark_functions_avx2() : mark_functions_sse2();
    return chosen;
#else
    return mark_functions_by_table();
#endif
}

}  // namespace tarvelon::scan
