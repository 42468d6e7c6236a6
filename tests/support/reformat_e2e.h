// tests/support/reformat_e2e.h: the reformatted text of prog.c, end to end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace tarvelon::test {

// The line end that opens the output and the banner, line width 79, for a
// name of six characters (prog.c, aaaa.c): the name centred in 72 columns.
inline std::string banner_of(const std::string& name) {
    return "\n  /*" + repeat('=', 33) + name + repeat('=', 33) + "*/\n /*" + repeat(' ', 72) + "*/\n/*" +
           repeat('=', 72) + "*/\n";
}

inline std::string banner_of_prog_c() { return banner_of("prog.c"); }

// The whole output for the source "int x;" under a name of six characters:
// the banner, the laid-out line and the closing line ends.
inline std::string reformatted_int_x(const std::string& name) { return banner_of(name) + "\n\nint x;\n\n\n"; }

// The text after the banner, when the banner is there; the run must end well
// and report no assertion.
inline std::string reformatted(const std::string& format, const std::string& source) {
    RunResult r = run_on_source({"/S", "/FORMAT(" + format + ")"}, source);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("assertion"), std::string::npos) << r.err;
    std::string head = banner_of_prog_c();
    if (r.out.compare(0, head.size(), head) != 0) return "no banner: " + r.out;
    return r.out.substr(head.size());
}

}  // namespace tarvelon::test
