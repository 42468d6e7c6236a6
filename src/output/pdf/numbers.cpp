#include "output/pdf/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvelon::output::pdf {

namespace {

// The PDF library asks for 18 digits of a value under a tenth, to count its
// zeros; that of zero, or of a value too small to round, is quick to give.
constexpr int kLargestPrecision = 18;

constexpr std::uint64_t kPowersOfTen[kLargestPrecision + 1] = {1,
                                                                 10,
                                                                 100,
                                                                 1000,
                                                                 10000,
                                                                 100000,
                                                                 1000000,
                                                                 10000000,
                                                                 100000000,
                                                                 1000000000,
                                                                 10000000000,
                                                                 100000000000,
                                                                 1000000000000,
                                                                 10000000000000,
                                                                 100000000000000,
                                                                 1000000000000000,
                                                                 10000000000000000,
                                                                 100000000000000000,
                                                                 1000000000000000000};

// The digits of `value`, right to left, from `end` back; where they begin.
char* decimal_digits_before(char* end, std::uint64_t value) {
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

char* hex_digits_before(char* end, std::uint64_t value, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        *--end = set[value & 15];
        value >>= 4;
    } while (value != 0);
    return end;
}

// A double to `precision` decimals, rounded to the nearest as the C library
// rounds the exact value (half to even). The scaled value is exact to half
// its last bit, which decides the rounding except within that distance of a
// half; such a value, and one too large for the digits to be exact, goes to
// the C library. A negative value keeps its sign even where it rounds to
// zero, as printf's does.
char* fixed_before(char* end, double value, int precision) {
    if (!std::isfinite(value)) return nullptr;
    const std::uint64_t scale = kPowersOfTen[precision];
    const double scaled = std::fabs(value) * static_cast<double>(scale);
    if (scaled >= 4503599627370496.0) return nullptr;   // 2^52: no fraction left to round by
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    const double doubt = scaled * 0x1p-52 + 0x1p-1000;
    if (std::fabs(fraction - 0.5) <= doubt) return nullptr;
    const std::uint64_t rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char* start = end;
    if (precision > 0) {
        start = decimal_digits_before(end, rounded % scale);
        while (end - start < precision) *--start = '0';
        *--start = '.';
    }
    start = decimal_digits_before(start, rounded / scale);
    if (std::signbit(value)) *--start = '-';
    return start;
}

}  // namespace

int format_number(char* out, std::size_t size, const char* format, std::va_list args) {
    const char* f = format;
    if (*f++ != '%') return -1;
    bool zeros = false;
    if (*f == '0') {
        zeros = true;
        ++f;
    }
    bool width_given = false;
    bool width_argument = false;
    int width = 0;
    if (*f == '*') {
        width_argument = true;
        ++f;
    } else {
        while (*f >= '0' && *f <= '9') {
            width_given = true;
            width = width * 10 + (*f++ - '0');
            if (width > 64) return -1;
        }
    }
    int precision = -1;
    bool precision_argument = false;
    if (*f == '.') {
        ++f;
        if (*f == '*') {
            precision_argument = true;
            ++f;
        } else {
            precision = 0;
            while (*f >= '0' && *f <= '9') {
                precision = precision * 10 + (*f++ - '0');
                if (precision > kLargestPrecision) return -1;
            }
        }
    }
    bool long_value = false;
    if (*f == 'l') {
        long_value = true;
        ++f;
    }
    const char conversion = *f++;
    if (*f != '\0') return -1;

    // Written right to left, from the end of `text` back to `start`.
    char text[96];
    char* const end = text + sizeof text;
    char* start = end;
    if (conversion == 'f') {
        if (zeros || width_given || width_argument || long_value) return -1;
        if (precision_argument) {
            precision = va_arg(args, int);
            if (precision < 0 || precision > kLargestPrecision) return -1;
        } else if (precision < 0) {
            precision = 6;
        }
        start = fixed_before(end, va_arg(args, double), precision);
        if (start == nullptr) return -1;
    } else if (conversion == 'd' || conversion == 'u' || conversion == 'x' || conversion == 'X') {
        if (precision >= 0 || precision_argument) return -1;
        if (width_argument) {
            width = va_arg(args, int);
            if (width < 0 || width > 64) return -1;
        }
        std::uint64_t magnitude = 0;
        bool negative = false;
        if (conversion == 'd') {
            const long long value = long_value ? va_arg(args, long) : va_arg(args, int);
            negative = value < 0;
            magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        } else {
            magnitude = long_value ? va_arg(args, unsigned long) : va_arg(args, unsigned int);
        }
        start = conversion == 'd' || conversion == 'u' ? decimal_digits_before(end, magnitude)
                                                       : hex_digits_before(end, magnitude, conversion == 'X');
        // Zeros go between the sign and the digits, blanks before the sign.
        const int padding = width - static_cast<int>(end - start) - (negative ? 1 : 0);
        if (zeros) {
            for (int i = 0; i < padding; ++i) *--start = '0';
        }
        if (negative) *--start = '-';
        if (!zeros) {
            for (int i = 0; i < padding; ++i) *--start = ' ';
        }
    } else {
        return -1;
    }
    const int length = static_cast<int>(end - start);
    if (size > 0) {
        const std::size_t kept = static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1;
        std::memcpy(out, start, kept);
        out[kept] = '\0';
    }
    return length;
}

}  // namespace tarvelon::output::pdf
