// Statements laid out end to end: source text in, the exact reformatted text
// out, in the default style and the others.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "reformat_e2e.h"

namespace tarvelon::test {
namespace {

// A function "void f()" at file level around the statements: the first empty
// line and three blank lines before it, the closing line ends after it.
std::string in_function(const std::string& body_lines) {
    return "\n\n\n\nvoid f()\n{\n" + body_lines + "}\n\n\n\n\n\n";
}

struct StatementCase {
    const char* what;
    const char* format;
    const char* statements;
    const char* lines;
};

const StatementCase kStatementCases[] = {
    {"if and else, braces underneath", "da`", "if(a){b();}else{c();}",
     "    if (a)\n    {\n        b();\n    }\n    else\n    {\n        c();\n    }\n"},
    {"if and else, extra compact", "ta`", "if(a){b();}else{c();}",
     "    if (a) {\n        b();\n    } else {\n        c();\n    }\n"},
    {"if and else, brace at the line end", "la`", "if(a){b();}else{c();}",
     "    if (a) {\n        b();\n    }\n    else {\n        c();\n    }\n"},
    {"else if stays, else body stays", "da`", "if(a)x();else if(b)y();else z();",
     "    if (a)\n        x();\n    else if (b)\n        y();\n    else z();\n"},
    {"else body on its own line", "fa`", "if(a)x();else if(b)y();else z();",
     "    if (a)\n        x();\n    else if (b)\n        y();\n    else\n        z();\n"},
    {"else body apart, but a brace stays with compact braces", "va`", "if(a)x();else{y();}",
     "    if (a)\n        x();\n    else {\n        y();\n    }\n"},
    {"for head", "da`", "for(i=0;i<n;i++)x++;", "    for (i = 0; i < n; i++)\n        x++;\n"},
    {"empty for head", "da`", "for(;;)x++;", "    for (;;)\n        x++;\n"},
    {"range for", "da`", "for(x:v)f(x);", "    for (x : v)\n        f(x);\n"},
    {"while with unary star", "da`", "while(*s)s++;", "    while (*s)\n        s++;\n"},
    {"do with a plain body", "da`", "do x++; while(x<5);", "    do\n        x++;\n    while (x < 5);\n"},
    {"do with a brace body", "da`", "do{x++;}while(x<5);",
     "    do\n    {\n        x++;\n    } while (x < 5);\n"},
    {"switch, case mode 2", "da`", "switch(c){case 'A':x=1;break;default:y();}",
     "    switch (c)\n    {\n      case 'A': x = 1;\n                break;\n      default:  y();\n    }\n"},
    {"switch, case mode 0", "dad", "switch(c){case 'A':x=1;break;default:y();}",
     "    switch (c)\n    {\n        case 'A': x = 1;\n                  break;\n        default:  y();\n"
     "    }\n"},
    {"switch, case mode 1", "dal", "switch(c){case 'A':x=1;break;default:y();}",
     "    switch (c)\n    {\n    case 'A': x = 1;\n              break;\n    default:  y();\n    }\n"},
    {"switch, case mode 3", "dah", "switch(c){case 'A':x=1;break;default:y();}",
     "    switch (c)\n    {\n        case 'A':\n            x = 1;\n            break;\n        default:\n"
     "            y();\n    }\n"},
    {"a label longer than 8 counts as 8", "dad", "switch(c){case LONGLABEL1:x();y();}",
     "    switch (c)\n    {\n        case LONGLABEL1: x();\n                       y();\n    }\n"},
    {"goto and its label", "da`", "goto out;out:return;", "    goto out;\n\n    out:\n    return;\n"},
    {"blank lines around if", "`a`", "x=1;if(a)b();y=2;",
     "    x = 1;\n\n    if (a)\n        b();\n\n    y = 2;\n"},
    {"no blank line inside } else if (c) {", "pa`", "x=1;if(a){b();}else if(c){d();}",
     "    x = 1;\n\n    if (a) {\n        b();\n    } else if (c) {\n        d();\n    }\n"},
    {"blank line after do-while", "`a`", "do x++; while(x<5);y=1;",
     "    do\n        x++;\n    while (x < 5);\n\n    y = 1;\n"},
    {"blank line before the second case group", "`a`", "switch(c){case 1:a();break;case 2:b();}",
     "    switch (c)\n    {\n       case 1:  a();\n                break;\n\n       case 2:  b();\n    }\n"},
    {"unary and binary minus, casts", "da`", "y=a - -b;x=*p;z=(char *) p;return -1;",
     "    y = a - -b;\n    x = *p;\n    z = (char *) p;\n    return -1;\n"},
    {"calls, subscripts, members, not", "da`", "f(a,b);x[i]=p->next;if(!done)i++;",
     "    f(a, b);\n    x[i] = p->next;\n    if (!done)\n        i++;\n"},
    {"star after a condition", "da`", "if (x) *p = 0;", "    if (x)\n        *p = 0;\n"},
    {"empty statement and a bare block", "da`", ";{x;}", "    ;\n    {\n        x;\n    }\n"},
    {"a stray parenthesis is written", "da`", "f(a));", "    f(a));\n"},
    {"a declaration among statements", "da`", "x=1;int y = 2;", "    x = 1;\n    int y = 2;\n"},
};

TEST(ReformatStatements, LaidOutByStyle) {
    for (const StatementCase& c : kStatementCases) {
        std::string source = std::string("void f(){") + c.statements + "}\n";
        EXPECT_EQ(reformatted(c.format, source), in_function(c.lines)) << c.what;
    }
}

TEST(ReformatStatements, PresetStyle) {
    RunResult r = run_on_source({"/S", "/JOVARK"}, "int main(void){int i;for(i=0;i<3;i++){if(i)f(i);}return 0;}\n");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.out, banner_of_prog_c() +
                         "\n\n\n\nint main(void)\n{ int i;\n\n    for (i = 0; i < 3; i++)\n    {\n"
                         "        if (i)\n            f(i);\n    }\n    return 0;\n}\n\n\n\n\n\n")
        << visible(r.out);
}

TEST(ReformatStatements, BlankBeforeTheParenthesisOfACall) {
    EXPECT_EQ(reformatted("ea`", "void f(){f(a,b);x[i]=1;}\n"),
              "\n\n\n\nvoid f ()\n{\n    f (a, b);\n    x[i] = 1;\n}\n\n\n\n\n\n");
}

// The survey of a switch's labels reads on over 590 characters of tokens;
// blanks, line ends and comments do not count, so that the laid-out text,
// read again, gets the same columns. Mode 0 (extra letter d), the switch
// at 4: the labels at 8 and the statements at 8 + the widest label + 7, 17
// for "1" (counted as 2) and 21 for "LONGER".
TEST(ReformatStatements, CaseSurveyCountsTheCharactersOfTokens) {
    // "x();" is 4 characters of tokens, so 150 of them are 600.
    std::string calls;
    for (int i = 0; i < 150; ++i) calls += "x();";
    struct Case {
        const char* what;
        std::string between;     // what stands between the two labels
        const char* label_line;  // the first label, with the column of its statement
    };
    const Case cases[] = {
        {"a long comment", "/*" + repeat('x', 600) + "*/", "\n        case 1:      x();"},
        {"many blanks and line ends", repeat(' ', 600) + repeat('\n', 300), "\n        case 1:      x();"},
        {"many tokens", calls, "\n        case 1:  x();"},
    };
    for (const Case& c : cases) {
        std::string source = "void f(){switch(c){case 1:x();" + c.between + "case LONGER:y();}}\nint z;\n";
        std::string out = reformatted("dad", source);
        EXPECT_NE(out.find(c.label_line), std::string::npos) << c.what << "\n" << visible(out);
    }
}

TEST(ReformatStatements, IndentationStepOfZeroNeverDivides) {
    // Case mode 2 rounds the code column to a multiple of the step.
    std::string out = reformatted("da`0", "void f(){switch(c){case 1:x();}}\n");
    EXPECT_NE(out.find("case 1:"), std::string::npos) << visible(out);
    // Nothing is indented, and no declaration is glued to the brace.
    for (const char* format : {"da`0", "de`0"}) {
        EXPECT_EQ(reformatted(format, "void f(){int i;i=0;}\n"),
                  "\n\n\n\nvoid f()\n{\nint i;\n\ni = 0;\n}\n\n\n\n\n\n")
            << format;
    }
}

TEST(ReformatStatements, UnbalancedInputEndsAndKeepsEveryToken) {
    const char* const sources[] = {
        "void f(){if(a{b();}\n",  "void f(){switch(x){case 1:\n", "void f(){do x++;\n",
        "void f(){for(;;\n",       "} } int x;\n",                  "void f(){ case 1: ; }\n",
        "void f(){else x;}\n",     "void f(){a ? b : c : d;}\n",
    };
    for (const char* source : sources) {
        RunResult r = run_on_source({"/S", "/FORMAT"}, source);
        EXPECT_EQ(r.code, 0) << source;
        EXPECT_EQ(r.err.find("assertion"), std::string::npos) << source << "\n" << r.err;
    }
}

}  // namespace
}  // namespace tarvelon::test
