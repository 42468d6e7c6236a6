// The bash completion, exercised in bash as readline would call it, and the
// completion and the manual page as `cmake --install` lays them out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options/long_options.h"
#include "harness.h"

namespace tarvelon::test {
namespace {

const std::string kScript = std::string(TARVELON_SOURCE_DIR) + "/completion/tarvelon.bash";

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The candidates the completion offers for the words of a line, the cursor
// at the end of the last one; the words are split as bash splits them (with
// '=' a word of its own when `split_equals`).
std::vector<std::string> complete(const std::string& script, const std::vector<std::string>& words,
                                  const std::string& dir = "/tmp") {
    std::string array = "(";
    for (const std::string& w : words) array += shell_quoted(w) + " ";
    array += ")";
    std::string program = "source " + shell_quoted(script) + "\n" + "cd " + shell_quoted(dir) + "\n" +
                          "COMP_WORDS=" + array + "\n" + "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n" +
                          "_tarvelon tarvelon \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n" +
                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::string out = command_output("bash --norc --noprofile -c " + shell_quoted(program) + " 2>/dev/null");
    std::vector<std::string> lines;
    std::stringstream ss(out);
    std::string line;
    while (std::getline(ss, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    // Readline sorts the candidates before it shows them.
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list) {
        if (s == item) return true;
    }
    return false;
}

bool have_bash() { return std::system("command -v bash >/dev/null 2>&1") == 0; }

TEST(Completion, LongOptions) {
    if (!have_bash()) GTEST_SKIP() << "bash is not installed";
    std::vector<std::string> format = complete(kScript, {"tarvelon", "--fo"});
    EXPECT_EQ(format, (std::vector<std::string>{"--format", "--format="}));
    std::vector<std::string> dash = complete(kScript, {"tarvelon", "-"});
    EXPECT_TRUE(has(dash, "-o"));
    EXPECT_TRUE(has(dash, "-h"));
    EXPECT_TRUE(has(dash, "--box"));
    // Every option of the program's table, with '=' where it takes a value.
    std::vector<std::string> all = complete(kScript, {"tarvelon", "--"});
    for (const options::LongOption& o : options::long_options()) {
        SCOPED_TRACE(std::string(o.name));
        std::string name = "--" + std::string(o.name);
        if (o.takes != options::Takes::Value) {
            EXPECT_TRUE(has(all, name));
        }
        if (o.takes != options::Takes::Nothing) {
            EXPECT_TRUE(has(all, name + "="));
        }
    }
    // After a name too, and the DOS keywords after a '/'.
    EXPECT_TRUE(has(complete(kScript, {"tarvelon", "prog.c", "--scr"}), "--screen"));
    std::vector<std::string> dos = complete(kScript, {"tarvelon", "/PRI"});
    EXPECT_TRUE(has(dos, "/PRINT"));
    EXPECT_TRUE(has(complete(kScript, {"tarvelon", "/tre"}), "/tree"));
}

// The letters of a format text, position by position: an indentation digit
// or the main letter, the declaration vowel, the extra letter, a last digit.
TEST(Completion, FormatStyleLetters) {
    if (!have_bash()) GTEST_SKIP() << "bash is not installed";
    // Split at the '=' as bash does by default.
    std::vector<std::string> first = complete(kScript, {"tarvelon", "--format", "="});
    EXPECT_TRUE(has(first, "4"));
    EXPECT_TRUE(has(first, "p"));
    EXPECT_EQ(first.size(), 9u + 26u);
    EXPECT_EQ(complete(kScript, {"tarvelon", "--format", "=", "2p"}),
              (std::vector<std::string>{"2pa", "2pe", "2pi", "2po", "2pu"}));
    std::vector<std::string> extra = complete(kScript, {"tarvelon", "--format", "=", "pa"});
    EXPECT_EQ(extra.size(), 15u);
    EXPECT_TRUE(has(extra, "pah"));
    EXPECT_EQ(complete(kScript, {"tarvelon", "--format", "=", "pah"}).size(), 9u);
    EXPECT_TRUE(complete(kScript, {"tarvelon", "--format", "=", "2pah"}).empty());
    // With '=' kept in the word.
    EXPECT_EQ(complete(kScript, {"tarvelon", "--format=2p"}),
              (std::vector<std::string>{"--format=2pa", "--format=2pe", "--format=2pi", "--format=2po", "--format=2pu"}));
    EXPECT_EQ(complete(kScript, {"tarvelon", "--colour", "=", ""}).size(), 10u);
}

// The forms of the call graph, after the '=' and as the next word.
TEST(Completion, CallGraphForms) {
    if (!have_bash()) GTEST_SKIP() << "bash is not installed";
    const std::vector<std::string> forms = {"dot", "json"};
    EXPECT_EQ(complete(kScript, {"tarvelon", "--graph", "=", ""}), forms);
    EXPECT_EQ(complete(kScript, {"tarvelon", "--graph", ""}), forms);
    EXPECT_EQ(complete(kScript, {"tarvelon", "--graph=j"}), (std::vector<std::string>{"--graph=json"}));
}

TEST(Completion, FileNames) {
    if (!have_bash()) GTEST_SKIP() << "bash is not installed";
    char tmpl[] = "/tmp/tarvelon-complete-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    std::ofstream(dir + "/example.c") << "";
    ::mkdir((dir + "/exdir").c_str(), 0755);
    std::ofstream(dir + "/other.c") << "";
    EXPECT_EQ(complete(kScript, {"tarvelon", "/S", "ex"}, dir), (std::vector<std::string>{"example.c", "exdir"}));
    EXPECT_EQ(complete(kScript, {"tarvelon", "-o", "oth"}, dir), (std::vector<std::string>{"other.c"}));
    EXPECT_EQ(complete(kScript, {"tarvelon", "--output", "=", "oth"}, dir), (std::vector<std::string>{"other.c"}));
    std::system(("rm -rf " + shell_quoted(dir)).c_str());
}

// `cmake --install` puts the program, the manual page and the completion in
// their places under the prefix; the installed completion works.
TEST(Install, ManualPageAndCompletion) {
    if (!have_bash()) GTEST_SKIP() << "bash is not installed";
    if (std::system("command -v cmake >/dev/null 2>&1") != 0) GTEST_SKIP() << "cmake is not installed";
    char tmpl[] = "/tmp/tarvelon-install-XXXXXX";
    std::string prefix = ::mkdtemp(tmpl);
    std::string log = command_output("cmake --install " + shell_quoted(TARVELON_BUILD_DIR) + " --prefix " +
                                     shell_quoted(prefix) + " 2>&1");
    std::string completion = prefix + "/share/bash-completion/completions/tarvelon";
    std::string manual = prefix + "/share/man/man1/tarvelon.1";
    struct stat st;
    ASSERT_EQ(::stat((prefix + "/bin/tarvelon").c_str(), &st), 0) << log;
    ASSERT_EQ(::stat(manual.c_str(), &st), 0) << log;
    ASSERT_EQ(::stat(completion.c_str(), &st), 0) << log;
    EXPECT_EQ(read_whole_file(completion), read_whole_file(kScript));
    EXPECT_TRUE(has(complete(completion, {"tarvelon", "--bo"}), "--box"));
    // bash-completion finds it by the command's name and loads it.
    std::string loaded = command_output("bash --norc --noprofile -c " +
                                        shell_quoted("source " + shell_quoted(completion) + "; complete -p tarvelon"));
    EXPECT_EQ(loaded, "complete -F _tarvelon tarvelon\n");
    std::system(("rm -rf " + shell_quoted(prefix)).c_str());
}

// The manual page documents every long option, the exit codes and the
// environment.
TEST(Install, ManualPageCoversTheCommandLine) {
    std::string page = read_whole_file(std::string(TARVELON_SOURCE_DIR) + "/doc/tarvelon.1");
    for (const options::LongOption& o : options::long_options()) {
        if (o.help.empty()) continue;
        // In roff a '-' is written "\-".
        std::string name = "\\-\\-";
        for (char c : o.name) name += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(name), std::string::npos) << o.name;
    }
    for (const char* part : {"\\-o", "\\-h", "XDG_CONFIG_HOME", "HOME", "EXCLIST", "OPRLIST", "TARVELON_PRINTER",
                             "KAV.BAT", "bash-completion", "CR LF", ".B 4", ".B 5", "128+"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    if (std::system("command -v groff >/dev/null 2>&1") == 0) {
        std::string warnings = command_output("groff -man -ww -z " +
                                              shell_quoted(std::string(TARVELON_SOURCE_DIR) + "/doc/tarvelon.1") +
                                              " 2>&1");
        EXPECT_EQ(warnings, "");
    }
}

}  // namespace
}  // namespace tarvelon::test
