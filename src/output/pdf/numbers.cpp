#include "output/pdf/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvelon::output::pdf {

namespace {

// The PDF library asks for 18 digits of a value under a tenth, to count its
// zeros; that of zero, or of a value too small to round, is quick to give.
constexpr int kLargestPrecision = 18;

// The digits of `value`, right to left, from `end` back; where they begin.
char* digits_before(char* end, std::uint64_t value, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        *--end = set[value % base];
        value /= base;
    } while (value != 0);
    return end;
}

// A double to `precision` decimals, rounded to the nearest as the C library
// rounds the exact value (half to even). The scaled value is exact to half
// its last bit, which decides the rounding except within that distance of a
// half; such a value, and one too large for the digits to be exact, goes to
// the C library. A negative value keeps its sign even where it rounds to
// zero, as printf's does.
int fixed(char* text, double value, int precision) {
    if (!std::isfinite(value)) return -1;
    std::uint64_t scale = 1;
    for (int i = 0; i < precision; ++i) scale *= 10;
    const double scaled = std::fabs(value) * static_cast<double>(scale);
    if (scaled >= 4503599627370496.0) return -1;   // 2^52: no fraction left to round by
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    const double doubt = scaled * 0x1p-52 + 0x1p-1000;
    if (std::fabs(fraction - 0.5) <= doubt) return -1;
    const std::uint64_t rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* start = end;
    if (precision > 0) {
        start = digits_before(end, rounded % scale, 10, false);
        while (end - start < precision) *--start = '0';
        *--start = '.';
    }
    start = digits_before(start, rounded / scale, 10, false);
    if (std::signbit(value)) *--start = '-';
    const int length = static_cast<int>(end - start);
    std::memcpy(text, start, static_cast<std::size_t>(length));
    return length;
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

    char text[96];
    int length = 0;
    if (conversion == 'f') {
        if (zeros || width_given || width_argument || long_value) return -1;
        if (precision_argument) {
            precision = va_arg(args, int);
            if (precision < 0 || precision > kLargestPrecision) return -1;
        } else if (precision < 0) {
            precision = 6;
        }
        length = fixed(text, va_arg(args, double), precision);
        if (length < 0) return -1;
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
        char buffer[32];
        char* end = buffer + sizeof buffer;
        char* start = digits_before(end, magnitude, conversion == 'd' || conversion == 'u' ? 10 : 16, conversion == 'X');
        const int digits = static_cast<int>(end - start);
        const int signs = negative ? 1 : 0;
        const int padding = width > digits + signs ? width - digits - signs : 0;
        if (zeros) {
            if (negative) text[length++] = '-';
            for (int i = 0; i < padding; ++i) text[length++] = '0';
        } else {
            for (int i = 0; i < padding; ++i) text[length++] = ' ';
            if (negative) text[length++] = '-';
        }
        std::memcpy(text + length, start, static_cast<std::size_t>(digits));
        length += digits;
    } else {
        return -1;
    }
    if (size > 0) {
        const std::size_t kept = static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1;
        std::memcpy(out, text, kept);
        out[kept] = '\0';
    }
    return length;
}

}  // namespace tarvelon::output::pdf
