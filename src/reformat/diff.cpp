// The difference of two texts, line by line: a shortest edit script by the
// divide and conquer of the middle snake, which needs memory in proportion
// to the texts and time in proportion to the texts times the changes.
#include "reformat/diff.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace tarvelon::reformat {

namespace {

constexpr std::size_t kContext = 3;

struct Snake {
    int x, y, u, v;     // from (x, y) to (u, v), in the part's own coordinates
};

class Comparison {
public:
    Comparison(std::vector<int> a, std::vector<int> b) : a_(std::move(a)), b_(std::move(b)) {
        changes_.removed.assign(a_.size(), false);
        changes_.added.assign(b_.size(), false);
        // The diagonals of both searches lie within twice the lengths of
        // the texts either side of 0.
        std::size_t room = 4 * (a_.size() + b_.size()) + 8;
        forward_.assign(room, 0);
        backward_.assign(room, 0);
    }

    LineChanges run() {
        compare(0, static_cast<int>(a_.size()), 0, static_cast<int>(b_.size()));
        return std::move(changes_);
    }

private:
    void compare(int a0, int a1, int b0, int b1) {
        while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) ++a0, ++b0;
        while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) --a1, --b1;
        if (a0 == a1) {
            for (int j = b0; j < b1; ++j) changes_.added[j] = true;
            return;
        }
        if (b0 == b1) {
            for (int i = a0; i < a1; ++i) changes_.removed[i] = true;
            return;
        }
        Snake s = middle_snake(a0, a1, b0, b1);
        compare(a0, a0 + s.x, b0, b0 + s.y);
        compare(a0 + s.u, a1, b0 + s.v, b1);
    }

    // The middle of a shortest path through the part (Myers 1986), found
    // from both ends at once; diagonals k = x - y.
    Snake middle_snake(int a0, int a1, int b0, int b1) {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int offset = 2 * (n + m) + 2;
        auto f = [&](int k) -> int& { return forward_[static_cast<std::size_t>(k + offset)]; };
        auto r = [&](int k) -> int& { return backward_[static_cast<std::size_t>(k + offset)]; };
        auto same = [&](int x, int y) { return a_[a0 + x] == b_[b0 + y]; };
        f(1) = 0;
        r(delta - 1) = n;
        const int most = (n + m + 1) / 2;
        for (int d = 0; d <= most; ++d) {
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && f(k - 1) < f(k + 1))) ? f(k + 1) : f(k - 1) + 1;
                int y = x - k;
                const int sx = x;
                const int sy = y;
                while (x < n && y < m && same(x, y)) ++x, ++y;
                f(k) = x;
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && f(k) >= r(k)) return {sx, sy, x, y};
            }
            for (int c = -d; c <= d; c += 2) {
                const int k = c + delta;
                int x = (c == d || (c != -d && r(k - 1) < r(k + 1))) ? r(k - 1) : r(k + 1) - 1;
                int y = x - k;
                const int ex = x;
                const int ey = y;
                while (x > 0 && y > 0 && same(x - 1, y - 1)) --x, --y;
                r(k) = x;
                if (!odd && k >= -d && k <= d && r(k) <= f(k)) return {x, y, ex, ey};
            }
        }
        // Not reached: a path of at most n + m steps always exists.
        return {0, 0, n, m};
    }

    std::vector<int> a_;
    std::vector<int> b_;
    std::vector<int> forward_;
    std::vector<int> backward_;
    LineChanges changes_;
};

// A run of changed lines: old lines [i0, i1) go, new lines [j0, j1) come.
struct Change {
    std::size_t i0, i1, j0, j1;
};

std::vector<Change> changes_of(const LineChanges& c) {
    std::vector<Change> out;
    const std::size_t n = c.removed.size();
    const std::size_t m = c.added.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !c.removed[i] && !c.added[j]) {
            ++i, ++j;
            continue;
        }
        Change ch{i, i, j, j};
        while ((i < n && c.removed[i]) || (j < m && c.added[j])) {
            if (i < n && c.removed[i]) {
                ++i;
            } else {
                ++j;
            }
        }
        ch.i1 = i;
        ch.j1 = j;
        out.push_back(ch);
    }
    return out;
}

// "l,s" as diff writes a range: the first line's number and the count; one
// line is its number alone, and an empty range is the line before it, ",0".
std::string range_of(std::size_t start, std::size_t count) {
    if (count == 1) return std::to_string(start + 1);
    if (count == 0) return std::to_string(start) + ",0";
    return std::to_string(start + 1) + "," + std::to_string(count);
}

void add_line(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

LineChanges compare_lines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
    // Lines are compared by a number of their own: equal lines, equal numbers.
    std::unordered_map<std::string_view, int> numbers;
    auto number = [&numbers](std::string_view line) {
        return numbers.emplace(line, static_cast<int>(numbers.size())).first->second;
    };
    std::vector<int> a;
    std::vector<int> b;
    a.reserve(before.size());
    b.reserve(after.size());
    for (std::string_view line : before) a.push_back(number(line));
    for (std::string_view line : after) b.push_back(number(line));
    return Comparison(std::move(a), std::move(b)).run();
}

std::string unified_diff(std::string_view before, std::string_view after, std::string_view name) {
    if (before == after) return {};
    const std::vector<std::string_view> old_lines = split_lines(before);
    const std::vector<std::string_view> new_lines = split_lines(after);
    const std::vector<Change> changes = changes_of(compare_lines(old_lines, new_lines));
    std::string out;
    out += "--- ";
    out += name;
    out += "\n+++ ";
    out += name;
    out += "\n";
    std::size_t k = 0;
    while (k < changes.size()) {
        // Changes closer than twice the context go in one hunk.
        std::size_t last = k;
        while (last + 1 < changes.size() && changes[last + 1].i0 - changes[last].i1 <= 2 * kContext) ++last;
        const std::size_t lead = std::min(kContext, changes[k].i0);
        const std::size_t old_start = changes[k].i0 - lead;
        const std::size_t new_start = changes[k].j0 - lead;
        const std::size_t tail = std::min(kContext, old_lines.size() - changes[last].i1);
        const std::size_t old_end = changes[last].i1 + tail;
        const std::size_t new_end = changes[last].j1 + tail;
        out += "@@ -" + range_of(old_start, old_end - old_start) + " +" + range_of(new_start, new_end - new_start) +
               " @@\n";
        std::size_t i = old_start;
        for (std::size_t c = k; c <= last; ++c) {
            for (; i < changes[c].i0; ++i) add_line(out, ' ', old_lines[i]);
            for (std::size_t r = changes[c].i0; r < changes[c].i1; ++r) add_line(out, '-', old_lines[r]);
            for (std::size_t a = changes[c].j0; a < changes[c].j1; ++a) add_line(out, '+', new_lines[a]);
            i = changes[c].i1;
        }
        for (; i < old_end; ++i) add_line(out, ' ', old_lines[i]);
        k = last + 1;
    }
    return out;
}

}  // namespace tarvelon::reformat
