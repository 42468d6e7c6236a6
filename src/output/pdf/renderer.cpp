/*
 * Turns a stream of printout records on standard input into a PDF document on standard output. The
 * layout line must come first, since the pages are made from it. After that, input arrives in
 * pieces of any size and collects in one buffer; whole records at its front go to the pages, and
 * an unfinished tail waits for more bytes.
 */
#include "output/pdf/renderer.h"

#include <sstream>
#include <string>
#include <string_view>

#include "output/pdf/pages.h"
#include "output/pdf_stream.h"
#include "platform/platform.h"

namespace tarvelon::output::pdf {

namespace {

bool write_out(std::string_view bytes) { return platform::write_standard_output(bytes); }

// The layout line at the start of the stream.
bool read_layout(std::string_view line, Layout& layout) {
    std::istringstream in{std::string(line)};
    std::string name;
    int version = 0;
    in >> name >> version >> layout.columns >> layout.page_length >> layout.paper;
    // Reaching the end of the line while reading the paper's name does not fail the stream; a
    // missing or non-numeric field does.
    return in && name == kStreamName && version == kStreamVersion;
}

// Takes the whole records at the front of `held` to the pages; false when
// the stream holds something that is no record.
bool take_records(std::string& held, Pages& pages) {
    std::size_t at = 0;
    bool sound = true;
    while (at < held.size()) {
        char kind = held[at];
        if (kind == kPageRecord) {
            end_page(pages);
            at += 1;
            continue;
        }
        if (kind != kLineRecord && kind != kHeadingRecord) {
            sound = false;
            break;
        }
        if (held.size() - at < 5) break;
        std::size_t n = read_length(std::string_view(held).substr(at + 1, 4));
        std::size_t size = kind == kLineRecord ? 2 * n : n;
        // A line carries text and styles, so n = 3 gives size 6 and a record of 11 bytes; with 8
        // held, 3 < 6 and the record waits. The check above keeps this subtraction from wrapping
        // below zero.
        if (held.size() - at - 5 < size) break;
        std::string_view data = std::string_view(held).substr(at + 5, size);
        if (kind == kLineRecord) {
            put_line(pages, data.substr(0, n), data.substr(n));
        } else {
            begin_heading(pages, data);
        }
        at += 5 + size;
    }
    // Erased only now because the views handed to the pages point into `held`.
    held.erase(0, at);
    return sound;
}

int render() {
    std::string held;
    std::string piece;
    std::size_t line_end;
    while ((line_end = held.find('\n')) == std::string::npos && platform::read_standard_input(piece)) held += piece;
    Layout layout;
    if (line_end == std::string::npos || !read_layout(std::string_view(held).substr(0, line_end), layout)) {
        platform::write_error("tarvelon-pdf draws the PDF printouts of tarvelon (tarvelon --pdf); it reads them from tarvelon.\n");
        return platform::kExitOutputFailed;
    }
    held.erase(0, line_end + 1);
    PagesHandle pages = make_pages(layout, write_out);
    // The piece that brought the layout line may already hold records, so these are taken before
    // more is read.
    bool sound = take_records(held, *pages);
    while (sound && platform::read_standard_input(piece)) {
        held += piece;
        sound = take_records(held, *pages);
    }
    if (!sound || !held.empty()) {
        platform::write_error("\ntarvelon-pdf: the printout ended in the middle of a line.\n");
    }
    bool written = finish_pages(*pages);
    // Flushed even when finishing failed, so both results are known before the test.
    bool flushed = platform::finish_standard_output();
    if (!written || !flushed) {
        platform::write_error("\nI couldn't write the PDF document.\n");
        return platform::kExitOutputFailed;
    }
    return platform::kExitNormal;
}

}  // namespace

int run_renderer() {
    int code = platform::kExitNormal;
    try {
        code = render();
    } catch (const platform::ExitRequest& request) {
        code = request.code;
    }
    // Reached after a normal return and after an ExitRequest alike.
    platform::flush_all();
    return code;
}

}  // namespace tarvelon::output::pdf
