// The printer prompt, end to end: what each key does while the printer is
// not ready, the note after an I, and the option that never asks.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace tarvelon::test {
namespace {

const char* const kPrinterPrompt =
    "\nHey\xC4\xC4the printer is not responding.\a\n\n"
    "Please put it on-line and hit any key,\n"
    "or hit ESC to abort,\n"
    "or 'S' to send it to the screen,\n"
    "or 'F' to send it to the file 'kav.txt',\n"
    "or 'I' to ignore it.          ( )\b\b";

TEST(Printer, NotReadyPrompt) {
    struct Case {
        const char* keys;
        int code;
        bool to_screen;
        bool to_file;
        int prompts;
    };
    const Case cases[] = {
        {"\x1b", 2, false, false, 1},
        {"s", 0, true, false, 1},
        {"F", 0, false, true, 1},
        {"xy\x1b", 2, false, false, 1},
        {"", 2, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult r = run_tarvelon({.args = {"/Pw11", "a.c"},
                                    .files = {{"a.c", ""}},
                                    .stdin_text = c.keys,
                                    .env = {{"TARVELON_PRINTER", "/nonexistent/lp"}}});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.find(kPrinterPrompt) != std::string::npos, true) << visible(r.err);
        std::string t = "\n\xC4\xC4\xC4" "a.c\xC4\xC4\n\n\n";
        EXPECT_EQ(visible(r.out), visible(c.to_screen ? t : ""));
        EXPECT_EQ(r.files.count("kav.txt") == 1, c.to_file);
        if (c.to_file) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(t));
        }
    }
}

// I lets the output go to the printer that is not ready: it cannot be
// opened, which is told (once for the same failure), and the run fails.
TEST(Printer, IgnoreLetsTheOutputGoAndAsksAgainForTheNextFile) {
    RunResult r = run_tarvelon({.args = {"a.c", "b.c"},
                                .files = {{"a.c", ""}, {"b.c", ""}},
                                .stdin_text = "i\ni\n",
                                .env = {{"TARVELON_PRINTER", "/nonexistent/lp"}}});
    EXPECT_EQ(r.code, 1);
    std::string note = "\n\nNOTE---------You can automatically ignore this message with the /! option.\n";
    // The error stream is no terminal: the questions and messages, without
    // the key hint and the progress count's line ends.
    std::string told = "\nI couldn't open the printer \"/nonexistent/lp\": No such file or directory.\n";
    std::string answered = std::string(kPrinterPrompt) + "i\n\n" + note;
    EXPECT_EQ(visible(r.err), visible(answered + told + answered));
}

TEST(Printer, IgnoreStatusOptionNeverAsks) {
    RunResult r = run_tarvelon({.args = {"/!", "a.c"},
                                .files = {{"a.c", ""}},
                                .env = {{"TARVELON_PRINTER", "/nonexistent/lp"}}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find("Hey"), std::string::npos);
    EXPECT_NE(r.err.find("\nI couldn't open the printer \"/nonexistent/lp\": No such file or directory.\n"),
              std::string::npos)
        << visible(r.err);
}

// S and F at the printer prompt: S also drops the comment-font codes, F keeps
// them for the file.
TEST(PrinterPrompt, RedirectionKeys) {
    struct Case {
        const char* keys;
        std::string screen;
        std::string file;   // "" when no kav.txt is made
    };
    const std::string body = "/*c*/\n";
    const Case cases[] = {
        {"s", title("a.c") + body, ""},
        {"f", "", title("a.c") + "\x1b" "4/*c*/\x1b" "5\n"},
        {"?\nF\n", "", title("a.c") + "\x1b" "4/*c*/\x1b" "5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult r = run_tarvelon({.args = {"/NORMAL", "a.c"},
                                    .files = {{"a.c", body}},
                                    .stdin_text = c.keys,
                                    .env = {{"TARVELON_PRINTER", "/nonexistent/lp"}}});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(count(r.err, "the printer is not responding"), 1);
        EXPECT_EQ(visible(r.out), visible(c.screen));
        EXPECT_EQ(r.files.count("kav.txt"), c.file.empty() ? 0u : 1u);
        if (!c.file.empty()) {
            EXPECT_EQ(visible(r.files["kav.txt"]), visible(c.file));
        }
    }
}

}  // namespace
}  // namespace tarvelon::test
