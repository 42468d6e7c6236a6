#include "output/pdf/lines.h"

#include <cstddef>

namespace tarvelon::output::pdf {

namespace {

// The code page 437 line characters 0xB3 to 0xDA, each as the weights of its
// arms up, down, left and right.
constexpr char kArms[][5] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",  // B3-BA
    "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111",  // BB-C2
    "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022",  // C3-CA
    "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211",  // CB-D2
    "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // D3-DA
};

constexpr unsigned char kFirstLine = 0xB3;
constexpr unsigned char kLastLine = 0xDA;

Weight weight_of(char digit) { return static_cast<Weight>(digit - '0'); }

// How an arm ends at the centre, by the arms across it.
StrokeEnd centre_end(Weight arm, Weight across_a, Weight across_b) {
    bool double_across = across_a == kDoubleLine || across_b == kDoubleLine;
    if (arm == kSingleLine) return double_across ? StrokeEnd::NearLine : StrokeEnd::SingleJoin;
    return double_across ? StrokeEnd::DoubleJoin : StrokeEnd::SingleJoin;
}

// Two ends meet as one line where both stand at a side between two cells,
// or at the same centre in the same way.
bool ends_go_on(StrokeEnd a, StrokeEnd b) { return a == b && a != StrokeEnd::NearLine; }

}  // namespace

bool line_arms(unsigned char byte, CellArms& arms) {
    if (byte < kFirstLine || byte > kLastLine) return false;
    const char* w = kArms[byte - kFirstLine];
    arms.up = weight_of(w[0]);
    arms.down = weight_of(w[1]);
    arms.left = weight_of(w[2]);
    arms.right = weight_of(w[3]);
    return true;
}

bool block_fill(unsigned char byte, CellFill& fill) {
    fill = CellFill{};
    switch (byte) {
        case 0xB0: fill.darkness = 0.25; return true;
        case 0xB1: fill.darkness = 0.5; return true;
        case 0xB2: fill.darkness = 0.75; return true;
        case 0xDB: return true;
        case 0xDC: fill.top = 0.5; return true;
        case 0xDD: fill.right = 0.5; return true;
        case 0xDE: fill.left = 0.5; return true;
        case 0xDF: fill.bottom = 0.5; return true;
        default: return false;
    }
}

namespace {

bool goes_on(const Stroke& last, const Stroke& next) {
    return last.weight == next.weight && last.fixed == next.fixed && last.to == next.from &&
           ends_go_on(last.to_end, next.from_end);
}

// The index of the stroke that holds s.
int add_stroke(PageStrokes& page, const Stroke& s) {
    int* open = &page.last_horizontal;
    if (s.vertical) {
        auto slot = static_cast<std::size_t>(s.fixed) * 3 + s.weight;
        if (page.open_vertical.size() <= slot) page.open_vertical.resize(slot + 1, -1);
        open = &page.open_vertical[slot];
    }
    if (*open >= 0) {
        Stroke& last = page.strokes[static_cast<std::size_t>(*open)];
        if (last.vertical == s.vertical && goes_on(last, s)) {
            last.to = s.to;
            last.to_end = s.to_end;
            return *open;
        }
    }
    page.strokes.push_back(s);
    *open = static_cast<int>(page.strokes.size()) - 1;
    return *open;
}

}  // namespace

void add_cell_strokes(int column, int row, const CellArms& arms, PageStrokes& page) {
    const int x = 2 * column + 1;
    const int y = 2 * row + 1;
    // A line straight through the cell: its two arms would go on into one
    // another at the centre.
    if (arms.left == kNoLine && arms.right == kNoLine && arms.up != kNoLine && arms.up == arms.down) {
        add_stroke(page, {true, arms.up, x, y - 1, y + 1, StrokeEnd::Side, StrokeEnd::Side});
        return;
    }
    if (arms.up == kNoLine && arms.down == kNoLine && arms.left != kNoLine && arms.left == arms.right) {
        add_horizontal_cells(column, 1, row, arms.left, page);
        return;
    }
    auto add = [&](bool vertical, Weight weight, int fixed, int from, int to, StrokeEnd from_end,
                   StrokeEnd to_end) {
        if (weight == kNoLine) return -1;
        return add_stroke(page, {vertical, weight, fixed, from, to, from_end, to_end});
    };
    const int up = add(true, arms.up, x, y - 1, y, StrokeEnd::Side, centre_end(arms.up, arms.left, arms.right));
    const int down =
        add(true, arms.down, x, y, y + 1, centre_end(arms.down, arms.left, arms.right), StrokeEnd::Side);
    const int left =
        add(false, arms.left, y, x - 1, x, StrokeEnd::Side, centre_end(arms.left, arms.up, arms.down));
    const int right =
        add(false, arms.right, y, x, x + 1, centre_end(arms.right, arms.up, arms.down), StrokeEnd::Side);
    // A corner: one arm up or down, one to a side, of one weight. The arm
    // that ends at the centre does so with its `to` end.
    const bool one_vertical = (up >= 0) != (down >= 0);
    const bool one_horizontal = (left >= 0) != (right >= 0);
    if (!one_vertical || !one_horizontal) return;
    const Weight vertical_weight = up >= 0 ? arms.up : arms.down;
    const Weight horizontal_weight = left >= 0 ? arms.left : arms.right;
    if (vertical_weight != horizontal_weight) return;
    page.corners.push_back({up >= 0 ? up : down, up >= 0, left >= 0 ? left : right, left >= 0});
}

void add_horizontal_cells(int column, int count, int row, Weight weight, PageStrokes& page) {
    add_stroke(page, {false, weight, 2 * row + 1, 2 * column, 2 * (column + count), StrokeEnd::Side, StrokeEnd::Side});
}

void clear_strokes(PageStrokes& page) {
    page.strokes.clear();
    page.corners.clear();
    page.open_vertical.assign(page.open_vertical.size(), -1);
    page.last_horizontal = -1;
}

}  // namespace tarvelon::output::pdf
