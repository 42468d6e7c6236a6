// What the pages of a PDF printout need of the machine: source text
// as characters, the day of the run and the paper size of the system.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character of the valid UTF-8 sequence at the start of s and its
// length, or 0 when none starts there (overlong forms, surrogates and
// values past U+10FFFF are no valid sequence).
std::size_t utf8_character(std::string_view s, char32_t& ch) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte without a check, so s must hold at least one byte; decode_source_text
    // calls this only inside its loop over a text that is not empty.
    unsigned char c = byte(0);
    // C0 and C1 could only begin overlong forms and F5 and above only values past U+10FFFF, so
    // these lead bytes are refused here, as are continuation bytes.
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || s.size() < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (!is_continuation(byte(k))) return 0;
    }
    // The lead byte gives its low 5, 4 or 3 bits and each later byte adds six: E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    char32_t value = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) value = (value << 6) | (byte(k) & 0x3F);
    // Two-byte forms need no test for overlength, since C2 as the lowest lead already gives 0x80.
    if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    ch = value;
    return n;
}

// The first word of a papersize file that is not a comment.
std::string_view first_paper_word(std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The rest is cut off before the line is judged, so that the continue below moves on; a
        // last line without a line feed leaves it empty and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || line[start] == '#') continue;
        line.remove_prefix(start);
        return line.substr(0, line.find_first_of(" \t\r"));
    }
    return {};
}

// An unknown name gives the empty string just as an empty one does, which lets paper_size_from go
// on to its next source.
std::string paper_name(std::string_view word) {
    std::string lower;
    for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower == "a4" || lower == "letter" ? lower : "";
}

// The countries whose locales print on US letter.
bool letter_territory(std::string_view territory) {
    static constexpr std::string_view kLetter[] = {"US", "CA", "MX", "PR", "PH", "CL", "CO", "CR",
                                                   "GT", "NI", "PA", "SV", "VE", "DO"};
    for (std::string_view t : kLetter) {
        if (t == territory) return true;
    }
    return false;
}

// The paper of a locale by its name (language_TERRITORY.charset@modifier).
std::string paper_of_locale_name(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") return "";
    std::size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos) return "";
    std::string_view territory = locale.substr(underscore + 1);
    // With no charset or modifier the search finds nothing and the whole rest is the territory.
    // en_US.UTF-8 gives US and so letter, de_AT@euro gives AT and so a4.
    territory = territory.substr(0, territory.find_first_of(".@"));
    return letter_territory(territory) ? "letter" : "a4";
}

// The locale that names the paper: LC_ALL, else LC_PAPER, else LANG.
std::string paper_locale() {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so an empty LC_ALL does not hide LANG.
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

// The locale's own paper width when the locale is installed: 216 mm is
// letter, 210 mm A4.
std::string paper_of_installed_locale() {
    std::string found;
    if (std::setlocale(LC_PAPER, "") != nullptr) {
        // glibc returns a numeric item in the pointer's own bytes, not as text it points to; the
        // union reads the number and the pointer is never followed.
        union {
            char* text;
            unsigned word;
        } width{nl_langinfo(_NL_PAPER_WIDTH)};
        if (width.word == 216) found = "letter";
        if (width.word == 210) found = "a4";
    }
    // The locale belongs to the whole process, so the paper category is set to C again whether or
    // not the call above succeeded.
    std::setlocale(LC_PAPER, "C");
    return found;
}

}  // namespace

void decode_source_text(std::string_view bytes, std::u32string& out) {
    while (!bytes.empty()) {
        auto c = static_cast<unsigned char>(bytes[0]);
        if (c < 0x80) {
            out += c;
            bytes.remove_prefix(1);
            continue;
        }
        char32_t ch = 0;
        std::size_t n = utf8_character(bytes, ch);
        if (n == 0) {
            out += detail::cp437_to_unicode(c);
            // Only the one bad byte is used up, so the next is tried afresh: C3 41 gives the code
            // page 437 character of C3 and then A.
            n = 1;
        } else {
            out += ch;
        }
        bytes.remove_prefix(n);
    }
}

char32_t cp437_character(unsigned char byte) { return detail::cp437_to_unicode(byte); }

// Expects a valid code point, as no range is checked here. U+2500 takes the three-byte branch and
// becomes E2 94 80.
void append_character(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string run_date(bool with_time) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    char* end = nullptr;
    long long given = epoch != nullptr ? std::strtoll(epoch, &end, 10) : 0;
    // Used only when the whole value is a number that is not negative; an empty value or one like
    // 12x leaves the clock's time in force.
    if (epoch != nullptr && *epoch != '\0' && end != nullptr && *end == '\0' && given >= 0) {
        now = static_cast<std::time_t>(given);
        // UTC keeps the result the same in every time zone: 86400 gives 1970-01-02.
        gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    char text[40];
    std::strftime(text, sizeof text, with_time ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d", &parts);
    return text;
}

// The first source that names a known paper wins. A PAPERSIZE of a3 is passed over like an empty
// one, and the file is asked next.
std::string paper_size_from(std::string_view variable, std::string_view file_text, std::string_view locale) {
    std::string name = paper_name(variable);
    if (name.empty()) name = paper_name(first_paper_word(file_text));
    if (name.empty()) name = paper_of_locale_name(locale);
    return name;
}

std::string system_paper_size() {
    const char* variable = std::getenv("PAPERSIZE");
    std::string file_text;
    // A file that cannot be opened leaves the text empty, which names no paper; of a longer file
    // the first 256 bytes count.
    if (std::FILE* f = std::fopen("/etc/papersize", "rb")) {
        char buffer[256];
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        file_text.assign(buffer, n);
        std::fclose(f);
    }
    std::string locale = paper_locale();
    // The locale is held back here so that the width of an installed locale is asked before the
    // paper is judged from the locale's name.
    std::string name = paper_size_from(variable != nullptr ? variable : "", file_text, "");
    if (name.empty() && !locale.empty()) name = paper_of_installed_locale();
    // Reached with a locale set when it is not installed or its width is neither 210 nor 216.
    if (name.empty()) name = paper_of_locale_name(locale);
    return name;
}

// Only the variable's presence counts: set to an empty text, it still gives false.
bool printer_takes_documents() { return std::getenv("TARVELON_PRINTER") == nullptr; }

}  // namespace tarvelon::platform
