/*
 * Checks how the reformatter's lexer cuts source text into tokens and how it keeps its place in
 * the input. Most tests load a text with start(), read tokens through next() or read_token(), and
 * compare kinds and texts with tables of expected results. The lexer, the layout state and the
 * settings are shared through globals such as rf, so a test sets a flag just before the read that
 * depends on it. Outside a look-ahead, a token that was read must be written with put_token()
 * before another is read; next() does both steps.
 */
#include <gtest/gtest.h>

#include "reformat_fixture.h"

namespace tarvelon::test {
namespace {

using namespace tarvelon::reformat;

class Lexer : public ReformatFixture {
protected:
    // Comma-separated words that the lexer should treat as operators; empty unless a test fills
    // it.
    std::string operator_words;

    // OperatorWords changes the list between cases of a single test, so this copy has to happen
    // again for each start(), not once per test.
    void setup_settings() override { options::settings.operator_words = operator_words; }

    // X stands for a closing bracket because C is taken by character literals. E covers any kind
    // not listed; lex() stops at TOK_END before asking for a letter, so an E in a result means an
    // unexpected kind.
    static char kind_letter(int kind) {
        switch (kind) {
            case TOK_WORD: return 'W';
            case TOK_NUMBER: return 'N';
            case TOK_CHAR: return 'C';
            case TOK_STRING: return 'S';
            case TOK_BINARY: return 'B';
            case TOK_TIGHT: return 'T';
            case TOK_OPEN: return 'O';
            case TOK_CLOSE: return 'X';
            case TOK_PUNCT: return 'P';
            case TOK_KEYWORD: return 'K';
            default: return 'E';
        }
    }

    // Every token up to the end, as "kind:text" separated by blanks; each
    // is put as it comes, as the layout engine would.
    std::string lex(const std::string& input, const std::string& format = "da`") {
        start(input, format);
        std::string r;
        // The bound keeps a lexer that never reports the end from hanging the test: after 200
        // tokens the text is compared as it is and fails. An input with more tokens than that
        // would need a higher bound.
        for (int guard = 0; guard < 200; ++guard) {
            int kind = next();
            if (kind == TOK_END) break;
            if (!r.empty()) r += ' ';
            r += kind_letter(kind);
            r += ':';
            r += token();
        }
        return r;
    }
};

struct LexCase {
    const char* what;
    const char* input;
    const char* tokens;
};

// Many cases turn on the token before an operator. In "a - -b" the first minus follows a word and
// is binary, the second follows an operator and is tight. A closing bracket counts as an operand,
// so the star in "(a) * b" is binary, while after the keyword in "char **argv" it is tight. Plus
// is the exception: it is binary even at the start of the input.
TEST_F(Lexer, TokenKinds) {
    // Some inputs are split into adjacent literals, as in "a\xFF" "b", because a hex escape takes
    // in as many hex digits as follow it; written in one piece, the b would become part of the
    // escape.
    const LexCase cases[] = {
        {"minus after a word, then unary", "a - -b", "W:a B:- T:- W:b"},
        {"star after a closing bracket", "(a) * b", "O:( W:a X:) B:* W:b"},
        {"double star", "char **argv", "K:char T:** W:argv"},
        {"star before a star-assignment", "p **= 2", "W:p B:* B:*= N:2"},
        {"unfinished literals end at the line end", "s = \"ab\nc 'd\ne", "W:s B:= S:\"ab W:c C:'d W:e"},
        {"assign, arrow", "x+=1;y->z", "W:x B:+= N:1 P:; W:y T:-> W:z"},
        {"logical", "a&&b||c", "W:a B:&& W:b B:|| W:c"},
        {"increments", "i++ + --j", "W:i T:++ B:+ T:-- W:j"},
        {"relational runs", "a<<=b>=c!=d", "W:a B:<<= W:b B:>= W:c B:!= W:d"},
        {"not and others", "!e%f^g?h", "T:! W:e B:% W:f B:^ W:g B:? W:h"},
        {"signed exponent", "x=1.5e-3+y", "W:x B:= N:1.5e-3 B:+ W:y"},
        {"floating constants", "1.E-1DF 0x1.ap-16f .5e+2", "N:1.E-1DF N:0x1.ap-16f N:.5e+2"},
        {"digit separators", "1'000'000 0xffff'ffffu 1 'a'", "N:1'000'000 N:0xffff'ffffu N:1 C:'a'"},
        {"member after an index", "a[1].b", "W:a O:[ N:1 X:] T:. W:b"},
        {"a sign after any e or p, as the compiler reads it", "0x1e-3 1x1p+2", "N:0x1e-3 N:1x1p+2"},
        {"hex exponent", "0x1p-3", "N:0x1p-3"},
        {"number suffixes", "0x1F 10L", "N:0x1F N:10L"},
        {"a point before a number that begins with its point", "a..5", "W:a T:. N:.5"},
        {"names with '$'", "lib$signal($22)", "W:lib$signal O:( W:$22 X:)"},
        {"ellipsis", "f(a, ...)", "W:f O:( W:a T:, B:... X:)"},
        {"scope and conditional", "a::b?c:d", "W:a B::: W:b B:? W:c B:: W:d"},
        {"prefixed literals", "L\"wide str\" L'x' u8\"s\" U'y'",
         "S:L\"wide str\" C:L'x' S:u8\"s\" C:U'y'"},
        {"prefix word alone", "L + u8", "W:L B:+ W:u8"},
        {"character escapes", "'\\'' '\"' ' '", "C:'\\'' C:'\"' C:' '"},
        {"string escapes", "\"a\\\"b\" \"\"", "S:\"a\\\"b\" S:\"\""},
        {"divide", "a/b/=c", "W:a B:/ W:b B:/= W:c"},
        {"punctuation", "{x;}[1]", "P:{ W:x P:; P:} O:[ N:1 X:]"},
        {"binary and or", "a&b|c", "W:a B:& W:b B:| W:c"},
        {"unary at the start", "&x|y", "T:& W:x B:| W:y"},
        {"unary star then plus", "*p+q", "T:* W:p B:+ W:q"},
        {"plus with no operand", "+1", "B:+ N:1"},
        {"dot and tilde", "x.y~z", "W:x T:. W:y T:~ W:z"},
        {"underscore is a letter", "a_b _c", "W:a_b W:_c"},
        {"dollar inside a name", "lib$signal(sys$x$)", "W:lib$signal O:( W:sys$x$ X:)"},
        {"dollar starts a name too, as for GCC", "$a if$", "W:$a W:if$"},
        {"word at the end without newline", "MACRO", "W:MACRO"},
        {"byte 255 is a character, not the end", "a\xFF" "b \xFF c", "W:a\xFF" "b W:\xFF W:c"},
        {"a name in UTF-8 stays whole", "caf\xC3\xA9 = 1", "W:caf\xC3\xA9 B:= N:1"},
        {"a line joined to the next", "x = a \\\n + b", "W:x B:= W:a B:+ W:b"},
        {"a backslash elsewhere", "a \\ b", "W:a B:\\ W:b"},
        {"unfinished string", "x = \"abc", "W:x B:= S:\"abc"},
        {"unfinished character", "'a", "C:'a"},
        {"Ctrl-Z ends the input", "ab\x1A cd", "W:ab"},
        {"Ctrl-Z inside a string", "\"ab\x1A" "cd\" x", "S:\"ab"},
        {"range in a case label", "case 1 ... 3:", "K:case N:1 B:... N:3 B::"},
        {"keywords are case-sensitive", "while1 While", "W:while1 W:While"},
        {"minus after a call", "f(a) -x", "W:f O:( W:a X:) B:- W:x"},
        {"carriage return is white space", "a\rb", "W:a W:b"},
        {"directives and comments give no tokens",
         "#include <a.h>\n#define X 1\n/* c */ x // d\ny", "W:x W:y"},
    };
    for (const LexCase& c : cases) {
        EXPECT_EQ(lex(c.input), c.tokens) << c.what;
    }
}

// Several words share a class: default counts as case, delete as new, union as struct, and the
// type words and storage words are all KW_TYPE.
TEST_F(Lexer, KeywordTable) {
    struct Kw {
        const char* word;
        int keyword_class;
    };
    const Kw table[] = {
        {"while", KW_WHILE},     {"for", KW_FOR},           {"if", KW_IF},
        {"do", KW_DO},           {"switch", KW_SWITCH},     {"return", KW_RETURN},
        {"case", KW_CASE},       {"default", KW_CASE},      {"else", KW_ELSE},
        {"goto", KW_GOTO},       {"delete", KW_NEW},        {"new", KW_NEW},
        {"typedef", KW_TYPEDEF}, {"enum", KW_ENUM},         {"struct", KW_STRUCT},
        {"union", KW_STRUCT},    {"class", KW_CLASS},       {"public", KW_PUBLIC},
        {"operator", KW_OPERATOR}, {"auto", KW_TYPE},       {"char", KW_TYPE},
        {"const", KW_TYPE},      {"cdecl", KW_TYPE},        {"double", KW_TYPE},
        {"extern", KW_TYPE},     {"far", KW_TYPE},          {"float", KW_TYPE},
        {"fortran", KW_TYPE},    {"int", KW_TYPE},          {"interrupt", KW_TYPE},
        {"long", KW_TYPE},       {"near", KW_TYPE},         {"pascal", KW_TYPE},
        {"register", KW_TYPE},   {"short", KW_TYPE},        {"signed", KW_TYPE},
        {"static", KW_TYPE},     {"unsigned", KW_TYPE},     {"void", KW_TYPE},
        {"volatile", KW_TYPE},
    };
    // A row lost from the table would otherwise go unnoticed, since the loop checks just what is
    // there. Change the count together with the table.
    EXPECT_EQ(std::size(table), 40u);
    for (const Kw& k : table) {
        start(k.word);
        EXPECT_EQ(read_token(0), TOK_KEYWORD) << k.word;
        EXPECT_EQ(rf.tok.keyword_class, k.keyword_class) << k.word;
        put_token(0, false);
    }
}

// The brace does not clear the class, so code that handles "{" can still see that it belongs to an
// enum. The next plain word resets it to KW_NONE.
TEST_F(Lexer, KeywordClassStaysOverPunctuation) {
    start("enum { x");
    EXPECT_EQ(next(), TOK_KEYWORD);
    EXPECT_EQ(next(), TOK_PUNCT);
    EXPECT_EQ(rf.tok.keyword_class, KW_ENUM);
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(rf.tok.keyword_class, KW_NONE);
}

// Entries are matched exactly, blanks included: in "not, and" the second entry is " and", so the
// input word "and" stays a plain word. A listed word also changes what follows it: after the
// operator "not" the star in "not *s" is tight, after the plain word it is binary.
TEST_F(Lexer, OperatorWords) {
    struct Case {
        const char* list;
        const char* input;
        const char* tokens;
    };
    const Case cases[] = {
        {"not", "if (not *s)", "K:if O:( B:not T:* W:s X:)"},
        {"", "if (not *s)", "K:if O:( W:not B:* W:s X:)"},
        {"not,and", "not x and y", "B:not W:x B:and W:y"},
        {"not, and", "not x and y", "B:not W:x W:and W:y"},
        // Same slot ('n' + 'o'), but only whole entries match.
        {"not", "no nothing", "W:no W:nothing"},
        {",not", "not", "W:not"},
    };
    for (const Case& c : cases) {
        operator_words = c.list;
        EXPECT_EQ(lex(c.input), c.tokens) << c.list << " / " << c.input;
    }
}

TEST_F(Lexer, UnaryAfterCondition) {
    start("if (x) *p = 0; (a) * b");
    for (int i = 0; i < 4; ++i) next();
    // The test sets the flag by hand in place of the layout engine. It must be set before the star
    // is read, because read_token() fixes the kind while reading. The four tokens passed so far
    // are "if", "(", "x" and ")".
    rf.layout.after_condition = true;
    EXPECT_EQ(read_token(0), TOK_TIGHT);
    // Cleared so that the second star, which also follows a ")", is judged by the usual rule and
    // comes out binary. The seven tokens in between are p = 0 ; ( a ).
    rf.layout.after_condition = false;
    put_token(0, false);
    for (int i = 0; i < 7; ++i) next();
    EXPECT_EQ(token(), ")");
    EXPECT_EQ(read_token(0), TOK_BINARY);
    EXPECT_EQ(token(), "*");
}

// Ctrl-Z ends the input although "cd" follows it, and further reads keep giving TOK_END with an
// empty text instead of going on into those characters.
TEST_F(Lexer, EndIsSticky) {
    start("ab\x1A" "cd");
    EXPECT_EQ(next(), TOK_WORD);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(next(), TOK_END);
        EXPECT_EQ(token(), "");
    }
    // The end may be read again without being written.
    std::string err = errors_of([] {
        read_token(0);
        read_token(0);
    });
    EXPECT_EQ(err, "");
}

// A tab fills up to the next stop, so its width depends on the column. With stops every 4, "ab" is
// followed by two blanks, but "abcd" already ends on a stop and gets four. The column starts again
// at zero after a newline.
TEST_F(Lexer, TabsExpandToTheInputTabStops) {
    struct Case {
        int tab_size;
        const char* input;
        const char* chars;
    };
    const Case cases[] = {
        {4, "\tx", "    x"},
        {4, "ab\tx", "ab  x"},
        {4, "abcd\tx", "abcd    x"},
        {8, "abc\tx\n\ty", "abc     x\n        y"},
    };
    for (const Case& c : cases) {
        tab_size = c.tab_size;
        start(c.input);
        // start() has already read the first character, so it is taken from current_char() and the
        // loop fetches the rest. For "\tx" that first character is already a blank, and the other
        // three blanks of the tab come from the loop.
        std::string chars(1, static_cast<char>(current_char()));
        for (int ch = reformat_read_char(); ch != kEnd; ch = reformat_read_char()) {
            chars += static_cast<char>(ch);
        }
        EXPECT_EQ(chars, c.chars) << c.input;
    }
}

// Expanding a tab inside quotes would change the value of the literal; the tab before x lies
// outside and is passed over as white space.
TEST_F(Lexer, TabInsideALiteralStaysATab) {
    start("\"a\tb\" '\t'\tx");
    EXPECT_EQ(next(), TOK_STRING);
    EXPECT_EQ(token(), "\"a\tb\"");
    EXPECT_EQ(next(), TOK_CHAR);
    EXPECT_EQ(token(), "'\t'");
    EXPECT_EQ(next(), TOK_WORD);
}

TEST_F(Lexer, BlanksInLiteralsAreHardSpaces) {
    start("\"a b\" ' '");
    read_token(0);
    // Compared as raw Text, because token() gives a hard space back as an ordinary blank and would
    // hide the difference.
    EXPECT_EQ(rf.tok.text, (Text{'"', 'a', kHardSpace, 'b', '"'}));
    put_token(0, false);
    read_token(0);
    EXPECT_EQ(rf.tok.text, (Text{'\'', kHardSpace, '\''}));
}

// Width 80: a piece holds at most 150 characters before its added quote.
TEST_F(Lexer, LongStringsComeInPieces) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> pieces;
    };
    // The opening quote and 149 letters make 150 characters. The next piece starts with an added
    // quote and so has room for 149 letters too: 300 letters split into 149, 149 and 2.
    const std::string a149 = std::string(149, 'a');
    // With its quote this makes 148 characters, so a four-character escape such as \x41 starts
    // before the limit and ends after it. The escape is taken whole and the piece runs to 152
    // characters.
    const std::string a147 = std::string(147, 'a');
    // A string of 298 letters ends exactly at the second cut and must not leave an empty third
    // piece. An unfinished string gets no closing quote. Pieces after the first carry no prefix,
    // even when the literal began with L.
    const Case cases[] = {
        {"300 characters", "\"" + std::string(300, 'a') + "\"",
         {"\"" + a149 + "\"", "\"" + a149 + "\"", "\"aa\""}},
        {"ends right at a cut", "\"" + std::string(298, 'a') + "\"",
         {"\"" + a149 + "\"", "\"" + a149 + "\""}},
        {"hex escape stays whole", "\"" + a147 + "\\x41zz\"",
         {"\"" + a147 + "\\x41\"", "\"zz\""}},
        {"octal escape stays whole", "\"" + a147 + "\\101zz\"",
         {"\"" + a147 + "\\101\"", "\"zz\""}},
        {"unfinished right at a cut", "\"" + a149, {"\"" + a149}},
        {"escape pair stays whole", "\"" + std::string(148, 'a') + "\\nq\"",
         {"\"" + std::string(148, 'a') + "\\n\"", "\"q\""}},
        {"a UTF-8 character stays whole", "\"" + std::string(148, 'a') + "\xE2\x82\xAC" + "b\"",
         {"\"" + std::string(148, 'a') + "\xE2\x82\xAC\"", "\"b\""}},
        {"in a wide literal too", "L\"" + a147 + "\xE2\x82\xAC" + "b\"",
         {"L\"" + a147 + "\xE2\x82\xAC\"", "\"b\""}},
        {"no more than three bytes after a first byte", "\"" + std::string(148, 'a') + "\xE2" + std::string(5, '\x80') + "\"",
         {"\"" + std::string(148, 'a') + "\xE2\x80\x80\x80\"", "\"\x80\x80\""}},
    };
    for (const Case& c : cases) {
        start(c.input);
        std::vector<std::string> got;
        while (next() == TOK_STRING) got.push_back(token());
        EXPECT_EQ(got, c.pieces) << c.what;
    }
}

TEST_F(Lexer, PeekLeavesTheCurrentToken) {
    start("a b c d");
    EXPECT_EQ(next(), TOK_WORD);
    read_token(0);
    EXPECT_EQ(token(), "b");
    // The peek copies "c" and "d" into rf.tok.peeked while "b", read but not yet written, stays
    // the current token. Both come again from next() once "b" is put.
    peek_two_tokens();
    EXPECT_EQ(bytes(rf.tok.peeked[0].text), "c");
    EXPECT_EQ(bytes(rf.tok.peeked[1].text), "d");
    EXPECT_EQ(rf.tok.peeked[1].kind, TOK_WORD);
    EXPECT_EQ(token(), "b");
    EXPECT_EQ(rf.tok.kind, TOK_WORD);
    put_token(1, false);
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(token(), "c");
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(token(), "d");
    EXPECT_EQ(next(), TOK_END);
}

TEST_F(Lexer, LookaheadStopsAtTheEndOfTheStore) {
    start("aaaa bbbbbbbbbbb");
    // The first "a" is already the current character, so the five stored ones are "aaa b". The
    // look-ahead therefore sees the second word cut to "b" and then an end that is not the end of
    // the input.
    begin_lookahead(5);
    EXPECT_EQ(stored_char_count(), 5);
    EXPECT_TRUE(more_input_beyond_store());
    EXPECT_EQ(read_token(0), TOK_WORD);
    EXPECT_EQ(token(), "aaaa");
    EXPECT_EQ(read_token(0), TOK_WORD);
    EXPECT_EQ(token(), "b");
    EXPECT_EQ(read_token(0), TOK_END);
    // Goes back to where the look-ahead began, so the same words are read again, the second one
    // now in full.
    end_lookahead();
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(token(), "aaaa");
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(token(), "bbbbbbbbbbb");
    EXPECT_EQ(next(), TOK_END);
}

TEST_F(Lexer, LookaheadLoadsAfterWhatIsStored) {
    start("p q r s t u");
    begin_lookahead(3);       // " q " stored
    end_lookahead();
    begin_lookahead(7);       // adds "r s" behind it
    EXPECT_EQ(stored_char_count(), 7);
    std::string seen;
    // Seven reads take exactly what is stored. The current "p" is not part of the store, so the
    // text begins with the blank after it, and next() still delivers "p" once the look-ahead has
    // ended.
    for (int i = 0; i < 7; ++i) seen += static_cast<char>(reformat_read_char());
    EXPECT_EQ(seen, " q r s ");
    end_lookahead();
    std::string words;
    while (next() != TOK_END) words += token();
    EXPECT_EQ(words, "pqrstu");
}

TEST_F(Lexer, WholeSmallFileFitsTheStore) {
    start("abc");
    begin_lookahead(240);
    // Two, not three, because the "a" is held as the current character. Asking for more than the
    // input has just stores what is left.
    EXPECT_EQ(stored_char_count(), 2);
    EXPECT_FALSE(more_input_beyond_store());
    end_lookahead();
    EXPECT_EQ(next(), TOK_WORD);
    EXPECT_EQ(token(), "abc");
}

TEST_F(Lexer, ClosingBraceTakesAStepOff) {
    start("} } }", "da`");
    // Cleared first, so the 4 expected below must come from the read: the indent of 8 passed in,
    // less one step of 4.
    rf.tok.statement_indent = 0;
    read_token(8);
    EXPECT_EQ(rf.tok.statement_indent, 4);
    put_token(0, false);
    // An indent of 2 is smaller than a step, so it is kept instead of going below zero.
    read_token(2);
    EXPECT_EQ(rf.tok.statement_indent, 2);
    put_token(0, false);
    // In an initializer list the closing brace takes no step off and keeps the full 8.
    rf.layout.in_initializer_list = true;
    read_token(8);
    EXPECT_EQ(rf.tok.statement_indent, 8);
}

TEST_F(Lexer, NewlineAfterSemicolonTakesTheBlockIndent) {
    start("x;\ny");
    next();
    next();
    // Set after the semicolon has been put and before "y" is read. As "y" starts a new line after
    // a finished statement, it gets this 4 and not the 12 passed to read_token().
    rf.layout.block_indent = 4;
    read_token(12);
    EXPECT_EQ(rf.tok.statement_indent, 4);
}

TEST_F(Lexer, TokenReadBeforeTheLastWasWritten) {
    start("a b");
    read_token(0);
    // The second read comes without a put_token() for "a", which would lose that token from the
    // output; the lexer reports this as an error.
    std::string err = errors_of([] { read_token(0); });
    EXPECT_EQ(err, "\nError:assertion 1 failed.\a\n");
}

// With blank lines copied ("daa"), each blank input line is one request,
// at most three in a row.
TEST_F(Lexer, BlankLinesOfTheInput) {
    struct Case {
        const char* format;
        const char* input;
        const char* output;
    };
    // Three newlines between x and y mean two blank lines, and both are copied. Seven newlines
    // mean six blank lines, of which three remain.
    const Case cases[] = {
        {"daa", "x\n\n\ny", "\nx\n\n\ny\n"},
        {"daa", "x\n\n\n\n\n\n\ny", "\nx\n\n\n\ny\n"},
        {"daa", "x\ny", "\nx\ny\n"},
        {"da`", "x\n\n\ny", "\nx\ny\n"},
        // The newline of a directive line is read with it and counts as
        // the first one passed.
        {"daa", "#if A\n\ny", "\n#if A\n\ny\n"},
        {"daa", "#if A\n\n\ny", "\n#if A\n\n\ny\n"},
        {"daa", "// c\n\ny", "\n// c\n\ny\n"},
        // A blank line that a layout rule asks for is one of the copied ones.
        {"daa", "/* c */\n\n#if A\ny", "\n/* c */\n\n#if A\ny\n"},
        {"daa", "/* c */\n#if A\ny", "\n/* c */\n\n#if A\ny\n"},
        // The blank lines at the end of the input are not.
        {"daa", "x\n\n\n", "\nx\n"},
    };
    for (const Case& c : cases) {
        // Output is appended to the fixture's buffer, so without this a case would be compared
        // together with the text of the ones before it.
        out.clear();
        start(c.input, c.format);
        while (next(0, true) != TOK_END) {
        }
        // Closes the last line. For "x\n\n\n" this is the line end after x, as the blank lines at
        // the end of the input ask for nothing.
        put_char('\n');
        EXPECT_EQ(out, c.output) << c.format << " " << c.input;
    }
}

}  // namespace
}  // namespace tarvelon::test
