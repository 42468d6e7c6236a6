// The call graph of real code (zlib) against the call tree drawn from the
// same files: DOT and JSON carry exactly the calls the tree shows, the JSON
// read back by a JSON parser and the DOT by Graphviz.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace tarvelon::test {
namespace {

using Calls = std::map<std::string, std::vector<std::string>>;

struct Shown {
    std::set<std::string> functions;
    Calls calls;    // the functions drawn under each one, in order
};

const std::vector<std::string> kZlib = {"adler32.c", "compress.c", "uncompr.c", "gzclose.c",
                                        "zutil.c",   "inffast.c",  "inftrees.c"};

RunResult run_on_zlib(std::vector<std::string> args) {
    RunSpec spec;
    for (const std::string& name : kZlib) {
        spec.files[name] = read_test_file("fixtures/real_code/" + name);
        args.push_back(name);
    }
    spec.args = args;
    return run_tarvelon(spec);
}

// The tree as /S /A draws it after the last file's title (whose three line
// ends meet the tree's first three): four characters of prefix a level, a
// root's uncalled note, the root again below it in parentheses.
Shown parse_tree(const std::string& out) {
    Shown shown;
    std::size_t start = out.find("\n\n\n\n\n\n");
    if (start == std::string::npos) {
        ADD_FAILURE() << "no tree";
        return shown;
    }
    std::istringstream in(out.substr(start));
    std::string line;
    std::vector<std::string> path;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::size_t start = line.find_first_not_of(" |+-");
        if (start == std::string::npos || start % 4 != 0) {
            ADD_FAILURE() << "not a tree line: " << line;
            continue;
        }
        std::string name = line.substr(start);
        std::size_t note = name.find("   /* uncalled */");
        if (note != std::string::npos) name.resize(note);
        if (name.front() == '(') name = name.substr(1, name.size() - 2);
        std::size_t depth = start / 4;
        path.resize(depth);
        if (depth > 0) shown.calls[path.back()].push_back(name);
        path.push_back(name);
        shown.functions.insert(name);
    }
    return shown;
}

std::string run_command(const std::string& command, const std::string& input, int& status) {
    char path_template[] = "/tmp/tarvelon-graph-XXXXXX";
    int fd = ::mkstemp(path_template);
    if (fd < 0) return "";
    ::close(fd);
    std::ofstream(path_template, std::ios::binary) << input;
    std::string full = command + " <" + path_template;
    std::string out;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        status = ::pclose(pipe);
    }
    std::remove(path_template);
    return out;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The JSON read by python3's json module: a line per function, its name and
// then the functions it calls.
Shown parse_json(const std::string& json) {
    Shown shown;
    int status = -1;
    std::string lines = run_command(
        "python3 -c 'import json, sys\n"
        "for f in json.load(sys.stdin)[\"functions\"]:\n"
        "    assert set(f) == {\"name\", \"file\", \"line\", \"calls\"}, f\n"
        "    print(\" \".join([f[\"name\"]] + f[\"calls\"]))' 2>&1",
        json, status);
    EXPECT_EQ(status, 0) << lines;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, callee;
        words >> name;
        shown.functions.insert(name);
        while (words >> callee) shown.calls[name].push_back(callee);
    }
    return shown;
}

// The DOT's nodes and edges, one statement a line as the program writes them.
Shown parse_dot(const std::string& dot) {
    Shown shown;
    std::istringstream in(dot);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("    \"", 0) != 0) continue;
        std::size_t end = line.find('"', 5);
        std::string name = line.substr(5, end - 5);
        std::size_t arrow = line.find(" -> \"");
        if (arrow == std::string::npos) {
            shown.functions.insert(name);
        } else {
            std::size_t callee_end = line.find('"', arrow + 5);
            shown.calls[name].push_back(line.substr(arrow + 5, callee_end - arrow - 5));
        }
    }
    return shown;
}

// The tree turned round draws the callers under a function: as calls, each
// goes from the caller to the function, in no order of the caller's.
std::set<std::pair<std::string, std::string>> call_pairs(const Calls& calls, bool turned) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, list] : calls) {
        for (const std::string& other : list) pairs.insert(turned ? std::pair{other, name} : std::pair{name, other});
    }
    return pairs;
}

struct GraphRun {
    const char* what;
    std::vector<std::string> options;
    bool turned = false;
};

const GraphRun kRuns[] = {
    {"the whole tree", {}},
    {"two levels", {"--depth=2"}},
    {"from two functions", {"--start=compress", "--start=uncompress"}},
    {"the callers", {"--callers"}, true},
    {"the callers, one level", {"--callers", "--depth=1"}, true},
    {"the callers of one function", {"--callers", "--start=inflateEnd"}, true},
};

TEST(CallGraphRealCode, DotAndJsonCarryTheTreesCalls) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    for (const GraphRun& run : kRuns) {
        std::vector<std::string> tree_args = {"/S", "/A"};
        tree_args.insert(tree_args.end(), run.options.begin(), run.options.end());
        if (run.options.empty()) tree_args.push_back("/TREE");
        Shown tree = parse_tree(run_on_zlib(tree_args).out);
        ASSERT_GE(tree.functions.size(), 3u) << run.what;

        std::vector<std::string> json_args = {"/S", "--graph=json"};
        json_args.insert(json_args.end(), run.options.begin(), run.options.end());
        Shown json = parse_json(run_on_zlib(json_args).out);

        std::vector<std::string> dot_args = {"/S", "--graph=dot"};
        dot_args.insert(dot_args.end(), run.options.begin(), run.options.end());
        Shown dot = parse_dot(run_on_zlib(dot_args).out);

        EXPECT_EQ(json.functions, tree.functions) << run.what;
        EXPECT_EQ(dot.functions, tree.functions) << run.what;
        EXPECT_EQ(json.calls, dot.calls) << run.what;
        if (run.turned) {
            EXPECT_EQ(call_pairs(json.calls, false), call_pairs(tree.calls, true)) << run.what;
        } else {
            // In the tree's own order, too.
            EXPECT_EQ(json.calls, tree.calls) << run.what;
        }
    }
}

TEST(CallGraphRealCode, GraphvizReadsTheDot) {
    if (!have("dot")) GTEST_SKIP() << "Graphviz (dot) is not installed";
    for (const GraphRun& run : kRuns) {
        std::vector<std::string> args = {"/S", "--graph=dot"};
        args.insert(args.end(), run.options.begin(), run.options.end());
        std::string graph = run_on_zlib(args).out;
        int status = -1;
        std::string svg = run_command("dot -Tsvg 2>/dev/null", graph, status);
        EXPECT_EQ(status, 0) << run.what << ": " << svg.substr(0, 400);
        EXPECT_NE(svg.find("<svg"), std::string::npos) << run.what;
        // Graphviz says nothing on its error stream about a graph it reads well.
        std::string said = run_command("dot -Tsvg 2>&1 >/dev/null", graph, status);
        EXPECT_EQ(said, "") << run.what;
    }
}

}  // namespace
}  // namespace tarvelon::test
