// The same statements laid out in four styles side by side: the default, the
// preset (JOVARK), extra compact braces with comment blanks stripped (tar),
// and layout U with an indentation step of 2 (`u`2), end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "param_tests.h"

namespace tarvelon::test {
namespace {

// Builds the expected banner. All three frames are width - 3 characters wide, with width - 7
// between the comment marks, and start at columns 2, 1 and 0, so the top line is width - 1
// characters long. The file name takes 6 of the inner characters, and the fill to its right gets
// what the left one leaves: width 79 gives 33 and 33, width 80 gives 34 and 33.
std::string banner_of_prog_c(int width = 79) {
    int first = (width - 6) / 2 - 3;
    return "\n  /*" + repeat('=', first) + "prog.c" + repeat('=', width - 13 - first) + "*/\n /*" +
           repeat(' ', width - 7) + "*/\n/*" + repeat('=', width - 7) + "*/\n";
}

// The whole output: the run's empty first line, the banner unless the file
// already ends one in its first characters, then the laid-out text.
std::string reformatted(const std::vector<std::string>& options, const std::string& source) {
    std::vector<std::string> args = {"/S"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = run_on_source(args, source);
    // These are EXPECT checks because gtest's ASSERT macros need a function that returns void. The
    // output is still returned after a failure, so the caller's comparison shows its difference as
    // well.
    EXPECT_EQ(r.code, 0) << r.err;
    // An internal assertion shows up as a message in the error text, so that is searched in
    // addition to the exit code.
    EXPECT_EQ(r.err.find("assertion"), std::string::npos) << r.err;
    return r.out;
}

// Gives what stands before the laid-out text: the banner, or just the empty first line when the
// source brings its own closing mark. In kCases the two rows with decorative comments take the
// second way. The search runs over the whole source, so a case that uses such a mark has to place
// it near the start, where the program looks for one.
std::string head_of(const std::string& source) {
    return source.find("====*/") == std::string::npos ? banner_of_prog_c() : "\n";
}

// "void f()" and its brace around the lines that follow the brace: the
// first empty line and three blank lines before it, the closing line ends
// after it.
std::string in_function(const std::string& body_lines) {
    // No line end is added after the brace, because a declaration may share its line. The lines of
    // a case therefore open either with a line end or with the blanks that follow the brace: "
    // int i;" gives "{   int i;", with the declaration at column 4.
    return "\n\n\n\nvoid f()\n{" + body_lines + "}\n\n\n\n\n\n";
}

struct Style {
    const char* name;
    const char* option;
};

// The order is an index used throughout: lines in kCases, text in kFileCases, the step array of
// the operator test and the test parameter all count in it, so a new style needs an entry in each.
// The expected texts show how the four differ. The preset and layout U put blank lines around a
// for, the other two do not. A declaration at the head of a body stands at column 4 in the default
// and extra compact styles, at 2 in the preset and at 0 in layout U.
const Style kStyles[] = {
    {"default", "/FORMAT"},
    {"preset", "/JOVARK"},
    {"extra compact", "/FORMAT(tar)"},
    {"layout U, step 2", "/FORMAT(`u`2)"},
};

struct StyleCase {
    const char* what;
    const char* body;        // the text between "void f(){" and "}"
    // All four texts must be given: an entry left out is a null pointer, and in_function cannot
    // build a string from that.
    const char* lines[4];    // what follows the brace, in each style of kStyles
};

// The switch rows can be worked out, with columns counted from 0. With the switch at 4 and a step
// of 4, a label one step in would stand at 8; "case 'A': " takes 10, which gives 18, and mode 2
// rounds this down to 16. The labels then start at 16 - 10 = 6. "case 1:" with its blanks counts
// 9, so 17 also becomes 16 and the label stands at 7. With a step of 2 the code columns are 14,
// already a multiple, and 13 rounded down to 12, with the labels at 4 and 3.
const StyleCase kCases[] = {
    {"if and else with brace bodies", "if(a){b();}else{c();}",
     {"\n    if (a)\n    {\n        b();\n    }\n    else\n    {\n        c();\n    }\n",
      "\n    if (a)\n    {\n        b();\n    }\n    else\n    {\n        c();\n    }\n",
      "\n    if (a) {\n        b();\n    } else {\n        c();\n    }\n",
      "\n  if (a)\n  {\n    b();\n  }\n  else\n  {\n    c();\n  }\n"}},
    {"else if and a plain else body stay on their lines", "if(a)x();else if(b)y();else z();",
     {"\n    if (a)\n        x();\n    else if (b)\n        y();\n    else z();\n",
      "\n    if (a)\n        x();\n    else if (b)\n        y();\n    else z();\n",
      "\n    if (a)\n        x();\n    else if (b)\n        y();\n    else z();\n",
      "\n  if (a)\n    x();\n  else if (b)\n    y();\n  else z();\n"}},
    {"for between two statements", "x=0;for(i=0;i<n;i++)x++;y=1;",
     {"\n    x = 0;\n    for (i = 0; i < n; i++)\n        x++;\n    y = 1;\n",
      "\n    x = 0;\n\n    for (i = 0; i < n; i++)\n        x++;\n\n    y = 1;\n",
      "\n    x = 0;\n    for (i = 0; i < n; i++)\n        x++;\n    y = 1;\n",
      "\n  x = 0;\n\n  for (i = 0; i < n; i++)\n    x++;\n\n  y = 1;\n"}},
    {"do with a plain body, a blank line after it", "do x++; while(x<5);",
     {"\n    do\n        x++;\n    while (x < 5);\n",
      "\n    do\n        x++;\n    while (x < 5);\n\n",
      "\n    do\n        x++;\n    while (x < 5);\n",
      "\n  do\n    x++;\n  while (x < 5);\n\n"}},
    {"do with a brace body", "do{x++;}while(x<5);",
     {"\n    do\n    {\n        x++;\n    } while (x < 5);\n",
      "\n    do\n    {\n        x++;\n    } while (x < 5);\n\n",
      "\n    do {\n        x++;\n    } while (x < 5);\n",
      "\n  do\n  {\n    x++;\n  } while (x < 5);\n\n"}},
    {"switch, labels and code columns of mode 2", "switch(c){case 'A':x=1;break;default:y();}",
     {"\n    switch (c)\n    {\n      case 'A': x = 1;\n                break;\n      default:  y();\n    }\n",
      "\n    switch (c)\n    {\n      case 'A': x = 1;\n                break;\n\n      default:  y();\n"
      "    }\n",
      "\n    switch (c) {\n      case 'A': x = 1;\n                break;\n      default:  y();\n    }\n",
      "\n  switch (c)\n  {\n    case 'A': x = 1;\n              break;\n\n    default:  y();\n  }\n"}},
    {"unary and binary operators", "y=a - -b;x=*p;z=(char *) p;return -1;if (x) *p = 0;",
     {"\n    y = a - -b;\n    x = *p;\n    z = (char *) p;\n    return -1;\n    if (x)\n        *p = 0;\n",
      "\n    y = a - -b;\n    x = *p;\n    z = (char *) p;\n    return -1;\n\n    if (x)\n        *p = 0;\n",
      "\n    y = a - -b;\n    x = *p;\n    z = (char *) p;\n    return -1;\n    if (x)\n        *p = 0;\n",
      "\n  y = a - -b;\n  x = *p;\n  z = (char *) p;\n  return -1;\n\n  if (x)\n    *p = 0;\n"}},
    {"names with dollar signs stay whole", "sys$x=lib$get(a$b)-c$;",
     {"\n    sys$x = lib$get(a$b) - c$;\n", "\n    sys$x = lib$get(a$b) - c$;\n",
      "\n    sys$x = lib$get(a$b) - c$;\n", "\n  sys$x = lib$get(a$b) - c$;\n"}},
    {"goto and a label after a plain line", "goto out;out:return;",
     {"\n    goto out;\n\n    out:\n    return;\n", "\n    goto out;\n\n    out:\n    return;\n",
      "\n    goto out;\n\n    out:\n    return;\n", "\n  goto out;\n\n  out:\n  return;\n"}},
    {"a long line broken at its last blank before the width, the rest flush right",
     "result = first_operand_name + second_operand_name + third_operand_name + fourth_operand_name;",
     {"\n    result = first_operand_name + second_operand_name + third_operand_name +\n                                                          fourth_operand_name;\n",
      "\n    result = first_operand_name + second_operand_name + third_operand_name +\n                                                          fourth_operand_name;\n",
      "\n    result = first_operand_name + second_operand_name + third_operand_name +\n                                                          fourth_operand_name;\n",
      "\n  result = first_operand_name + second_operand_name + third_operand_name +\n                                                          fourth_operand_name;\n"}},
    // The buffer fills at twice the width: the first part is cut at a blank
    // before the width, the rest carried over after the continuation column
    // and broken again when the line ends.
    {"a line twice as wide as the page",
     "x=aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa+aaaaaaaa;",
     {"\n    x = aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa +\n    aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa\n    + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa;\n",
      "\n    x = aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa +\n    aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa\n    + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa;\n",
      "\n    x = aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa +\n    aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa\n    + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa;\n",
      "\n  x = aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa +\n  aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa +\n  aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa + aaaaaaaa;\n"}},
    {"a comment after code stands flush right", "x = 1; /* set */",
     {"\n    x = 1;                                                           /* set */\n",
      "\n    x = 1;                                                           /* set */\n",
      "\n    x = 1;                                                           /* set */\n",
      "\n  x = 1;                                                             /* set */\n"}},
    // The further line of a comment after code is brought to the first
    // line's length and stands flush right under it.
    {"a comment after code goes on over two lines", "x = 1; /* first line\n   second */\n",
     {"\n    x = 1;                                                       /* first line\n                                                                    second  */\n",
      "\n    x = 1;                                                       /* first line\n                                                                    second  */\n",
      "\n    x = 1;                                                       /* first line\n                                                                 second     */\n",
      "\n  x = 1;                                                         /* first line\n                                                                    second  */\n"}},
    {"a decorative comment after code gets blank lines around it", "x=1;/*=====================*/y=2;",
     {"\n    x = 1;\n\n    /*=====================*/\n\n    y = 2;\n",
      "\n    x = 1;\n\n    /*=====================*/\n\n    y = 2;\n",
      "\n    x = 1;\n\n    /*=====================*/\n\n    y = 2;\n",
      "\n  x = 1;\n\n  /*=====================*/\n\n  y = 2;\n"}},
    {"two decorative lines stay together", "x=1;/*==========*/\n/*==========*/\ny=2;",
     {"\n    x = 1;\n\n    /*==========*/\n    /*==========*/\n\n    y = 2;\n",
      "\n    x = 1;\n\n    /*==========*/\n    /*==========*/\n\n    y = 2;\n",
      "\n    x = 1;\n\n    /*==========*/\n    /*==========*/\n\n    y = 2;\n",
      "\n  x = 1;\n\n  /*==========*/\n  /*==========*/\n\n  y = 2;\n"}},
    // Comments met before the first statement are placed at the declaration
    // column. The second line keeps its place three columns right of the
    // first line's mark; measured from the mark it is "   second */", four
    // longer than "/* first", so the blank before its "*/" goes. Stripped
    // blanks bring it under the first line.
    {"a block comment at the head of a body", "\n    /* first\n       second */\n    x();\n",
     {"\n    /* first\n       second*/\n    x();\n",
      "\n  /* first\n     second*/\n    x();\n",
      "\n    /* first\n    second*/\n    x();\n",
      "\n/* first\n   second*/\n  x();\n"}},
    {"a comment after a case label stands at the code column", "switch(c){case 1:/* one */x();}",
     {"\n    switch (c)\n    {\n       case 1:  /* one */\n                x();\n    }\n",
      "\n    switch (c)\n    {\n       case 1:  /* one */\n                x();\n    }\n",
      "\n    switch (c) {\n       case 1:  /* one */\n                x();\n    }\n",
      "\n  switch (c)\n  {\n   case 1:  /* one */\n            x();\n  }\n"}},
    {"a declaration at the head of a body", "int i;i=0;",
     {"   int i;\n\n    i = 0;\n", " int i;\n\n    i = 0;\n", "   int i;\n\n    i = 0;\n",
      "\nint i;\n\n  i = 0;\n"}},
};

// One test to a style, which ctest runs side by side: every case is a run
// of the program, and the sanitizer build takes seconds over all of them.
class EdgeCasesInFourStyles : public ::testing::TestWithParam<int> {};

TEST_P(EdgeCasesInFourStyles, InOneStyle) {
    // The same number picks the option from kStyles and the expected text from each row.
    const int s = GetParam();
    for (const StyleCase& c : kCases) {
        // The body follows the brace directly, so line ends in the source come from the case
        // itself, as in the row with a block comment at the head of a body.
        std::string source = std::string("void f(){") + c.body + "}\n";
        // Text set flush right ends one column short of the width, at 78 characters for the
        // default width of 79. In the long line row the rest "fourth_operand_name;" has 20
        // characters and so stands after 79 - 20 - 1 = 58 blanks, whatever the indentation of the
        // statement.
        EXPECT_EQ(reformatted({kStyles[s].option}, source), head_of(source) + in_function(c.lines[s]))
            << c.what << " in style " << kStyles[s].name;
    }
}

// gtest accepts only letters, digits and underscores in the name of an instance, and the names in
// kStyles hold blanks and a comma, so they pass through instance_name. The results must also
// differ from one another, or gtest refuses the suite.
std::string style_name(const ::testing::TestParamInfo<int>& info) { return instance_name(kStyles[info.param].name); }

// Range leaves out its end, so the parameters are 0 to 3, the valid indices of kStyles.
INSTANTIATE_TEST_SUITE_P(ReformatStyles, EdgeCasesInFourStyles, ::testing::Range(0, 4), style_name);

struct FileCase {
    const char* what;
    const char* source;
    const char* text[4];    // what follows the banner, in each style of kStyles
};

// With a step of 4 the class members stand at column 4 and "public:" at 2. The preset has its
// members at 2, so the label comes to 0; in layout U both are at 0. The inner lists of an
// initializer follow the step and not the member column: the preset sets them at 4. The brace of
// the inline body lands on column 16 both after "    int get()" with 13 characters and after "{
// int get()" with 11.
const FileCase kFileCases[] = {
    // The second line loses its 4 trailing blanks, the third gains 4.
    {"comment lines matched to the length of the one before",
     "/*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa*/\n/*bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb    */\n/*cccccccccccccccccccccccccccccccc*/\nint x;\n",
     {"\n/*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa*/\n/*bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb*/\n/*cccccccccccccccccccccccccccccccc    */\n\nint x;\n\n\n", "\n/*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa*/\n/*bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb*/\n/*cccccccccccccccccccccccccccccccc    */\n\nint x;\n\n\n", "\n/*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa*/\n/*bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb*/\n/*cccccccccccccccccccccccccccccccc    */\n\nint x;\n\n\n", "\n/*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa*/\n/*bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb*/\n/*cccccccccccccccccccccccccccccccc    */\n\nint x;\n\n\n"}},
    {"a group of includes ends in a blank line when a directive follows",
     "#include <a.h>\n#include <b.h>\n#define X 1\nint x;\n",
     {"\n#include <a.h>\n#include <b.h>\n\n#define X 1\n\nint x;\n\n\n",
      "\n#include <a.h>\n#include <b.h>\n\n#define X 1\n\nint x;\n\n\n",
      "\n#include <a.h>\n#include <b.h>\n\n#define X 1\n\nint x;\n\n\n",
      "\n#include <a.h>\n#include <b.h>\n\n#define X 1\n\nint x;\n\n\n"}},
    {"a structure body", "struct s { int a; int b; } x;\n",
     {"\n\nstruct s\n{   int a;\n    int b;\n} x;\n\n\n\n",
      "\n\nstruct s\n{ int a;\n  int b;\n} x;\n\n\n\n",
      "\n\nstruct s {\n    int a;\n    int b;\n} x;\n\n\n\n",
      "\n\nstruct s\n{\nint a;\nint b;\n} x;\n\n\n\n"}},
    {"a named enum is laid out as a body", "enum e { A, B };\n",
     {"\n\nenum e\n{   A, B\n};\n\n\n\n", "\n\nenum e\n{ A, B\n};\n\n\n\n",
      "\n\nenum e {\n    A, B\n};\n\n\n\n", "\n\nenum e\n{\nA, B\n};\n\n\n\n"}},
    {"an enum list stays on one line", "enum { A, B, C } e;\n",
     {"\n\nenum {A, B, C } e;\n\n\n", "\n\nenum {A, B, C } e;\n\n\n", "\n\nenum {A, B, C } e;\n\n\n",
      "\n\nenum {A, B, C } e;\n\n\n"}},
    {"a list of lists", "int m[2][2] = { { 1, 2 }, { 3, 4 } };\n",
     {"\n\nint m[2][2] = {\n    { 1, 2 },\n    { 3, 4 }\n};\n\n\n\n",
      "\n\nint m[2][2] = {\n    { 1, 2 },\n    { 3, 4 }\n};\n\n\n\n",
      "\n\nint m[2][2] = {\n    { 1, 2 },\n    { 3, 4 }\n};\n\n\n\n",
      "\n\nint m[2][2] = {\n  { 1, 2 },\n  { 3, 4 }\n};\n\n\n\n"}},
    {"public half a step out, a destructor", "class A { public: ~A(); };\n",
     {"\n\nclass A\n{\n  public:\n    ~A();\n};\n\n\n\n", "\n\nclass A\n{\npublic:\n  ~A();\n};\n\n\n\n",
      "\n\nclass A {\n  public:\n    ~A();\n};\n\n\n\n", "\n\nclass A\n{\npublic:\n~A();\n};\n\n\n\n"}},
    // With layout U the members stand at column 0, where a parameter list
    // followed by a brace is a function definition.
    {"an inline body in a structure goes to the next tab stop", "struct s { int get() { return x; } };\n",
     {"\n\nstruct s\n{   int get()   { return x; }\n};\n\n\n\n",
      "\n\nstruct s\n{ int get()     { return x; }\n};\n\n\n\n",
      "\n\nstruct s {\n    int get()   { return x; }\n};\n\n\n\n",
      "\n\nstruct s\n{\n\n\n\nint get()\n{\n  return x;\n}\n\n\n\n};\n\n\n\n"}},
    {"old-style parameters, the brace always underneath", "int f(a) int a; {return a;}\n",
     {"\n\n\n\nint f(a)\nint a;\n{\n    return a;\n}\n\n\n\n\n\n",
      "\n\n\n\nint f(a)\nint a;\n{\n    return a;\n}\n\n\n\n\n\n",
      "\n\n\n\nint f(a)\nint a;\n{\n    return a;\n}\n\n\n\n\n\n",
      "\n\n\n\nint f(a)\nint a;\n{\n  return a;\n}\n\n\n\n\n\n"}},
    {"a declaration, then a function", "int x;int f(void){return x;}\n",
     {"\n\nint x;\n\n\n\nint f(void)\n{\n    return x;\n}\n\n\n\n\n\n",
      "\n\nint x;\n\n\n\nint f(void)\n{\n    return x;\n}\n\n\n\n\n\n",
      "\n\nint x;\n\n\n\nint f(void)\n{\n    return x;\n}\n\n\n\n\n\n",
      "\n\nint x;\n\n\n\nint f(void)\n{\n  return x;\n}\n\n\n\n\n\n"}},
};

TEST(ReformatStyles, FileLevelInFourStyles) {
    for (const FileCase& c : kFileCases) {
        for (int s = 0; s < 4; ++s) {
            // The banner is expected without asking head_of, since no source in kFileCases
            // contains the closing mark it looks for. A row that adds one would need head_of here
            // too.
            EXPECT_EQ(reformatted({kStyles[s].option}, c.source), banner_of_prog_c() + c.text[s])
                << c.what << " in style " << kStyles[s].name;
        }
    }
}

// A single '@' in text marks the place of 60 blanks, which keeps the flush-right rows readable;
// the loop below puts them in.
struct DecodedCase {
    const char* what;
    std::vector<std::string> options;
    int width;              // the banner's width
    const char* source;
    const char* text;       // what follows the banner
};

// The number after /Pw is one more than the line width: /Pw151 asks for 150 and /Pw6 for 5. Both
// lie outside 10 to 120 and fall back to 80, one more than the 79 of a run without the option, so
// the banner is a column wider too. In the step 9 rows the declaration stands at column 9, after
// the brace and 8 blanks, and the digit works the same from either end of the text.
TEST(ReformatStyles, FormatTextsDecodedByPosition) {
    const DecodedCase cases[] = {
        {"4Ax: call blanks, X taken as I", {"/FORMAT(4Ax)"}, 79, "void f(){int i;g(i);}\n",
         "\n\n\n\nvoid f ()\n{\n    int i;\n\n    g (i);\n}\n\n\n\n\n\n"},
        {"the preset with its digit in front", {"/FORMAT(4`e`)"}, 79, "void f(){int i;g(i);}\n",
         "\n\n\n\nvoid f()\n{ int i;\n\n    g(i);\n}\n\n\n\n\n\n"},
        {"the preset", {"/JOVARK"}, 79, "void f(){int i;g(i);}\n",
         "\n\n\n\nvoid f()\n{ int i;\n\n    g(i);\n}\n\n\n\n\n\n"},
        {"step 9 in front", {"/FORMAT(9da`)"}, 79, "void f(){int i;g(i);}\n",
         "\n\n\n\nvoid f()\n{        int i;\n\n         g(i);\n}\n\n\n\n\n\n"},
        {"step 9 behind", {"/FORMAT(da`9)"}, 79, "void f(){int i;g(i);}\n",
         "\n\n\n\nvoid f()\n{        int i;\n\n         g(i);\n}\n\n\n\n\n\n"},
        {"width 150 becomes 80", {"/Pw151", "/FORMAT"}, 80, "void f(){x = 1; /* set */}\n",
         "\n\n\n\nvoid f()\n{\n    x = 1;@/* set */\n}\n\n\n\n\n\n"},
        {"width 5 becomes 80", {"/Pw6", "/FORMAT"}, 80, "void f(){x = 1; /* set */}\n",
         "\n\n\n\nvoid f()\n{\n    x = 1;@/* set */\n}\n\n\n\n\n\n"},
    };
    for (const DecodedCase& c : cases) {
        std::string text = c.text;
        std::size_t at = text.find('@');
        // The line has to end at 79 characters for width 80: "    x = 1;" takes 10 and the comment
        // 9, which leaves 60. Only the first '@' is replaced.
        if (at != std::string::npos) text.replace(at, 1, std::string(60, ' '));
        EXPECT_EQ(reformatted(c.options, c.source), banner_of_prog_c(c.width) + text) << c.what;
    }
}

// A word of the operator list stands between blanks as an operator, and
// the star after it is a unary one.
TEST(ReformatStyles, OperatorWordsInEveryStyle) {
    // list becomes the value of OPRLIST. When "not" is loaded from it, the star is unary and joins
    // the s; when it is not, "not" is an ordinary name and the star a multiplication with blanks
    // on both sides. "not, and" still loads "not", as it stands before the blank, while "and, not"
    // loses it.
    struct Case {
        const char* list;
        const char* condition;
    };
    // A blank in the list ends its loading: what follows is never an operator.
    const Case cases[] = {{"not", "(not *s)"},      {"", "(not * s)"},
                          {"and,not", "(not *s)"},  {"not, and", "(not *s)"},
                          {"and, not", "(not * s)"}};
    // One indentation step of each style in kStyles, as blanks. The if stands one step in and its
    // body two.
    const char* const step[] = {"    ", "    ", "    ", "  "};
    for (const Case& c : cases) {
        for (int s = 0; s < 4; ++s) {
            // The program is run directly here because the case has to set an environment
            // variable. The file must be called prog.c, the name that banner_of_prog_c expects.
            RunResult r = run_tarvelon({.args = {"/S", kStyles[s].option, "prog.c"},
                                        .files = {{"prog.c", "void f(){if(not*s)x();}\n"}},
                                        .env = {{"OPRLIST", c.list}}});
            std::string indent = step[s];
            EXPECT_EQ(r.out, banner_of_prog_c() + in_function("\n" + indent + "if " + c.condition + "\n" +
                                                               indent + indent + "x();\n"))
                << c.list << " in style " << kStyles[s].name;
        }
    }
}

// Blank lines of the input are kept, at most three in a row, also the one
// after a line comment (whose line end is read with it).
TEST(ReformatStyles, BlankLinesCopied) {
    // Six line ends after "x=1;" make five blank lines, of which three are kept, so four line ends
    // are expected there. The single line end before "x=1;" is no blank line and adds nothing.
    const std::string body = "\nx=1;\n\n\n\n\n\ny=2;\n\n/* c */\n\nz=3; // d\n\nw=4;\n";
    struct Case {
        const char* format;
        std::string lines;
    };
    // The blanks before "// d" again fill the line to 78 characters: 78 - 10 - 4 = 64 with a step
    // of 4, and 78 - 8 - 4 = 66 with a step of 2, where the statement is two characters shorter.
    const Case cases[] = {
        {"dac", "\n    x = 1;\n\n\n\n    y = 2;\n\n    /* c */\n\n    z = 3;" + std::string(64, ' ') +
                    "// d\n\n    w = 4;\n"},
        {"tac2", "\n  x = 1;\n\n\n\n  y = 2;\n\n  /* c */\n\n  z = 3;" + std::string(66, ' ') +
                     "// d\n\n  w = 4;\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reformatted({std::string("/FORMAT(") + c.format + ")"}, "void f(){" + body + "}\n"),
                  banner_of_prog_c() + in_function(c.lines))
            << c.format;
    }
}

// The case-label modes with the switch's brace on its line.
TEST(ReformatStyles, CaseModesWithCompactBraces) {
    struct Case {
        const char* format;
        const char* lines;
    };
    // With "l" the labels stand under the switch at 4 and the code at 4 + 10 = 14. With "d" they
    // move in one step, to 8 and 18. With "h" the code goes on lines of its own, one step further
    // in than its label, so a step of 2 gives 4 and 6. The remaining mode, 2, is covered with
    // these braces by the extra compact column of kCases.
    const Case cases[] = {
        {"tal", "\n    switch (c) {\n    case 'A': x = 1;\n              break;\n    default:  y();\n    }\n"},
        {"tah2", "\n  switch (c) {\n    case 'A':\n      x = 1;\n      break;\n    default:\n      y();\n  }\n"},
        {"tad", "\n    switch (c) {\n        case 'A': x = 1;\n                  break;\n"
                "        default:  y();\n    }\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reformatted({std::string("/FORMAT(") + c.format + ")"},
                              "void f(){switch(c){case 'A':x=1;break;default:y();}}\n"),
                  banner_of_prog_c() + in_function(c.lines))
            << c.format;
    }
}

}  // namespace
}  // namespace tarvelon::test
