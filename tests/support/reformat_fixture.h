// tests/support/reformat_fixture.h: the reformatter's lower half on a text,
// with its output captured, for the lexer, output-line and comment tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"
#include "reformat/state.h"
#include "run/driver.h"
#include "scan/classes.h"

namespace tarvelon::test {

namespace rfm = tarvelon::reformat;

class ReformatFixture : public ::testing::Test {
protected:
    std::string out;
    int tab_size = 8;

    // Decodes the style and points the reader at the text.
    void start(const std::string& input, const std::string& format = "da`", int width = 80) {
        run::reset_run();
        options::set_defaults();
        options::settings.line_width = width;
        options::settings.input_tab_size = tab_size;
        setup_settings();
        rfm::decode_format_style(format);
        rfm::use_input_text(input);
        rfm::capture_output(&out);
        rfm::read_first_char();
    }

    virtual void setup_settings() {}

    void TearDown() override {
        rfm::capture_output(nullptr);
        rfm::use_input_file();
        run::reset_run();
        options::set_defaults();
    }

    // Reads the next token and puts it at once (so the previous token that
    // decides unary from binary operators is right).
    int next(int blanks = 1, bool new_line = false, int indent = 0) {
        int kind = rfm::read_token(indent);
        rfm::put_token(blanks, new_line);
        return kind;
    }

    static std::string bytes(std::u16string_view t) { return rfm::to_bytes(t); }

    std::string token() const { return bytes(rfm::rf.tok.text); }

    // Puts a whole text into the line buffer.
    static void put(const std::string& s) { rfm::put_string(rfm::to_text(s)); }

    static std::string errors_of(void (*action)()) {
        platform::flush_all();   // what earlier tests left in the buffer is theirs
        ::testing::internal::CaptureStderr();
        action();
        platform::flush_all();
        return ::testing::internal::GetCapturedStderr();
    }
};

inline std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace tarvelon::test
