/*
 * Cuts a C text into the token list by which two layouts of it are compared, and notes whether
 * those tokens are well defined. scan() first drops the CRs of line ends, then Scanner::run()
 * walks one position, i, over the text: the first byte of a token picks the method that consumes
 * it, moves i past it and appends it to tokens. The flag checkable starts true and is only ever
 * cleared; the scan goes on after that, so a doubtful text still yields a list. c_tokens() joins
 * neighbouring strings in that list, while tokens_are_checkable() keeps just the flag.
 */
#include "c_tokens.h"

#include <array>

namespace tarvelon::fuzz {

namespace {

// A newline is no blank here: it ends a directive, leaves a literal open and sets line_start, so
// the scanner has to meet it itself.
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_ident_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_ident(unsigned char c) { return is_ident_start(c) || is_digit(c); }

// Single characters need no entry, since punctuator() falls back to one byte. An operator missing
// here would come out as several smaller tokens.
constexpr std::array<std::string_view, 24> kPunctuators = {
    ">>=", "<<=", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
    "||",  "*=",  "/=",  "%=", "+=", "-=", "&=", "^=", "|=", "##", "::"};

// A consuming method must leave i further on than it found it, or run() would never end.
struct Scanner {
    std::string text;   // the text with a CR before each LF dropped, as files are read
    std::size_t i = 0;
    // Stays true over blanks and comments, until the first byte of a token on the line; only then
    // may '#' open a directive.
    bool line_start = true;
    bool checkable = true;
    std::vector<std::string> tokens;

    // Reads 0 past the end, which is no blank, digit or name character, so lookahead such as at(i
    // + 1) needs no bounds check. The unsigned result keeps bytes above 127 from comparing as
    // negative.
    unsigned char at(std::size_t k) const { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; }
    bool more() const { return i < text.size(); }

    // The place after the blanks that follow the backslash at k.
    std::size_t after_blanks(std::size_t k) const {
        std::size_t j = k + 1;
        while (j < text.size() && is_blank(static_cast<unsigned char>(text[j]))) ++j;
        return j;
    }

    // A backslash followed by blanks and a line end continues the line.
    std::size_t continuation_end(std::size_t k) const {
        // Gives the place after the newline, or npos when something else follows. With the
        // backslash at 5 and two blanks after it, the newline is at 8 and the result is 9.
        std::size_t j = after_blanks(k);
        return j < text.size() && text[j] == '\n' ? j + 1 : std::string::npos;
    }

    bool ends_file_after_blanks(std::size_t k) const { return after_blanks(k) >= text.size(); }

    void skip_block_comment() {
        // The search starts after the two opening characters, so the opening star cannot also
        // serve as the closing one. A comment left open takes the rest of the text.
        std::size_t end = text.find("*/", i + 2);
        if (end == std::string::npos) {
            checkable = false;
            i = text.size();
        } else {
            i = end + 2;
        }
    }

    // A literal on a directive line: no comment starts inside it, and one
    // that the line end leaves open is no token the compiler defines.
    void directive_literal(std::string& token) {
        // Blanks are dropped inside the quotes too, as on the rest of the directive: "a b" adds
        // "ab" with its quotes to the token.
        unsigned char quote = at(i);
        token += static_cast<char>(quote);
        ++i;
        while (true) {
            // i stays on the newline, where the loop of preprocessor_line() then ends as well.
            if (i >= text.size() || text[i] == '\n') {
                checkable = false;
                return;
            }
            unsigned char c = at(i);
            if (c == '\\') {
                std::size_t next = continuation_end(i);
                if (next != std::string::npos) {
                    i = next;
                    continue;
                }
                // The backslash and the character after it are taken as a pair, so an escaped
                // quote does not close the literal.
                token += static_cast<char>(c);
                ++i;
                if (i < text.size() && text[i] != '\n') {
                    if (!is_blank(at(i))) token += text[i];
                    ++i;
                }
                continue;
            }
            if (!is_blank(c)) token += static_cast<char>(c);
            ++i;
            if (c == quote) return;
        }
    }

    // Turns the directive, from its '#' to a line end that nothing continues, into one token
    // without blanks: "#define  A  1" becomes "#defineA1". The text of a comment on the line is
    // kept in the token. The final newline is left to run(), which sets line_start there.
    void preprocessor_line() {
        std::string token;
        while (more() && text[i] != '\n') {
            unsigned char c = at(i);
            if (c == '\\') {
                std::size_t next = continuation_end(i);
                if (next != std::string::npos) {
                    i = next;
                    continue;
                }
                // A backslash that only blanks and the end of the file follow
                // continues nothing, but the newline that every written line
                // ends with makes it continue the line.
                if (ends_file_after_blanks(i)) checkable = false;
            }
            if ((c < 32 && !is_blank(c)) || c >= 127) checkable = false;
            if (c == '"' || c == '\'') {
                directive_literal(token);
                continue;
            }
            if (c == '/' && at(i + 1) == '*') {
                std::size_t end = text.find("*/", i + 2);
                if (end == std::string::npos) {
                    checkable = false;
                    // Makes end + 2 the size of the text, so that the copy below and the new i
                    // both stop at its end. The subtraction cannot wrap, as the comment's opening
                    // is two characters long.
                    end = text.size() - 2;
                }
                // A comment running over the line end carries the line on; a
                // backslash before a line end inside it joins the lines, as
                // everywhere.
                for (std::size_t k = i; k < end + 2 && k < text.size(); ++k) {
                    if (text[k] == '\\') {
                        std::size_t next = continuation_end(k);
                        if (next != std::string::npos && next <= end) {
                            // The loop's own ++k then lands on next, the first character of the
                            // joined line.
                            k = next - 1;
                            continue;
                        }
                    }
                    if (!is_blank(at(k)) && text[k] != '\n') token += text[k];
                }
                i = end + 2;
                continue;
            }
            if (!is_blank(c)) token += static_cast<char>(c);
            ++i;
        }
        tokens.push_back(token);
    }

    // Takes a string or character constant whose quote is at i; start lies before i when a prefix
    // such as L belongs to the token. The bytes between the quotes are not held to ASCII, unlike
    // those in code.
    void literal(std::size_t start) {
        unsigned char quote = at(i);
        std::size_t j = i + 1;
        while (true) {
            if (j >= text.size() || text[j] == '\n') {
                checkable = false;
                break;
            }
            if (text[j] == '\\') {
                // Outside directives a line continued inside a literal is not followed: the token
                // is cut after the backslash and the text counts as not checkable.
                if (at(j + 1) == '\n' || j + 1 >= text.size()) {
                    checkable = false;
                    j += 1;
                    break;
                }
                j += 2;
                continue;
            }
            if (at(j) == quote) {
                ++j;
                break;
            }
            ++j;
        }
        tokens.push_back(text.substr(start, j - start));
        i = j;
    }

    void word() {
        std::size_t start = i;
        // GCC takes '$' into names (lib$signal, $22), as the reformatter does.
        while (is_ident(at(i)) || at(i) == '$') ++i;
        std::string_view w = std::string_view(text).substr(start, i - start);
        // The prefix must touch the quote. L"a" is one token, but L "a" is two, so a blank slipped
        // in between them shows up as a difference.
        bool prefix = w == "L" || w == "u" || w == "U" || w == "u8";
        if (prefix && (at(i) == '"' || at(i) == '\'')) {
            literal(start);
        } else {
            tokens.emplace_back(w);
        }
    }

    // Follows the preprocessor's wide idea of a number: a sign after e, E, p or P belongs to it,
    // so "1e+5" is one token and so is "0xE+1". The first character is consumed before the loop,
    // which makes at(i - 1) valid.
    void number() {
        std::size_t start = i;
        ++i;
        while (true) {
            unsigned char c = at(i);
            unsigned char before = at(i - 1);
            if ((c == '+' || c == '-') &&
                (before == 'e' || before == 'E' || before == 'p' || before == 'P')) {
                ++i;
            } else if (is_ident(c) || c == '.') {
                ++i;
            } else if (c == '\'' && is_ident(at(i + 1))) {
                // A digit separator ("1'000"), which the reformatter reads
                // as part of the number too.
                i += 2;
            } else {
                break;
            }
        }
        tokens.push_back(text.substr(start, i - start));
    }

    void punctuator() {
        // Three characters are tried before two, so ">>=" is not cut into ">>" and "=". For "+++"
        // no entry of three fits; "++" is taken and "+" is left for the next call.
        for (std::size_t len = 3; len >= 2; --len) {
            std::string_view here = std::string_view(text).substr(i, len);
            for (std::string_view p : kPunctuators) {
                if (here == p) {
                    tokens.emplace_back(p);
                    i += len;
                    return;
                }
            }
        }
        tokens.push_back(text.substr(i, 1));
        ++i;
    }

    // Comments are tested before anything else that starts with a slash, or they would come out as
    // punctuators. Neither blanks nor comments touch line_start, so a '#' after a comment that
    // opens the line still starts a directive.
    void run() {
        while (more()) {
            unsigned char c = at(i);
            if (c == '\n') {
                line_start = true;
                ++i;
                continue;
            }
            if (is_blank(c)) {
                ++i;
                continue;
            }
            if (c == '/' && at(i + 1) == '*') {
                skip_block_comment();
                continue;
            }
            if (c == '/' && at(i + 1) == '/') {
                while (more() && text[i] != '\n') ++i;
                continue;
            }
            // The old value is saved because the '#' branch needs it after the flag has been
            // cleared for the rest of the line.
            bool at_line_start = line_start;
            line_start = false;
            if (c < 32 || c >= 127) {
                // Control bytes, and bytes outside ASCII, which one compiler
                // takes into names and another rejects.
                checkable = false;
                tokens.push_back(text.substr(i, 1));
                ++i;
            } else if (c == '#' && at_line_start) {
                preprocessor_line();
            } else if (c == '#' || c == '\\') {
                checkable = false;
                tokens.push_back(text.substr(i, 1));
                ++i;
            } else if (c == '"' || c == '\'') {
                literal(i);
            } else if (is_ident_start(c) || c == '$') {
                word();
            } else if (is_digit(c) || (c == '.' && is_digit(at(i + 1)))) {
                number();
            } else {
                punctuator();
            }
        }
    }
};

// A DOS end-of-file mark (Ctrl-Z) ends the text, as it ends the input.
std::string without_cr_before_lf(std::string_view text) {
    std::size_t end_mark = text.find('\x1a');
    if (end_mark != std::string_view::npos) text = text.substr(0, end_mark);
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Only the CR directly before the LF goes: of CR CR LF the first CR stays, and counts as a
        // blank later.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
        out += text[k];
    }
    return out;
}

bool is_string_literal(const std::string& t) {
    std::size_t q = t.find('"');
    // The quote may stand at 0, 1 or 2, which leaves room for the prefixes up to u8, and a closing
    // quote separate from the opening one is required. The last test keeps out a directive such as
    // #"a", which also has its quote at 1 and ends in one.
    return q != std::string::npos && q <= 2 && t.size() >= q + 2 && t.back() == '"' &&
           (q == 0 || is_ident_start(static_cast<unsigned char>(t[0])));
}

// "abc" "def" and "abcdef" are the same literal to the compiler.
std::vector<std::string> join_strings(std::vector<std::string> tokens) {
    std::vector<std::string> out;
    for (std::string& t : tokens) {
        if (!out.empty() && is_string_literal(out.back()) && is_string_literal(t)) {
            // Drops the closing quote of the first piece, then adds the second from behind its
            // opening quote: L"a" L"b" becomes L"ab". The result is a string literal again, so a
            // third piece joins it in the same way.
            out.back().pop_back();
            out.back() += t.substr(t.find('"') + 1);
        } else {
            out.push_back(std::move(t));
        }
    }
    return out;
}

Scanner scan(std::string_view text) {
    Scanner s;
    s.text = without_cr_before_lf(text);
    s.run();
    return s;
}

}  // namespace

bool tokens_are_checkable(std::string_view text) { return scan(text).checkable; }

std::vector<std::string> c_tokens(std::string_view text) { return join_strings(scan(text).tokens); }

// k ends as the index of the first unequal token, or as the length of the shorter list when that
// one is the start of the other. For {a, b} and {a, c} the text is "token 1: before [ a >>b<< ]
// after [ a >>c<< ]".
std::string first_difference(const std::vector<std::string>& before,
                             const std::vector<std::string>& after) {
    std::size_t k = 0;
    while (k < before.size() && k < after.size() && before[k] == after[k]) ++k;
    if (k == before.size() && k == after.size()) return "";
    auto window = [k](const std::vector<std::string>& v) {
        std::string s;
        // Shows up to three tokens on either side of k. The test keeps the unsigned k - 3 from
        // wrapping near the start; a list that ends before k has no marked token.
        std::size_t from = k >= 3 ? k - 3 : 0;
        for (std::size_t j = from; j < v.size() && j < k + 4; ++j) {
            s += (j == k ? " >>" : " ") + v[j] + (j == k ? "<<" : "");
        }
        return s;
    };
    return "token " + std::to_string(k) + ": before [" + window(before) + " ] after [" +
           window(after) + " ]";
}

}  // namespace tarvelon::fuzz
