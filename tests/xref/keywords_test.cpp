// The keywords of C99, C11 and C23 and GCC's own words are neither functions
// nor index entries, and the names in an attribute list call nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "xref_output.h"

namespace tarvelon::test {
namespace {

const std::vector<std::string> kNewerKeywords = {
    "_Bool", "inline", "restrict", "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
    "_Generic", "_Noreturn", "_Static_assert", "_Thread_local", "alignas", "alignof", "bool",
    "static_assert", "thread_local", "typeof", "typeof_unqual", "nullptr", "constexpr", "true",
    "false", "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128", "__attribute__", "__attribute",
    "__typeof__", "__typeof", "__asm__", "__asm", "asm", "__extension__", "__inline__", "__inline",
    "__restrict__", "__restrict", "__volatile__", "__volatile", "__alignof__"};

// Every word as it would stand before a parenthesis, inside one body.
std::string source_using_every_keyword() {
    std::string source = "void f(void)\n{\n";
    for (const std::string& word : kNewerKeywords) source += "    " + word + "(1);\n";
    return source + "}\n";
}

TEST(XrefKeywords, NewerKeywordsAreInNoTree) {
    RunResult r = run_on_source({"/S", "/TREE"}, source_using_every_keyword());
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 79) + tree_of("\nf   /* uncalled */\n\n")));
}

TEST(XrefKeywords, NewerKeywordsAreInNoIndex) {
    RunResult r = run_on_source({"/S", "/INDEX"}, source_using_every_keyword());
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 74) + index_of(pad("f():", 16) + "{1}\n", "")));
}

// An attribute's list holds attributes and their arguments: listed as
// names, never called.
TEST(XrefKeywords, AttributeListsCallNothing) {
    RunResult r = run_on_source(
        {"/S", "/TREE", "/INDEX"},
        "__attribute__((format(printf, 1, 2))) void log_it(const char *fmt, ...);\n"
        "void g(void) { __attribute__((cleanup(release))) int x = 0; log_it(\"x\"); }\n");
    std::string tree = tree_of("\ng\n \xC0\xC4\xC4log_it\n\n");
    std::string functions = pad("g():", 16) + "{2}\n" + pad("log_it():", 16) + "1, 2\n";
    std::string others = pad("cleanup:", 16) + "2\n" + pad("fmt:", 16) + "1\n" + pad("format:", 16) + "1\n" +
                         pad("printf:", 16) + "1\n" + pad("release:", 16) + "2\n" + pad("x:", 16) + "2\n";
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 74) + tree + index_of(functions, others)));
}

// A macro often stands for an attribute; its list's closing parentheses
// begin no macro body there.
TEST(XrefKeywords, AttributeListsInAMacro) {
    RunResult r = run_on_source({"/S", "/TREE", "/INDEX"},
                                "#define PRINTF_LIKE __attribute__ ((format(printf, 1, 2)))\n"
                                "PRINTF_LIKE void say(const char *f, ...);\n");
    std::string tree = tree_of("\nsay   /* uncalled */\n\n");
    std::string functions = pad("say():", 16) + "2\n";
    std::string others = pad("f:", 16) + "2\n" + pad("format:", 16) + "1\n" + pad("printf:", 16) + "1\n" +
                         pad("PRINTF_LIKE:", 16) + "1,2\n";
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 74) + tree + index_of(functions, others)));
}

// An attribute after a prototype's parameters keeps it a declaration, and a
// type or alignment given in parentheses before a declaration begins no
// old-style function body.
TEST(XrefKeywords, ListsBeginNoBody) {
    struct Case {
        const char* what;
        std::string source;
        std::string trees;
    };
    const Case cases[] = {
        {"an attribute after a prototype",
         "int die(const char *m) __attribute__((noreturn));\nint main(void) { die(\"x\"); }\n",
         "\nmain\n +--die\n\n"},
        {"an assembler name after a prototype",
         "int open64(const char *p) __asm__(\"open\");\nint main(void) { open64(\"x\"); }\n",
         "\nmain\n +--open64\n\n"},
        {"an alignment before a declaration",
         "_Alignas(8) char buffer[8];\nint main(void) { fill(buffer); }\n", "\nmain\n +--fill\n\n"},
        {"a typeof before a declaration",
         "typeof(int) counter;\nint main(void) { bump(counter); }\n", "\nmain\n +--bump\n\n"},
        {"an atomic type before a declaration",
         "_Atomic(long) hits;\nint main(void) { count(hits); }\n", "\nmain\n +--count\n\n"},
        {"a definition after an attribute keeps its body",
         "static void f(void) __attribute__((unused)) { g(); }\nint main(void) { f(); }\n",
         "\nmain\n +--f\n     +--g\n\n"},
    };
    for (const Case& c : cases) {
        RunResult r = run_on_source({"/S", "/A", "/TREE"}, c.source);
        EXPECT_EQ(visible(r.out), visible(title("prog.c", 79, '-') + tree_of(c.trees))) << c.what;
    }
    RunResult r = run_on_source({"/S", "/INDEX"},
                                "int die(const char *m) __attribute__((noreturn));\nint main(void) { die(\"x\"); }\n");
    std::string functions = pad("die():", 16) + "1, 2\n" + pad("main():", 16) + "{2}\n";
    std::string others = pad("m:", 16) + "1\n" + pad("noreturn:", 16) + "1\n";
    EXPECT_EQ(visible(r.out), visible(title("prog.c", 74) + index_of(functions, others)));
}

}  // namespace
}  // namespace tarvelon::test
