// The reformatter over a real C code base that no one here wrote: whatever
// the style, the output holds the input's tokens in the input's order
// (comments, and the blanks of preprocessor lines, aside). The sources come
// from tests/corpus/fetch.sh; without them the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "param_tests.h"

namespace tarvelon::test {
namespace {

namespace fs = std::filesystem;

std::string corpus_dir() {
    const char* dir = std::getenv("TARVELON_CORPUS");
    return dir != nullptr && *dir != '\0' ? dir : "/var/tmp/tarvelon-corpus";
}

bool full_run() {
    const char* full = std::getenv("TARVELON_CORPUS_FULL");
    return full != nullptr && std::string(full) == "1";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- A C tokenizer of the test's own ----

bool ident_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$' || c >= 0x80;
}
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

class Tokenizer {
public:
    explicit Tokenizer(const std::string& text) : s_(text) {
        // A DOS end-of-file mark ends the text, as it ends the reformatter's input.
        std::size_t z = s_.find('\x1A');
        if (z != std::string::npos) s_.resize(z);
    }

    std::vector<std::string> tokens() {
        std::vector<std::string> out;
        bool line_start = true;
        while (i_ < s_.size()) {
            unsigned char c = s_[i_];
            if (c == '\n') {
                line_start = true;
                ++i_;
            } else if (blank(c) || splice()) {
                if (!splice()) ++i_;
                else skip_splice();
            } else if (comment_start()) {
                skip_comment();
            } else if (c == '#' && line_start) {
                out.push_back(directive());
                line_start = true;
            } else {
                line_start = false;
                std::string t = token();
                // Adjacent string literals are one literal to the compiler,
                // and the reformatter may cut a long one in pieces.
                if (is_string(t) && !out.empty() && is_string(out.back()) && joinable(out.back(), t)) {
                    out.back() = join_strings(out.back(), t);
                } else {
                    out.push_back(t);
                }
            }
        }
        return out;
    }

private:
    // A literal, with its encoding prefix if it has one ("u8" at most).
    static bool is_string(const std::string& t) {
        std::size_t q = t.find('"');
        return q != std::string::npos && q <= 2 && t.size() >= q + 2 && t.back() == '"' &&
               (q == 0 || !digit(static_cast<unsigned char>(t[0])));
    }
    static std::string prefix(const std::string& t) { return t.substr(0, t.find('"')); }
    // A literal without a prefix takes that of the one beside it (the pieces
    // of a cut literal after the first carry none); two different prefixes
    // are not joined.
    static bool joinable(const std::string& a, const std::string& b) {
        return prefix(a).empty() || prefix(b).empty() || prefix(a) == prefix(b);
    }
    static std::string join_strings(const std::string& a, const std::string& b) {
        std::string p = prefix(a).empty() ? prefix(b) : prefix(a);
        return p + a.substr(a.find('"'), a.size() - a.find('"') - 1) + b.substr(b.find('"') + 1);
    }

    bool splice() const {
        if (s_[i_] != '\\') return false;
        std::size_t j = i_ + 1;
        while (j < s_.size() && blank(s_[j])) ++j;
        return j < s_.size() && s_[j] == '\n';
    }
    void skip_splice() {
        ++i_;
        while (s_[i_] != '\n') ++i_;
        ++i_;
    }
    bool comment_start() const {
        return s_[i_] == '/' && i_ + 1 < s_.size() && (s_[i_ + 1] == '*' || s_[i_ + 1] == '/');
    }
    void skip_comment() {
        if (s_[i_ + 1] == '*') {
            std::size_t end = s_.find("*/", i_ + 2);
            i_ = end == std::string::npos ? s_.size() : end + 2;
        } else {
            std::size_t end = s_.find('\n', i_);
            i_ = end == std::string::npos ? s_.size() : end;
        }
    }

    // The directive with its continuation lines, without blanks or comments.
    std::string directive() {
        std::string text;
        while (i_ < s_.size() && s_[i_] != '\n') {
            unsigned char c = s_[i_];
            if (splice()) {
                skip_splice();
            } else if (comment_start()) {
                skip_comment();
            } else if (c == '"' || c == '\'') {
                text += quoted(c);
            } else {
                if (!blank(c)) text += static_cast<char>(c);
                ++i_;
            }
        }
        return text;
    }

    std::string quoted(unsigned char quote) {
        std::size_t start = i_++;
        while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
            if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
            ++i_;
        }
        if (i_ < s_.size() && s_[i_] == quote) ++i_;
        return s_.substr(start, i_ - start);
    }

    std::string token() {
        unsigned char c = s_[i_];
        std::size_t start = i_;
        if (c == '"' || c == '\'') return quoted(c);
        if (digit(c) || (c == '.' && i_ + 1 < s_.size() && digit(s_[i_ + 1]))) {
            ++i_;
            while (i_ < s_.size()) {
                unsigned char d = s_[i_];
                unsigned char p = s_[i_ - 1];
                if ((d == '+' || d == '-') && (p == 'e' || p == 'E' || p == 'p' || p == 'P')) {
                    ++i_;
                } else if (ident_char(d) || d == '.') {
                    ++i_;
                } else if (d == '\'' && i_ + 1 < s_.size() && ident_char(s_[i_ + 1])) {
                    i_ += 2;  // a digit separator
                } else {
                    break;
                }
            }
            return s_.substr(start, i_ - start);
        }
        if (ident_char(c)) {
            while (i_ < s_.size() && ident_char(s_[i_])) ++i_;
            std::string word = s_.substr(start, i_ - start);
            if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'') &&
                (word == "L" || word == "u" || word == "U" || word == "u8")) {
                return word + quoted(s_[i_]);
            }
            return word;
        }
        static const char* const punctuators[] = {
            ">>=", "<<=", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
            "*=",  "/=",  "%=",  "+=", "-=", "&=", "^=", "|=", "##", "::"};
        for (const char* p : punctuators) {
            std::size_t n = std::char_traits<char>::length(p);
            if (s_.compare(i_, n, p) == 0) {
                i_ += n;
                return p;
            }
        }
        ++i_;
        return std::string(1, static_cast<char>(c));
    }

    std::string s_;
    std::size_t i_ = 0;
};

// The reformatted text: stdout after the run, with the two closing blank
// lines and the banner being plain layout and a comment.
std::vector<std::string> tokens_of(const std::string& text) { return Tokenizer(text).tokens(); }

std::string first_difference(const std::vector<std::string>& in, const std::vector<std::string>& out) {
    std::size_t n = std::min(in.size(), out.size());
    std::size_t k = 0;
    while (k < n && in[k] == out[k]) ++k;
    if (k == in.size() && k == out.size()) return "";
    std::ostringstream s;
    s << "token " << k << " of " << in.size() << " (output has " << out.size() << "): input ";
    for (std::size_t j = k > 3 ? k - 3 : 0; j < std::min(in.size(), k + 4); ++j) s << "[" << in[j] << "]";
    s << " output ";
    for (std::size_t j = k > 3 ? k - 3 : 0; j < std::min(out.size(), k + 4); ++j) s << "[" << out[j] << "]";
    return s.str();
}

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path root = corpus_dir();
    if (!fs::is_directory(root, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Test suites keep sample outputs and assembler under C names.
        if (it->path().string().find("/testsuite/") != std::string::npos) continue;
        std::string ext = it->path().extension().string();
        if (ext == ".c" || ext == ".h") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A fixed sample spread over the whole code base, so that every run of the
// test looks at the same files.
std::vector<fs::path> sample(const std::vector<fs::path>& files) {
    if (full_run()) return files;
    constexpr std::size_t kSample = 40;
    std::vector<fs::path> picked;
    if (files.empty()) return picked;
    std::size_t step = std::max<std::size_t>(1, files.size() / kSample);
    for (std::size_t i = 0; i < files.size() && picked.size() < kSample; i += step) picked.push_back(files[i]);
    return picked;
}

struct Style {
    const char* name;
    const char* format;
};

const Style kStyles[] = {
    {"default", "/FORMAT"},
    {"preset", "/JOVARK"},
    {"compact, call blanks, blank lines kept, case mode 3, step 2", "/FORMAT(qok2)"},
    {"braces at the line end, else bodies apart, case mode 1, step 8", "/FORMAT(jul8)"},
    {"step 0, layout E", "/FORMAT(`e`0)"},
    {"extra compact, comment blanks stripped", "/FORMAT(tar)"},
    {"layout U, step 2", "/FORMAT(`u`2)"},
};

// The sample is shared out among parts that ctest runs side by side; a file
// goes through all the styles in one part.
class TokensArePreservedInEveryStyle : public ::testing::TestWithParam<Part> {};

TEST_P(TokensArePreservedInEveryStyle, InAPartOfTheCorpus) {
    std::vector<fs::path> files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no corpus in " << corpus_dir() << " (run tests/corpus/fetch.sh)";
    std::vector<fs::path> picked = sample(files);
    std::vector<fs::path> mine;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        if (GetParam().holds(k)) mine.push_back(picked[k]);
    }
    if (mine.empty()) GTEST_SKIP() << "the sample has fewer files than there are parts";
    int checked = 0;
    for (const fs::path& path : mine) {
        std::string source = read_file(path);
        std::vector<std::string> expected = tokens_of(source);
        for (const Style& style : kStyles) {
            RunResult r = run_tarvelon({.args = {"/S", style.format, "prog.c"},
                                        .files = {{"prog.c", source}}});
            ASSERT_EQ(r.code, 0) << path << " in style " << style.name << "\n" << r.err;
            EXPECT_EQ(r.err.find("assertion"), std::string::npos) << path << " in style " << style.name;
            std::string diff = first_difference(expected, tokens_of(r.out));
            EXPECT_EQ(diff, "") << path << " in style " << style.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(ReformatCorpus, TokensArePreservedInEveryStyle, ::testing::ValuesIn(parts(20)),
                         part_test_name);

// Any input, valid C or not: unbalanced braces, keywords out of place,
// stray labels. A fixed sequence of pseudo-random token soups.
// The rounds are shared out among parts that ctest runs side by side. Every
// part draws the whole sequence, so that each round gets the same soup and
// style whichever part runs it.
class EveryTokenIsWrittenOnceInOrder : public ::testing::TestWithParam<Part> {};

TEST_P(EveryTokenIsWrittenOnceInOrder, InAPartOfTheRounds) {
    static const char* const words[] = {
        "a", "f", "int", "char", "static", "const", "struct", "union", "enum", "class", "public",
        "operator", "typedef", "if", "else", "do", "while", "for", "switch", "case", "default",
        "return", "goto", "new", "delete", "sizeof", "{", "}", "(", ")", "[", "]", ";", ",", ":",
        "?", "=", "==", "+", "-", "*", "&", "++", "--", "->", ".", "~", "!", "::", "...", "1",
        "1e", "0x1p", "$x",
        "'c'", "\"s t\"", "+=", "<<", "&&", "||", "/* c */", "\n"};
    constexpr std::size_t kWords = sizeof words / sizeof words[0];
    unsigned state = 12345;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int round = 0; round < 300; ++round) {
        std::string source;
        std::string last;
        for (unsigned n = 1 + next(50); n > 0; --n) {
            std::string word = words[next(kWords)];
            // "1 . 1" is no C; the layout joins it into the number it spells.
            auto number = [](const std::string& w) { return w == "1" || w == "1e" || w == "0x1p"; };
            if ((word == "." && number(last)) || (number(word) && last == ".")) word = "a";
            source += word + " ";
            last = word;
        }
        source += "\n";
        const Style& style = kStyles[next(sizeof kStyles / sizeof kStyles[0])];
        if (!GetParam().holds(static_cast<std::size_t>(round))) continue;
        RunResult r = run_tarvelon({.args = {"/S", style.format, "prog.c"}, .files = {{"prog.c", source}}});
        ASSERT_EQ(r.code, 0) << source;
        EXPECT_EQ(r.err.find("assertion"), std::string::npos) << source << "\n" << r.err;
        EXPECT_EQ(first_difference(tokens_of(source), tokens_of(r.out)), "") << style.name << ": " << source;
    }
}

INSTANTIATE_TEST_SUITE_P(ReformatTokenSoup, EveryTokenIsWrittenOnceInOrder, ::testing::ValuesIn(parts(10)),
                         part_test_name);

TEST(ReformatCorpusTokenizer, SeesTokensAsTheCompilerDoes) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a=b+++c; /* x */ // y\n", {"a", "=", "b", "++", "+", "c", ";"}},
        {"x = 1.5e-3 + .5;", {"x", "=", "1.5e-3", "+", ".5", ";"}},
        {"0x1e-3 1'000 'a'", {"0x1e-3", "1'000", "'a'"}},
        {"w = L\"a\" \"b\" u8\"c\";", {"w", "=", "L\"ab\"", "u8\"c\"", ";"}},
        {"#  define  X(a)  a /* c\n d */ + 1\nint", {"#defineX(a)a+1", "int"}},
        {"#if A \\\n  && B\nx", {"#ifA&&B", "x"}},
        {"s = \"a b\" \"c\"; t = L\"w\";", {"s", "=", "\"a bc\"", ";", "t", "=", "L\"w\"", ";"}},
        {"c = '\\'' ; p->q >>= 2", {"c", "=", "'\\''", ";", "p", "->", "q", ">>=", "2"}},
        {"f(int a, ...)", {"f", "(", "int", "a", ",", "...", ")"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

}  // namespace
}  // namespace tarvelon::test
