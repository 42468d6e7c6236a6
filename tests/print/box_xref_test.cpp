// The box and side-bar printouts feed the cross-reference.
#include <gtest/gtest.h>

#include "box_support.h"

namespace tarvelon::test {
namespace {

const std::string kSource =
    "int helper(int x)\n"
    "{\n"
    "    return x;\n"
    "}\n"
    "int main(void)\n"
    "{\n"
    "    if (x) {\n"
    "        helper(1);\n"
    "    }\n"
    "    return 0;\n"
    "}\n";

const std::string kTree = "\n\n\n\nmain\n +--helper\n\n";
const std::string kIndex =
    "\n\n\n"
    "helper():       {1}, 8\n"
    "main():         {5}\n"
    "\n"
    "x:              1, 3, 7\n"
    "\n\n\n";

// The index brings line numbers of its own.
std::string after_printout(const std::string& body, const std::string& last_line) {
    // Searches from the end, so that the last match marks where the printout stops. If last_line
    // is missing, the whole body comes back, and the failed comparison then shows all of it.
    std::size_t p = body.rfind(last_line);
    return p == std::string::npos ? body : body.substr(p + last_line.size());
}

TEST(BoxXref, TreeAndIndexFromTheBoxPrintout) {
    std::string body = printout({"/PRINT", "/A", "/TREE", "/INDEX"}, kSource);
    EXPECT_EQ(after_printout(body, "  11:+=}=================+\n  12:\n\n"), kTree + kIndex);
}

TEST(BoxXref, TreeAndIndexFromTheSidebarPrintout) {
    std::string body = printout({"/SIDE", "/A", "/TREE", "/INDEX"}, kSource);
    EXPECT_EQ(after_printout(body, "  11:}\n"), kTree + kIndex);
}

}  // namespace
}  // namespace tarvelon::test
