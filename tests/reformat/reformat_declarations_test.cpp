// File-level declarations, function definitions, structure bodies, enum
// lists and initializers, end to end, with the blank lines between groups.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "reformat_e2e.h"

namespace tarvelon::test {
namespace {

// Feeds short C and C++ sources to the reformatter and compares the whole result with the expected
// text, so a missing blank line fails just as a wrong token does. One table pairs a format string
// and a source with the text after the banner, and one test walks it; a second test keeps the
// source fixed and varies only the layout letter. Both go through reformatted(), and rows share no
// state, so they can be added or reordered freely.
struct DeclarationCase {
    const char* what;
    // Rows with the same source show what one letter does: da` and di` differ only in where the
    // first member of a structure goes, da` and la` in where its opening brace goes, da` and ea`
    // in the blank before a parameter list.
    const char* format;
    const char* source;
    // Everything after the banner: the first empty line, the blank lines the
    // groups ask for, the text, the two closing line ends.
    const char* text;
};

// Count the line ends at the tail of an expected text when adding a row. A plain declaration has
// three: its own and the two closing ones. A structure, a named enum or a braced initializer has
// four, and a function has six.
const DeclarationCase kDeclarationCases[] = {
    {"only the first = is tight", "da`", "int x = 5;\nint a = 1, b = 2;\n",
     "\n\nint x=5;\nint a=1, b = 2;\n\n\n"},
    {"subscript kept together", "da`", "static char buf[80];\n", "\n\nstatic char buf[80];\n\n\n"},
    {"function definition", "da`", "int main(int argc,char**argv){return 0;}\n",
     "\n\n\n\nint main(int argc, char **argv)\n{\n    return 0;\n}\n\n\n\n\n\n"},
    {"function definition with call blanks", "ea`", "int main(int argc,char**argv){return 0;}\n",
     "\n\n\n\nint main (int argc, char **argv)\n{\n    return 0;\n}\n\n\n\n\n\n"},
    {"old-style parameters", "da`", "int f(a) int a; {return a;}\n",
     "\n\n\n\nint f(a)\nint a;\n{\n    return a;\n}\n\n\n\n\n\n"},
    {"a run of prototypes", "da`", "int f(void);int g(void);\n", "\n\nint f(void);\nint g(void);\n\n\n"},
    {"typedef at the start", "da`", "typedef int T;\n", "\n\n\n\ntypedef int T;\n\n\n"},
    {"structure, layout A", "da`", "struct s { int a; int b; } x;\n",
     "\n\nstruct s\n{   int a;\n    int b;\n} x;\n\n\n\n"},
    {"structure, layout I", "di`", "struct s { int a; int b; } x;\n",
     "\n\nstruct s\n{\n    int a;\n    int b;\n} x;\n\n\n\n"},
    {"structure, brace at the line end", "la`", "struct s { int a; int b; } x;\n",
     "\n\nstruct s {\n    int a;\n    int b;\n} x;\n\n\n\n"},
    {"enum list on one line", "da`", "enum { A, B, C } e;\n", "\n\nenum {A, B, C } e;\n\n\n"},
    {"named enum laid out as a body", "da`", "enum e { A, B };\n", "\n\nenum e\n{   A, B\n};\n\n\n\n"},
    {"brace initializer", "da`", "int v[] = { 1, 2, 3 };\n", "\n\nint v[] = { 1, 2, 3 };\n\n\n\n"},
    {"list of lists", "da`", "int m[2][2] = { { 1, 2 }, { 3, 4 } };\n",
     "\n\nint m[2][2] = {\n    { 1, 2 },\n    { 3, 4 }\n};\n\n\n\n"},
    {"inner list among elements", "da`", "int a[] = { 1, { 2 }, 3 };\n",
     "\n\nint a[] = { 1,\n    { 2 }, 3 };\n\n\n\n"},
    {"a declaration, then a function", "da`", "int x;int f(void){return x;}\n",
     "\n\nint x;\n\n\n\nint f(void)\n{\n    return x;\n}\n\n\n\n\n\n"},
    {"two functions", "da`", "void a(){}void b(){}\n",
     "\n\n\n\nvoid a()\n{\n}\n\n\n\nvoid b()\n{\n}\n\n\n\n\n\n"},
    {"class with public and a destructor", "da`", "class A { public: ~A(); };\n",
     "\n\nclass A\n{\n  public:\n    ~A();\n};\n\n\n\n"},
    {"operator names keep their symbol", "ea`", "int operator+(int a);int f(int a);\n",
     "\n\nint operator+(int a);\nint f (int a);\n\n\n"},
    {"function pointer with a value", "da`", "void (*fp)(int) = handler;\n",
     "\n\nvoid (*fp)(int)=handler;\n\n\n"},
    {"an inline body in a structure", "da`", "struct s { int get() { return x; } };\n",
     "\n\nstruct s\n{   int get()   { return x; }\n};\n\n\n\n"},
    {"a stray brace gets a line of its own", "da`", "int x;}\nint y;\n", "\n\nint x;\n}\nint y;\n\n\n"},
};

TEST(ReformatDeclarations, LaidOutByStyle) {
    for (const DeclarationCase& c : kDeclarationCases) {
        // A mismatch does not stop the loop, so the label is what tells which row failed.
        EXPECT_EQ(reformatted(c.format, c.source), c.text) << c.what;
    }
}

struct LayoutCase {
    const char* format;
    const char* lines;   // between "void f()" and the closing brace
};

// Where the declarations at the head of a body go, by the layout letter.
TEST(ReformatDeclarations, BlockHeadByLayoutLetter) {
    // The same two declarations move while the statement after them stays at column 4. A puts the
    // first one on the brace line at column 4, E on the brace line at column 2; I, O and U start a
    // new line at columns 4, 2 and 0.
    const LayoutCase cases[] = {
        {"da`", "{   int i;\n    int j=1;\n\n    i = j;\n"},
        {"de`", "{ int i;\n  int j=1;\n\n    i = j;\n"},
        {"di`", "{\n    int i;\n    int j=1;\n\n    i = j;\n"},
        {"do`", "{\n  int i;\n  int j=1;\n\n    i = j;\n"},
        {"du`", "{\nint i;\nint j=1;\n\n    i = j;\n"},
        // A letter that is no vowel takes the place of I, NUL that of A.
        {"dx`", "{\n    int i;\n    int j=1;\n\n    i = j;\n"},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(reformatted(c.format, "void f(){int i;int j = 1;i=j;}\n"),
                  std::string("\n\n\n\nvoid f()\n") + c.lines + "}\n\n\n\n\n\n")
            << c.format;
    }
}

}  // namespace
}  // namespace tarvelon::test
