// src/output/sink.h: where the printouts' output goes when it is a document
// rather than a stream of bytes (a view in a browser, pages of a PDF).
//
// The text output is the channel itself: it compresses blanks, counts lines
// and pages and writes bytes to the screen, kav.txt or the printer. Another
// output is a sink that the run installs with use_sink (output/channel.h):
// from then on every character the printouts put reaches the sink instead,
// as pieces of a line told apart by kind, with the line ends, the page ends
// and the comment font, and with what the printouts tell of the structure
// they draw (a file begun, a box opened or closed, a line's number). The
// channel still counts columns, lines and pages for the printouts, and the
// printer's codes are left out.
#pragma once

#include <string_view>

namespace tarvelon::output {

// Source text is the bytes of the files as they stand; the program's own
// characters are the box edges, the side bars, the title's rule and the
// tree's lines, as code page 437 values.
enum class TextKind { Source, Program };

// The two kinds of box the box printout draws: the double box of a function
// body and the single box of any other block.
enum class BoxKind { Block, Function };

// What the lines that follow are: one of the three printouts of a file, the
// call tree or the index.
enum class PartKind { BoxListing, SideBarListing, NormalListing, Tree, Index };

// A name the tree or the index is about to write, or a line number of the
// index that marks a function's definition.
enum class NameRole { TreeFunction, IndexFunction, IndexOther, IndexDefinition };

// One small interface where outputs vary. Every call but text and line_end
// has a default that ignores it.
struct Sink {
    virtual ~Sink() = default;
    // Characters of one line, blanks included; never a line end.
    virtual void text(std::string_view bytes, TextKind kind) = 0;
    virtual void line_end() = 0;
    // The page length was reached and a form feed asked for.
    virtual void page_end() {}
    virtual void comment_font(bool /*on*/) {}
    // The title of an input file is about to be written (its name as given).
    virtual void file_begun(std::string_view /*name*/) {}
    // The box printout opens a box on the line being printed, or closes the
    // innermost one.
    virtual void box_opened(BoxKind /*kind*/) {}
    virtual void box_closed() {}
    // The source line number of the line that follows (the printouts that
    // number lines say it; 0 for an extra line). Its field of five program
    // characters follows at once.
    virtual void line_numbered(int /*line*/) {}
    // A printout of the current file, the tree or the index begins.
    virtual void part_begun(PartKind /*kind*/) {}
    // The function box just opened is the body of this function, whose
    // definition the index marks on this line of this module (file slot).
    virtual void box_function(std::string_view /*name*/, int /*module*/, int /*line*/) {}
    // The scanner has seen the body of this function begin in the line being
    // printed: the definition on that line of that module.
    virtual void function_defined(std::string_view /*name*/, int /*module*/, int /*line*/) {}
    // The next line end only breaks a line that reached the line width.
    virtual void line_continued() {}
    // The next piece of text is this name in the tree or the index (for a
    // definition, the line number in braces, of this module and line).
    virtual void name_follows(NameRole /*role*/, std::string_view /*name*/, int /*module*/, int /*line*/) {}
    // After the last file: the body of `caller` refers to the function `callee`.
    virtual void function_call(std::string_view /*caller*/, std::string_view /*callee*/) {}
    // The end of the run's output: the document is complete.
    virtual void finish() {}
    // After finish: false when the document could not be written.
    virtual bool written() const { return true; }
};

}  // namespace tarvelon::output
