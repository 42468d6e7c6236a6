/*
 * Runs the program on a one-line PROG.C and compares its whole output: 36 rule bytes, the name,
 * then 35, between line ends.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace tarvelon::test {
namespace {

std::string rule(int n) { return std::string(static_cast<std::size_t>(n), '\xC4'); }

TEST(Title, ProgCWithWidth79) {
    RunResult r = run_tarvelon({.args = {"/S", "PROG.C"}, .files = {{"PROG.C", "x\n"}}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\n" + rule(36) + "PROG.C" + rule(35) + "\n\n\n") << visible(r.out);
}

}  // namespace
}  // namespace tarvelon::test
