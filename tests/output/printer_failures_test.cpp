// A printer that cannot be opened, a printer command that cannot start,
// fails, stops reading or hangs: each is told with its name and the reason,
// the run fails, and a command is always waited for, never left running.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "process.h"

namespace tarvelon::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string many_lines() {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "int a" + std::to_string(i) + ";\n";
    return text;
}

TEST(PrinterFailures, AreToldAndFailTheRun) {
    struct Case {
        const char* printer;
        std::vector<std::string> options;
        bool long_text;
        std::string told;
    };
    const Case cases[] = {
        {"|false", {"/!"}, false, "\nThe printer command \"false\" failed: it ended with exit code 1.\n"},
        {"|tarvelon-no-such-command", {"/!"}, false,
         "\nI couldn't start the printer command \"tarvelon-no-such-command\": No such file or directory.\n"},
        {"/nonexistent/dir/lp", {"/!"}, false,
         "\nI couldn't open the printer \"/nonexistent/dir/lp\": No such file or directory.\n"},
        {"|head -c 100", {"/!"}, true,
         "\nThe printer command \"head\" stopped reading before the end of the printout.\n"},
        {"/dev/full", {"/!"}, true, "\nI couldn't write to the printer \"/dev/full\": No space left on device.\n"},
        // I at the prompt sends the printout to a printer that is not there.
        {"|tarvelon-no-such-command", {}, false,
         "\nI couldn't start the printer command \"tarvelon-no-such-command\": No such file or directory.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        RunSpec spec;
        spec.args = c.options;
        spec.args.insert(spec.args.end(), {"/NORMAL", "a.c"});
        spec.files["a.c"] = c.long_text ? many_lines() : "int x;\n";
        spec.env = {{"TARVELON_PRINTER", c.printer}};
        spec.stdin_text = "i\n";
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(contains(r.err, c.told)) << visible(r.err.substr(r.err.size() > 400 ? r.err.size() - 400 : 0));
    }
}

TEST(PrinterFailures, AWorkingCommandEndsTheRunWell) {
    RunResult r = run_tarvelon({.args = {"/!", "/NORMAL", "a.c"},
                                .files = {{"a.c", many_lines()}},
                                .env = {{"TARVELON_PRINTER", "|head -c 100000000"}}});
    EXPECT_EQ(r.code, 0) << r.err;
}

// A command that never reads: an interrupt ends the run and the command
// with it; nothing of it is left running.
TEST(PrinterFailures, AHangingCommandEndsWithTheRun) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool long_text : {false, true}) {
            SCOPED_TRACE(std::to_string(sig) + (long_text ? " while writing" : " while waiting"));
            ScratchDir dir;
            dir.write("hang.sh", "#!/bin/sh\necho $$ > hang.pid\nexec sleep 30\n", 0755);
            dir.write("a.c", long_text ? many_lines() : "int x;\n");
            HeldRun run = start_tarvelon(dir.path(), {"/!", "/NORMAL", "a.c"}, {{"TARVELON_PRINTER", "|./hang.sh"}});
            ASSERT_TRUE(wait_until([&] { return dir.read("hang.pid").ends_with("\n"); }));
            pid_t command = std::stoi(dir.read("hang.pid"));
            ::usleep(50 * 1000);
            EXPECT_TRUE(process_alive(run.pid));
            ::kill(run.pid, sig);
            EXPECT_EQ(finish(run), 128 + sig);
            EXPECT_FALSE(process_alive(command));
        }
    }
}

}  // namespace
}  // namespace tarvelon::test
