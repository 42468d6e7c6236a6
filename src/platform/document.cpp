// Documents: their character set, and writing one whole.
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of the bytes,
// or 0. The ranges of the second byte leave out overlong forms, surrogates
// and values past U+10FFFF, which a browser would show as U+FFFD.
std::size_t well_formed_length(const unsigned char* s, std::size_t n) {
    unsigned char c = s[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!is_continuation(s[k])) return 0;
    }
    return length;
}

}  // namespace

std::string_view document_charset() { return "UTF-8"; }

void append_document_char(std::string& out, unsigned char cp437) {
    detail::append_utf8(out, detail::cp437_to_unicode(cp437));
}

void append_document_text(std::string& out, std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t plain = i;
        while (plain < n && s[plain] < 0x80) ++plain;
        out.append(bytes.data() + i, plain - i);
        i = plain;
        if (i == n) break;
        std::size_t length = well_formed_length(s + i, n - i);
        if (length > 0) {
            out.append(bytes.data() + i, length);
            i += length;
        } else {
            append_document_char(out, s[i]);
            i += 1;
        }
    }
}

bool write_document(const std::string& path, const std::vector<std::string_view>& pieces, bool own_name,
                    unsigned mode) {
    if (path == "-") {
        for (std::string_view piece : pieces) write_screen(piece);
        return true;
    }
    if (is_directory(path)) return false;
    OutputStream out;
    if (!open_output_file(out, path, mode & output_mode_for(""), !own_name)) return false;
    for (std::string_view piece : pieces) write_stream(out, piece);
    return publish_file(out, nullptr);
}

}  // namespace tarvelon::platform
