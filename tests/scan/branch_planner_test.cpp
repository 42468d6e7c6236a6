// The planner goes from one byte of interest to the next, a block of text at
// a time, and takes the edges of the input's pieces a byte at a time: it
// must plan exactly what the rule plans taken a byte at a time, on any
// text, cut anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "run/driver.h"
#include "scan/branch_marks.h"
#include "scan/branches.h"
#include "scan/reader.h"

namespace tarvelon::scan {
namespace {

std::string shown(const std::vector<LineRange>& ranges) {
    std::string s;
    for (const LineRange& r : ranges) s += " " + std::to_string(r.first) + "-" + std::to_string(r.last);
    return s;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts made of the pieces every rule looks at, long runs that carry a
// state across blocks among them.
std::string random_text(std::mt19937& random, std::size_t pieces) {
    static const char* const kPieces[] = {
        "#if A\n", "#ifdef B\n", "#ifndef C\n", "#elif D\n", "#elifdef E\n", "#elifndef F\n", "#else\n",
        "#endif\n", "  #  if 1\n", "\t# else /* x */\n", "# endif // y\n", "#define M {\\\n", "#if X \\\n",
        "#ifdefined\n", "#\\\nif\n", "#/**/if\n", "{", "}", "{\n", "}\n", "\"", "'", "/", "*", "/*", "*/", "//",
        "\\", "\\\\", "\\\n", "\\\r\n", "\n", "\n", "\n", "\r\n", "\r", " ", "  ", "\t", "x", "if (a) ", "#",
        "\"{\"", "'{'", "'\"'", "\"/*\"", "/*/", "*/*", "//\\\n", "x = 1; # {\n", "elif", "endif",
        "*//", "'/'", "\"//\"", "\\\\\n", "\\\\\\\n", "/* */ #if Y\n", "\n#if Z\n", "\n  #ifdef Q\n",
        "// c \\\n#if W\n", "\"s\\\n#if V\"\n", "/*\n#if U\n*/", "a / b", "\\/*", "\\//",
    };
    std::uniform_int_distribution<std::size_t> which(0, std::size(kPieces) + 3);
    std::uniform_int_distribution<int> run(1, 140);
    std::string text;
    for (std::size_t n = 0; n < pieces; ++n) {
        std::size_t k = which(random);
        if (k < std::size(kPieces)) {
            text += kPieces[k];
        } else {
            // Filler that no rule looks at, or one the rules of a comment
            // or a string skip, long enough to reach past a block.
            static const char kFill[] = {'a', ' ', '(', '*'};
            text.append(static_cast<std::size_t>(run(random)), kFill[k - std::size(kPieces)]);
        }
    }
    return text;
}

TEST(BranchPlanner, PlansAsTheRuleDoesOnAnyText) {
    std::mt19937 random(20270101);
    const std::size_t kPieceSizes[] = {1, 2, 3, 7, 63, 64, 65, 200, 1023, 4096};
    for (int n = 0; n < 3000; ++n) {
        std::string text = random_text(random, 1 + static_cast<std::size_t>(n % 300));
        std::string expected = shown(shadowed_ranges_bytewise(text));
        ASSERT_EQ(shown(shadowed_ranges(text)), expected) << "text " << n << ":\n" << text;
        for (std::size_t piece : kPieceSizes) {
            ASSERT_EQ(shown(shadowed_ranges(text, piece)), expected) << "text " << n << " in pieces of " << piece;
        }
    }
}

TEST(BranchPlanner, EveryWayOfMarkingGivesTheSame) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 9);
    const char kLikely[] = "\\\"'/#{}\n\r*";
    std::vector<const MarkFunctions*> ways;
#if defined(__x86_64__)
    ways.push_back(&mark_functions_sse2());
    if (cpu_has_avx2()) ways.push_back(&mark_functions_avx2());
#endif
    const MarkFunctions& table = mark_functions_by_table();
    for (int n = 0; n < 2000; ++n) {
        char text[3 * kMarkBlock];
        for (char& c : text) c = static_cast<char>(pick(random) < 6 ? kLikely[pick(random)] : byte(random));
        for (Marking what : {Marking::Stops, Marking::StopsAndBraces}) {
            BlockMarks expected[3];
            int lines = table.mark_blocks(text, 3, what, 5, expected);
            for (const MarkFunctions* way : ways) {
                BlockMarks got[3];
                ASSERT_EQ(way->mark_blocks(text, 3, what, 5, got), lines);
                for (int b = 0; b < 3; ++b) {
                    EXPECT_EQ(got[b].stops, expected[b].stops);
                    EXPECT_EQ(got[b].line_ends, expected[b].line_ends);
                    EXPECT_EQ(got[b].lines_before, expected[b].lines_before);
                }
            }
        }
        // The line that holds a byte, back to where the text was known.
        std::size_t from = static_cast<std::size_t>(n) % 40;
        std::size_t i = from + static_cast<std::size_t>(n * 7) % (sizeof text - from + 1);
        bool quoted = false;
        std::size_t start = table.line_start_before(text, from, i, &quoted);
        for (const MarkFunctions* way : ways) {
            bool way_quoted = !quoted;
            EXPECT_EQ(way->line_start_before(text, from, i, &way_quoted), start) << n;
            EXPECT_EQ(way_quoted, quoted) << n;
        }
        // The next '#' or '/', with the start of its line when that was
        // seen; and the line ends of a stretch. Stops are sparse in real
        // code: here one at most.
        char sparse[sizeof text];
        std::replace_copy_if(
            text, text + sizeof text, sparse, [](char c) { return c == '#' || c == '/'; }, 'a');
        sparse[static_cast<std::size_t>(n * 13) % sizeof text] = n % 2 == 0 ? '#' : '/';
        std::vector<const MarkFunctions*> all = ways;
        all.push_back(&table);
        for (const char* bytes : {static_cast<const char*>(text), static_cast<const char*>(sparse)}) {
            std::string_view stretch(bytes, i);
            std::size_t found = std::min(stretch.find_first_of("#/", from), i);
            auto lines = static_cast<std::size_t>(std::count(bytes + from, bytes + i, '\n'));
            for (const MarkFunctions* way : all) {
                HashOrSlash stop = way->find_hash_or_slash(bytes, from, i);
                EXPECT_EQ(stop.at, found) << n;
                if (stop.line_start != std::string_view::npos) {
                    ASSERT_GT(stop.line_start, from) << n;
                    ASSERT_LE(stop.line_start, found) << n;
                    EXPECT_EQ(bytes[stop.line_start - 1], '\n') << n;
                    std::string_view line = stretch.substr(stop.line_start, found - stop.line_start);
                    EXPECT_EQ(line.find('\n'), std::string_view::npos) << n;
                    EXPECT_EQ(stop.quoted, line.find_first_of("\"'\\") != std::string_view::npos) << n;
                }
                EXPECT_EQ(way->count_line_ends(bytes, from, i), lines) << n;
            }
        }
    }
}

// The plan of a file as plan_branches makes it, the file read from the
// input's buffer in its pieces, asked line by line.
std::string planned_lines(const std::string& path, int lines) {
    std::string planned;
    if (!open_input_file(path)) return "(not opened)";
    plan_branches();
    int first = 0;
    for (int line = 1; line <= lines + 1; ++line) {
        bool shadowed = line_is_shadowed(line);
        if (shadowed && first == 0) first = line;
        if (!shadowed && first != 0) {
            planned += " " + std::to_string(first) + "-" + std::to_string(line - 1);
            first = 0;
        }
    }
    close_input_file();
    return planned;
}

int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

TEST(BranchPlanner, PlansAFileReadInPieces) {
    run::reset_run();
    char dir_template[] = "/tmp/tarvelon-planner-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template), nullptr);
    std::string path = std::string(dir_template) + "/a.c";
    std::mt19937 random(99);
    // Texts longer than the input's buffer, with a CR before a line end
    // and a CR alone where the buffer is cut.
    for (int n = 0; n < 6; ++n) {
        std::string text = random_text(random, 9000);
        std::string tail = n % 2 == 0 ? "\r\n#endif\r\n}\n" : "\r#else\n{\n";
        std::size_t cut = std::size_t{1} << 16;
        if (text.size() > cut) text.insert(cut - 1, tail);
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(planned_lines(path, line_count(text)), shown(shadowed_ranges_bytewise(text))) << "text " << n;
    }
    std::remove(path.c_str());
    ::rmdir(dir_template);
    run::reset_run();
}

std::vector<std::string> corpus_files() {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("TARVELON_CORPUS");
    fs::path root = dir != nullptr && *dir != '\0' ? dir : "/var/tmp/tarvelon-corpus";
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::path top : {fs::path(TARVELON_TEST_DIR) / "fixtures", root}) {
        if (!fs::is_directory(top, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top, ec)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file(ec) && (ext == ".c" || ext == ".h")) files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every C file of the fixtures and of the corpus, when it is installed.
TEST(BranchPlanner, PlansAsTheRuleDoesOnRealCode) {
    run::reset_run();
    int files = 0;
    for (const std::string& path : corpus_files()) {
        std::string text = file_text(path);
        std::string expected = shown(shadowed_ranges_bytewise(text));
        EXPECT_EQ(shown(shadowed_ranges(text)), expected) << path;
        EXPECT_EQ(planned_lines(path, line_count(text)), expected) << path;
        files += 1;
    }
    EXPECT_GE(files, 11);
    run::reset_run();
}

}  // namespace
}  // namespace tarvelon::scan
