// src/output/pdf/lines.h: the program's line characters (code page 437 box
// drawing) as strokes in their character cells, for the PDF pages.
//
// A line character is drawn from the centre of its cell to the sides it
// reaches, single or double. The pieces of one page are joined where they
// continue one another, so a box's edge is one stroke from corner to corner
// rather than a stroke a cell.
#pragma once

#include <vector>

namespace tarvelon::output::pdf {

enum Weight : unsigned char { kNoLine = 0, kSingleLine = 1, kDoubleLine = 2 };

// What a line character draws from its cell's centre towards each side.
struct CellArms {
    Weight up = kNoLine;
    Weight down = kNoLine;
    Weight left = kNoLine;
    Weight right = kNoLine;
};

// The arms of a code page 437 line character (0xB3 to 0xDA); false for any
// other byte.
bool line_arms(unsigned char byte, CellArms& arms);

// The part of its cell a block or shade character (0xB0 to 0xB2, 0xDB to
// 0xDF) fills, in fractions of the cell from its top left corner, and how
// dark (1 black, 0.25 the lightest shade); false for any other byte.
struct CellFill {
    double left = 0;
    double top = 0;
    double right = 1;
    double bottom = 1;
    double darkness = 1;
};
bool block_fill(unsigned char byte, CellFill& fill);

// How a stroke ends, which says how far it reaches past its end point: at a
// side of the cell (not at all, the next cell goes on from there); at the
// centre where a double line crosses it (so that the corners of two double
// lines meet); at the centre where only single lines cross it; or, for a
// single line, at the nearer of the two lines of a double line across it.
enum class StrokeEnd : unsigned char { Side, DoubleJoin, SingleJoin, NearLine };

// A straight piece of line on the page's grid of half cells: a vertical one
// stands at x = fixed and runs from y = from to y = to (from < to), a
// horizontal one at y = fixed from x = from to x = to. Cell (column c, row
// r) spans x 2c to 2c + 2 and y 2r to 2r + 2; its centre is (2c + 1, 2r + 1).
struct Stroke {
    bool vertical = false;
    Weight weight = kSingleLine;
    int fixed = 0;
    int from = 0;
    int to = 0;
    StrokeEnd from_end = StrokeEnd::Side;
    StrokeEnd to_end = StrokeEnd::Side;
};

// Two strokes of one weight that turn a corner in a cell (a character with
// just those two arms, at right angles), by their indices: the end of each
// at the cell's centre is its `to` end (true) or its `from` end. They can be
// drawn as one line round the corner, whose join makes the corner the two
// strokes' reaches past the centre would make.
struct Corner {
    int first = 0;
    bool first_to = false;
    int second = 0;
    bool second_to = false;
};

// The strokes of a page, each joined to the ones it goes on into (the same
// line, end to start) as the cells come, row by row and from left to right,
// and the corners where two of them meet.
struct PageStrokes {
    std::vector<Stroke> strokes;
    std::vector<Corner> corners;
    // The vertical stroke that ends lowest at each half-cell column, by
    // weight, or -1; the horizontal stroke added last, or -1.
    std::vector<int> open_vertical;
    int last_horizontal = -1;
};

// Adds the strokes of one line character in its cell.
void add_cell_strokes(int column, int row, const CellArms& arms, PageStrokes& page);
// Adds the strokes of `count` cells side by side from `column` on that hold
// a line straight across them (an edge of a box), as add_cell_strokes would
// add them a cell at a time.
void add_horizontal_cells(int column, int count, int row, Weight weight, PageStrokes& page);

// Back to no strokes, for the next page.
void clear_strokes(PageStrokes& page);

}  // namespace tarvelon::output::pdf
