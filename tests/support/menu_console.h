// tests/support/menu_console.h: the in-memory console that the menu tests
// draw into.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "menu/dialog.h"
#include "menu/fields.h"
#include "menu/format_screen.h"
#include "options/parser.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "options/file_list.h"
#include "run/driver.h"

namespace tarvelon::test {

// Every menu test starts on a blank grey-on-black screen with the settings at
// their defaults and the field table freshly linked, and leaves it so.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        while (platform::key_waiting()) platform::read_key_byte();
        reset();
    }

    static void reset() {
        platform::console_use_memory_only(true);
        run::reset_run();
        options::set_defaults();
        menu::set_up_field_table();
        platform::console_set_text_colour(7);
        platform::console_set_background(0);
        platform::console_clear();
    }

    // The characters of `length` cells from (row, column).
    static std::string chars(int row, int column, int length) {
        std::string s;
        for (int c = column; c < column + length; ++c) s += static_cast<char>(platform::console_cell(row, c).ch);
        return s;
    }
    // Their text colours, one hexadecimal digit a cell.
    static std::string colours(int row, int column, int length) {
        std::string s;
        for (int c = column; c < column + length; ++c) s += "0123456789ABCDEF"[platform::console_cell(row, c).text];
        return s;
    }
    static std::string backgrounds(int row, int column, int length) {
        std::string s;
        for (int c = column; c < column + length; ++c) s += static_cast<char>('0' + platform::console_cell(row, c).back);
        return s;
    }
    static std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
    static void expect_cursor(int row, int column) {
        int r = 0, c = 0;
        platform::console_cursor(r, c);
        EXPECT_EQ(r, row);
        EXPECT_EQ(c, column);
    }
};

}  // namespace tarvelon::test
