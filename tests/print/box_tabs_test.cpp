// Box printout: tabs that stand together, each reaching its own tab stop.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

struct TabCase {
    const char* what;
    const char* tab_option;
    const char* source;
    const char* line;
};

TEST(BoxTabs, TabsInARowReachOneStopEach) {
    const TabCase cases[] = {
        {"three at the line start", "/T3", "\t\t\tx;\n", "         x;"},
        {"two after a letter", "/T3", "a\t\tb;\n", "a     b;"},
        {"blanks among them", "/T3", " \t\t \tc;\n", "         c;"},
        {"two before and two after text", "/T4", "\t\tx\t\ty;\n", "        x       y;"},
    };
    // With /T3, "a\t\tb;" goes from column 1 to 3 and then to 6, which leaves five blanks. In "
    // \t\t \tc;" the tabs reach 3 and 6, the blank makes 7, and the last tab reaches 9.
    for (const TabCase& c : cases) {
        EXPECT_EQ(printout({"/PRINT", "/A", c.tab_option}, c.source), lines({" ", c.line, "", ""})) << c.what;
    }
}

}  // namespace
}  // namespace tarvelon::test
