#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xref/table.h"
#include "xref_fixture.h"

namespace tarvelon::xref {
namespace {

class Table : public SymbolTableTest {
protected:
    // The recorded names in the order the index lists them.
    static std::vector<std::string> recorded_in_order() {
        std::vector<std::string> names;
        for (const SymbolNode* node : nodes_in_name_order()) {
            if (node->usage != nullptr && !is_keyword(*node)) names.push_back(node->name);
        }
        return names;
    }

    static std::vector<int> lines_of(const std::string& name) {
        std::vector<int> lines;
        const SymbolNode* node = find_symbol(name);
        if (node == nullptr || node->usage == nullptr) return lines;
        for (const UsageEntry& entry : node->usage->entries) {
            if (!entry.module_marker) lines.push_back(entry.number);
        }
        return lines;
    }
};

// Names that agree in their first sixteen letters and more: the order is
// decided by the letters after them, then by case, then by the '_'.
TEST_F(Table, LongSharedBeginningsSortByTheWholeName) {
    feed("int abcdefghijklmnopq2;\n"
         "int abcdefghijklmnopq1;\n"
         "int _abcdefghijklmnopq1;\n"
         "int Abcdefghijklmnopq1;\n"
         "int ABCDEFGHIJKLMNOPQ1;\n"
         "int abcdefghijklmnopq;\n"
         "int abcdefghijkz, abcdefghiJKA, abcdefghij_;\n");
    // '_' sorts after the letters, which are compared as capitals.
    std::vector<std::string> expected = {
        "abcdefghiJKA",        "abcdefghijklmnopq",  "ABCDEFGHIJKLMNOPQ1",
        "Abcdefghijklmnopq1",  "_abcdefghijklmnopq1", "abcdefghijklmnopq1",
        "abcdefghijklmnopq2",  "abcdefghijkz",        "abcdefghij_",
    };
    EXPECT_EQ(recorded_in_order(), expected);
}

struct NamePair {
    const char* a;
    const char* b;
};

// Names of the lengths where the comparison of two names changes its steps,
// differing only in their last letter or in one letter before it.
const NamePair distinct_pairs[] = {
    {"abcdefg", "abcdefh"},
    {"abcdefgh", "abcdefgi"},
    {"abcdefghi", "abcdefghj"},
    {"abcdefghi", "xbcdefghi"},
    {"abcdefghijklmnop", "abcdefghijklmnoq"},
    {"abcdefghijklmnopq", "abcdefghijklmnopr"},
    {"abcdefghijklmnopq", "abcdefghXjklmnopq"},
    // Pairs that the table's search cannot tell apart by their hash alone.
    {"declinate", "macallums"},
    {"costarring", "liquid"},
    {"abcdefghsmusrt", "abcdefghgieobh"},
};

TEST_F(Table, NamesThatDifferInOneLetterAreTwoNames) {
    for (const NamePair& pair : distinct_pairs) {
        SetUp();
        line_ = 1;
        feed(std::string("int ") + pair.a + ";\nint " + pair.b + ";\nint " + pair.a + ";\n");
        EXPECT_EQ(lines_of(pair.a), (std::vector<int>{1, 3})) << pair.a;
        EXPECT_EQ(lines_of(pair.b), (std::vector<int>{2})) << pair.b;
    }
}

// Enough names to make the table grow several times: every name keeps its
// own lines, and a name looked up again after the growth is found again.
TEST_F(Table, EveryNameKeepsItsLinesWhileTheTableGrows) {
    const int count = 5000;
    std::string text;
    for (int i = 0; i < count; ++i) text += "int v" + std::to_string(i) + ";\n";
    for (int i = 0; i < count; ++i) text += "int V" + std::to_string(i) + " = v" + std::to_string(i) + ";\n";
    feed(text);
    for (int i = 0; i < count; i += 499) {
        std::string n = std::to_string(i);
        EXPECT_EQ(lines_of("v" + n), (std::vector<int>{i + 1, count + i + 1})) << n;
        EXPECT_EQ(lines_of("V" + n), (std::vector<int>{count + i + 1})) << n;
    }
    EXPECT_EQ(recorded_in_order().size(), static_cast<std::size_t>(2 * count));
    EXPECT_EQ(find_symbol("v5000"), nullptr);
}

// A printout may hand a name over in pieces: wherever the pieces are cut, the
// name is the same, and a long one keeps its first forty letters.
TEST_F(Table, ANameHandedOverInPiecesIsOneName) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    const std::string text = "int " + forty + "OPQRS, x1y;\nint short_name;\n";
    for (std::size_t cut : {5u, 14u, 43u, 44u, 45u, 49u, 50u, 52u}) {
        SetUp();
        line_ = 1;
        scan_identifier_text(std::string_view(text).substr(0, cut));
        scan_identifier_text(std::string_view(text).substr(cut, 1));
        scan_identifier_text(std::string_view(text).substr(cut + 1, text.find('\n') - cut - 1));
        feed(text.substr(text.find('\n')));
        EXPECT_EQ(recorded_in_order(), (std::vector<std::string>{forty, "short_name", "x1y"})) << cut;
    }
}

}  // namespace
}  // namespace tarvelon::xref
