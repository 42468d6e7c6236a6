/*
 * Keeps a 25 by 80 screen in memory and mirrors it to the terminal when there is one.
 * console_write passes each byte to put_one, which stores a cell and has draw_cell_on_terminal
 * send it. The term_ fields remember the terminal's position and colours, so only differences are
 * sent. console_begin_dialog and console_end_dialog enclose the use of the alternate screen, and
 * redraw_console can repaint it from the stored cells.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The console keeps its own cursor with the DOS rules and places the
// terminal's cursor explicitly; nothing is written beyond (25, 80), so the
// terminal never scrolls.
struct ConsoleState {
    ScreenCell cells[kRows][kColumns];
    // Rows and columns count from 1, the cells array from 0. The row may pass 25 after a newline
    // or a full last line; text is then dropped until the cursor is moved back.
    int row = 1;
    int column = 1;
    int text = 7;
    int back = 0;
    // What the terminal was last told.
    int term_text = -1;
    int term_back = -1;
    // -1 matches no real position or colour, so the next cell drawn sends its full sequences.
    int term_row = -1;
    int term_column = -1;
    bool line_drawing = false;    // the VT100 line-drawing set is selected
};

ConsoleState con;

bool to_terminal() {
    return detail::terminal.stdout_tty && !detail::terminal.memory_only;
}

// Swaps the lowest and highest bits, since DOS has blue in bit 0 and red in bit 2 and ANSI the
// reverse: 1 becomes 4, 6 becomes 3.
int ansi_colour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

std::string colour_sequence(int text, int back) {
    // Outside the dialog light grey on black is the terminal's own colours.
    if (!detail::terminal.dialog_screen && text == 7 && back == 0) return "\x1b[0m";
    char buf[32];
    // Colours 8 to 15 use the bright range from 90: 14 on background 1 gives ESC [0;93;44m.
    int fg = ansi_colour(text & 7) + (text >= 8 ? 90 : 30);
    std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", fg, 40 + ansi_colour(back & 7));
    return buf;
}

// The VT100 line-drawing letter of a code page 437 graphics byte, or 0.
char vt100_letter(unsigned char c) {
    // Double and mixed line bytes share the letter of their single-line form, because the VT100
    // set has only single lines.
    switch (c) {
        case 0xC4: case 0xCD: return 'q';
        case 0xB3: case 0xBA: return 'x';
        case 0xDA: case 0xC9: return 'l';
        case 0xBF: case 0xBB: return 'k';
        case 0xC0: case 0xC8: return 'm';
        case 0xD9: case 0xBC: return 'j';
        case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
        case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
        case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
        case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
        case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';
        case 0xB0: case 0xB1: case 0xB2: return 'a';
        case 0xDB: return '0';
        case 0xF8: return 'f';
        case 0xF1: return 'g';
        case 0xF3: return 'y';
        case 0xF2: return 'z';
        case 0xE3: return '{';
        case 0x9C: return '}';
        case 0xF9: case 0xFA: return '~';
        default: return 0;
    }
}

void draw_cell_on_terminal(int row, int column) {
    const ScreenCell& cell = con.cells[row - 1][column - 1];
    std::string out;
    if (con.term_row != row || con.term_column != column) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
        out += buf;
    }
    if (con.term_text != cell.text || con.term_back != cell.back) {
        out += colour_sequence(cell.text, cell.back);
        con.term_text = cell.text;
        con.term_back = cell.back;
    }
    unsigned char c = cell.ch;
    if (c >= 0x80 && !detail::terminal.utf8) {
        char letter = vt100_letter(c);
        if (letter != 0) {
            // The set stays selected from one cell to the next, so a run of line characters needs
            // just one switch.
            if (!con.line_drawing) out += "\x1b(0";
            con.line_drawing = true;
            out += letter;
        } else {
            if (con.line_drawing) out += "\x1b(B";
            con.line_drawing = false;
            out += '?';
        }
    } else {
        // Text needs the ASCII set back first, or a letter such as q would appear as a line piece.
        if (con.line_drawing) out += "\x1b(B";
        con.line_drawing = false;
        if (c >= 0x80) {
            detail::append_utf8(out, detail::cp437_to_unicode(c));
        } else if (c == 0x7F && detail::terminal.utf8) {
            detail::append_utf8(out, U'\u2302');
        } else {
            // A control character would move the terminal's cursor away
            // from the cell the shadow puts it in.
            out += static_cast<char>(c < 32 || c == 0x7F ? ' ' : c);
        }
    }
    con.term_row = row;
    // After column 80 this becomes 81, which no cell has, so the next cell is positioned
    // explicitly and does not rely on the terminal's own wrapping.
    con.term_column = column + 1;
    write_screen(out);
}

void place_terminal_cursor() {
    if (!to_terminal() || con.row > kRows) return;
    char buf[24];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", con.row, con.column);
    write_screen(buf);
    con.term_row = con.row;
    con.term_column = con.column;
}

void put_one(unsigned char c) {
    // A newline only moves the position; the cells it skips keep their old content.
    if (c == '\n') {
        con.row += 1;
        con.column = 1;
        return;
    }
    if (con.row > kRows) return;
    ScreenCell& cell = con.cells[con.row - 1][con.column - 1];
    cell.ch = c;
    cell.text = static_cast<unsigned char>(con.text);
    cell.back = static_cast<unsigned char>(con.back);
    if (to_terminal()) draw_cell_on_terminal(con.row, con.column);
    con.column += 1;
    if (con.column > kColumns) {
        con.column = 1;
        con.row += 1;
    }
}

}  // namespace

namespace detail {

void redraw_console() {
    if (!to_terminal() || !terminal.dialog_screen) return;
    // Forgetting the terminal's state makes the first cell send its position and colours again.
    con.term_text = con.term_back = con.term_row = con.term_column = -1;
    // After a stop the terminal was given back to the user: take the dialog's
    // screen and character set again before drawing it.
    con.line_drawing = false;
    write_screen("\x1b[?1049h\x1b[0m\x1b(B\x1b[2J");
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) draw_cell_on_terminal(r, c);
    }
    place_terminal_cursor();
}

}  // namespace detail

void console_clear() {
    for (auto& row : con.cells) {
        for (ScreenCell& cell : row) {
            cell.ch = ' ';
            cell.text = static_cast<unsigned char>(con.text);
            cell.back = static_cast<unsigned char>(con.back);
        }
    }
    con.row = 1;
    con.column = 1;
    if (to_terminal()) {
        // The colour goes before the erase, so terminals that erase with the current background
        // fill the screen with it.
        std::string out = colour_sequence(con.text, con.back) + "\x1b[2J\x1b[1;1H";
        con.term_text = con.text;
        con.term_back = con.back;
        con.term_row = 1;
        con.term_column = 1;
        write_screen(out);
    }
}

void console_set_cursor(int row, int column) {
    // The row is limited only from below. Past 25 it is accepted, the terminal's cursor stays put
    // and text is dropped.
    con.row = row < 1 ? 1 : row;
    con.column = column < 1 ? 1 : column > kColumns ? kColumns : column;
    place_terminal_cursor();
}

void console_write(std::string_view text) {
    for (char c : text) put_one(static_cast<unsigned char>(c));
    place_terminal_cursor();
}

void console_set_text_colour(int colour) { con.text = colour & 15; }

void console_set_background(int colour) { con.back = colour & 7; }

void console_bell() {
    if (to_terminal()) write_screen("\a");
}

bool console_begin_dialog() {
    if (!to_terminal()) return true;
    winsize ws{};
    // Refuses only a size known to be too small, such as 80 by 24. A failed query or a reported
    // width of 0 counts as large enough.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0 &&
        (ws.ws_col < kColumns || ws.ws_row < kRows)) {
        return false;
    }
    write_screen("\x1b[?1049h\x1b[H");
    detail::terminal.dialog_screen = true;
    // The new screen has its own state, and colour 7 on 0 has a different sequence inside the
    // dialog, so nothing remembered may be reused.
    con.term_text = con.term_back = con.term_row = con.term_column = -1;
    return true;
}

void console_end_dialog() {
    if (!to_terminal()) return;
    // The ASCII set must be restored before leaving, or later text would come out as line pieces.
    if (con.line_drawing) write_screen("\x1b(B");
    con.line_drawing = false;
    write_screen(detail::terminal_restore_sequence());
    if (detail::terminal.dialog_screen) write_screen("\x1b[?1049l");
    detail::terminal.dialog_screen = false;
    flush_all();
}

// Does no range check: the row must be 1 to 25 and the column 1 to 80. A row from console_cursor
// can be larger.
const ScreenCell& console_cell(int row, int column) { return con.cells[row - 1][column - 1]; }

void console_cursor(int& row, int& column) {
    row = con.row;
    column = con.column;
}

void console_use_memory_only(bool on) { detail::terminal.memory_only = on; }

}  // namespace tarvelon::platform
