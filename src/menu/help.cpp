/*
 * Fills the console with one of two fixed pages and waits for a key. Both go through show_page,
 * which clears the console and prints the lines from the top left corner with write_marked_line.
 * Nothing here brings the earlier screen back, so the caller has to draw it again.
 */
#include "menu/help.h"

#include "menu/editing.h"
#include "menu/screen.h"
#include "platform/platform.h"

namespace tarvelon::menu {

namespace {

// The 23 lines, each ended by a newline, leave the cursor on row 24; on a console of 25 rows, two
// more would scroll the heading away. The opening brackets here are followed directly by text, so
// write_marked_line leaves them uncoloured; a blank after one would turn it cyan.
constexpr const char* kHelpLines[] = {
    "                H E L P",
    "                =======",
    "The menu you saw is an alternative to the command-line interface. It is a",
    "dialog box which enables you to perform any commands, select any options, and",
    "define your personal layout style for the reformatting feature. You move about",
    "using the cursor keys, jumping from one field to the nearest in any given",
    "direction. You either type in information or press the <SPACE> bar to toggle",
    "boolean fields, or hit <ENTER> on top of buttons to go ahead with your ",
    "selection, obtain Help/Information, or go into the Format Style screen.",
    "Your selection is stored in the 'KAV.BAT' file, which is both a valid batch",
    "file and the TARVELON configuration file.",
    "",
    "In the 'Files' box, you enter a list of files which are either C source files",
    "or Linker (.LNK) files which are equivalent to a list of C files.",
    "",
    "Tarvelon can do all its operations without the need to open up #include",
    "files. However, if you have #define macros which are equivalent to operators,",
    "you should enter them in the \"#def operators\" field. This is to avoid an",
    "extra space in the formatting of e.g. \"if (not *s)\". Also, if you want",
    "these & other words suppressed from the Index, enter them in the \"ExcList\"",
    "field.",
    "",
    "Hit any key.",
};

constexpr const char* kNoticeLines[] = {
    "                TARVELON  -  Vintal Soft",
    "A C source printer, cross-referencer and reformatter.",
    "",
};

// The page stays until a key is pressed; that key, extended or not, only
// closes the page.
template <std::size_t N>
void show_page(const char* const (&lines)[N]) {
    platform::console_clear();
    platform::console_set_cursor(1, 1);
    for (const char* line : lines) write_marked_line(line);
    read_key();
}

}  // namespace

void show_help() { show_page(kHelpLines); }

void show_about() { show_page(kNoticeLines); }

}  // namespace tarvelon::menu
