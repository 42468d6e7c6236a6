/*
 * Feeds pieces of C text straight to the scanner and looks at the symbol table it fills, without
 * running the whole program. The tests check the kind of a name, the callees of a body, the
 * entries of a usage record and the messages when memory runs out. The table and the scan state
 * are shared and outlive a call of feed, so one test can go on with a second text or a second
 * file. The order of names is checked on its own through compare_names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"
#include "xref/table.h"
#include "xref/xref.h"
#include "xref_fixture.h"

namespace tarvelon::xref {
namespace {

// Only the sign of a comparison is compared, not its size.
int sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

struct NameOrderCase {
    const char* a;
    const char* b;
    int expected_sign;
};

// Letters are compared without case first, so "abd" follows "ABC" and "a1" precedes "A2". Only
// names that are otherwise equal are decided by case and a leading '_': X, _x, x. Inside a name
// '_' sorts after the letters.
const NameOrderCase name_order_cases[] = {
    {"X", "_x", -1},  {"_x", "x", -1},   {"X", "x", -1},      {"x", "x", 0},
    {"_x", "_x", 0},  {"ab", "abc", -1}, {"abd", "ABC", 1},   {"Alpha", "beta", -1},
    {"A_", "AB", 1},  {"__x", "_x", 1},  {"_b", "a", 1},      {"a1", "A2", -1},
};

TEST(CompareNames, Order) {
    for (const NameOrderCase& c : name_order_cases) {
        EXPECT_EQ(sign(compare_names(c.a, c.b)), c.expected_sign) << c.a << " " << c.b;
        // The swapped pair must give the opposite sign, or a sort could not rely on the order.
        EXPECT_EQ(sign(compare_names(c.b, c.a)), -c.expected_sign) << c.b << " " << c.a;
    }
}

class Scanner : public SymbolTableTest {
protected:
    // Runs after a failed assertion too, so the allocation failures do not reach the cleanup of
    // the base class or a later test.
    void TearDown() override {
        fail_allocations_from(0);
        SymbolTableTest::TearDown();
    }

    // Starts another file but keeps the table. The line counter of the fixture and that of the
    // scanner are both set to 1, so that they agree.
    void next_file() {
        reset_symbol_scan(true);
        line_ = 1;
        set_scan_line(1);
    }

    static SymbolNode* node(const std::string& name) { return find_symbol(name); }

    // The name must already be in the table, because the node is used without a check for null.
    static std::vector<std::string> callees(const std::string& name) {
        std::vector<std::string> names;
        for (const SymbolNode* n : node(name)->callees) names.push_back(n->name);
        return names;
    }
};

// The kind counts calling bodies, not calls: f is called twice but only by g, while k is called by
// both h and i.
TEST_F(Scanner, CallsFromSeveralBodiesRaiseTheKind) {
    feed("void g(void) { f(); f(); }\nvoid h(void) { k(); }\nvoid i(void) { k(); }\n");
    EXPECT_EQ(node("f")->usage->kind, kCalledOnce);
    EXPECT_EQ(node("k")->usage->kind, kCalledOften);
    EXPECT_EQ(node("g")->usage->kind, kUncalledFunction);
    EXPECT_EQ(callees("g"), std::vector<std::string>{"f"});
    EXPECT_EQ(node("x"), nullptr);
}

TEST_F(Scanner, CalleesInOrderOfFirstReference) {
    feed("int main(int n) { b(n); a(); b(); c = a(); }\n");
    EXPECT_EQ(callees("main"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(node("c")->usage->kind, kOtherName);
    EXPECT_EQ(symbol_table.main_node, node("main"));
}

TEST_F(Scanner, ALaterBodyReplacesTheCallees) {
    feed("void g(void) { a(); }\nvoid g(void) { b(); }\nvoid h(void) { }\n");
    EXPECT_EQ(callees("g"), std::vector<std::string>{"b"});
    EXPECT_TRUE(node("h")->callees.empty());
}

TEST_F(Scanner, MacroBodiesCallToo) {
    feed("#define CHECK(x) report(x)\n#define PLAIN 1\nint y;\n");
    EXPECT_EQ(callees("CHECK"), std::vector<std::string>{"report"});
    EXPECT_EQ(node("report")->usage->kind, kCalledOnce);
    EXPECT_EQ(node("PLAIN")->usage->kind, kOtherName);
}

TEST_F(Scanner, MainIsTheNodeSpelledExactlyMain) {
    feed("int Main(void);\nint _main;\n");
    EXPECT_EQ(symbol_table.main_node, nullptr);
    feed("int main(void) { }\n");
    EXPECT_EQ(symbol_table.main_node, node("main"));
}

TEST_F(Scanner, AnUnfinishedBodyGoesOnInTheNextFile) {
    feed("void g(void) {\n  if (x) {\n");
    next_file();
    feed("int later;\n");
    const UsageRecord& later = *node("later")->usage;
    // Rules out that both names are equal merely because neither was seen in a body.
    EXPECT_NE(later.last_function, 0);
    EXPECT_EQ(later.last_function, node("x")->usage->last_function);
}

TEST_F(Scanner, ModuleMarkersFollowTheFile) {
    feed("int a;\n");
    const std::vector<UsageEntry>& entries = node("a")->usage->entries;
    // Stops the test here when the count is wrong, since the lines below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].module_marker);
    EXPECT_EQ(entries[0].number, 0);
    EXPECT_FALSE(entries[1].module_marker);
    EXPECT_EQ(entries[1].number, 1);
}

struct MemoryCase {
    const char* what;
    int failing_allocation;     // counted from the first one the text causes
    // The text for a growing record has a blank before the bell, which tells that failure from the
    // other two.
    const char* message;
};

// A new name takes its node, its record, its module marker and its entry.
const MemoryCase memory_cases[] = {
    {"a new node", 1, "\nError:Out of memory.\a\n"},
    {"a new record", 2, "\nError:Out of memory.\a\n"},
    {"a growing record", 3, "\nError:Out of memory. \a\n"},
};

TEST_F(Scanner, OutOfMemoryEndsTheRun) {
    for (const MemoryCase& c : memory_cases) {
        // A fresh table makes abc a new name in every round. The failure is set afterwards, so
        // that counting starts with the allocations of the text.
        SetUp();
        fail_allocations_from(c.failing_allocation);
        testing::internal::CaptureStderr();
        // Stays -1 when feed returns without asking for an exit, which fails the check below.
        int code = -1;
        try {
            feed("abc;\n");
        } catch (const platform::ExitRequest& request) {
            code = request.code;
        }
        // Text still held in a buffer has to be written before the capture ends, or it would be
        // missing from err.
        platform::flush_all();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << c.what;
        EXPECT_EQ(err, c.message) << c.what;
    }
}

}  // namespace
}  // namespace tarvelon::xref
