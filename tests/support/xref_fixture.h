// tests/support/xref_fixture.h: a fresh identifier table for each test, fed
// the way a printout feeds it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "options/settings.h"
#include "run/driver.h"
#include "xref/xref.h"

namespace tarvelon::xref {

class SymbolTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        run::reset_run();
        options::set_defaults();
        reset_symbol_scan(false);
    }
    void TearDown() override { run::reset_run(); }

    // Hands the text over as a printout does: the line number counts up
    // before the newline is handed on.
    void feed(const std::string& text) {
        for (char ch : text) {
            if (ch == '\n') set_scan_line(++line_);
            scan_identifier_char(static_cast<unsigned char>(ch));
        }
    }

    int line_ = 1;
};

}  // namespace tarvelon::xref
