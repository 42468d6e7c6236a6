#include "output/pdf.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "output/channel.h"
#include "output/pdf_stream.h"

namespace tarvelon::output {

namespace {

using options::settings;

// The records are sent a good many at a time.
constexpr std::size_t kSendSize = 1 << 16;

// Program bytes as the pages take them (see PdfSink::program_bytes).
std::string program_byte_table() {
    static constexpr unsigned char kIbm[options::kBoxCharCount] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC9,
                                                                  0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xC3};
    std::string table(256, '\0');
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const auto& profile = settings.profile.box_chars;
    bool ibm = std::equal(profile.begin(), profile.end(), kIbm);
    std::vector<bool> taken(256, false);
    for (int role = 0; role < options::kBoxCharCount && !ibm; ++role) {
        unsigned char b = profile[static_cast<std::size_t>(role)];
        // The ASCII set's characters stay what they are.
        if (b < 0x80 || taken[b]) continue;
        taken[b] = true;
        table[b] = static_cast<char>(kIbm[role]);
    }
    return table;
}

// The printouts' lines, each with the style of every byte, for the renderer
// (output/pdf_stream.h); it is started with the first line, so that a run
// that prints nothing makes no document.
struct PdfSink : Sink {
    // The box characters of a dot-matrix profile are the codes of that
    // printer's own line glyphs; the pages draw their lines as code page 437
    // ones: each byte of a role is taken for the IBM set's byte of the role.
    std::string program_bytes = program_byte_table();
    std::string line_bytes;
    std::string line_styles;
    bool comment_on = false;
    bool line_sent = false;    // the line went out before its end came
    int empty_lines = 0;       // lines that hold nothing, not yet sent
    bool started = false;      // a line has gone to the renderer
    std::string records;       // not yet sent

    void text(std::string_view bytes, TextKind kind) override {
        if (line_sent) {
            // The rest of a line sent before: a row of its own.
            line_sent = false;
            clear_line();
        }
        unsigned char style = kind == TextKind::Program ? pdf::kProgramStyle : pdf::kSourceStyle;
        if (comment_on) style |= pdf::kCommentStyle;
        std::size_t start = line_bytes.size();
        line_bytes.append(bytes);
        if (kind == TextKind::Program) {
            for (std::size_t i = start; i < line_bytes.size(); ++i) {
                line_bytes[i] = program_bytes[static_cast<unsigned char>(line_bytes[i])];
            }
        }
        line_styles.append(bytes.size(), static_cast<char>(style));
    }

    void line_end() override {
        if (line_sent) {
            line_sent = false;
        } else if (line_bytes.empty()) {
            // Empty lines wait: the one that begins a file's output belongs
            // on that file's first page.
            ++empty_lines;
        } else {
            add_line();
        }
        clear_line();
    }

    void page_end() override {
        send_empty_lines(empty_lines);
        add_record(pdf::kPageRecord, {});
    }

    // Without italics (the dialog's choice) comments stand upright.
    void comment_font(bool on) override { comment_on = on && settings.use_italics != 0; }

    // A file's output begins with a line end: the empty line it makes is the
    // first of the file's pages; those before it end the last file's pages
    // and show nothing.
    void file_begun(std::string_view name) override {
        bool leading = empty_lines > 0;
        empty_lines = 0;
        begin_heading(name);
        if (leading) empty_lines = 1;
    }

    void part_begun(PartKind kind) override {
        if (kind != PartKind::Tree && kind != PartKind::Index) return;
        empty_lines = 0;
        begin_heading(kind == PartKind::Tree ? "Call tree" : "Index");
    }

    // Empty lines at the very end show nothing: no page is begun for them.
    void finish() override {
        if (!line_bytes.empty() && !line_sent) add_line();
        clear_line();
        if (started) send();
        records.clear();
    }

    // What the last file's printout puts after its last line end (the number
    // of the line that would follow) stays on its page: it goes out before
    // the heading of the tree or the index, and the line end that closes it
    // comes after.
    void begin_heading(std::string_view name) {
        if (!line_bytes.empty() && !line_sent) {
            add_line();
            line_sent = true;
        }
        add_record(pdf::kHeadingRecord, name);
    }

    void clear_line() {
        line_bytes.clear();
        line_styles.clear();
    }

    void send_empty_lines(int n) {
        empty_lines = 0;
        std::string keep_bytes, keep_styles;
        keep_bytes.swap(line_bytes);
        keep_styles.swap(line_styles);
        for (int i = 0; i < n; ++i) add_line();
        keep_bytes.swap(line_bytes);
        keep_styles.swap(line_styles);
    }

    void add_line() {
        if (empty_lines > 0) send_empty_lines(empty_lines);
        if (!started) {
            started = true;
            pdf::Layout layout;
            layout.columns = settings.line_width + 1 + (settings.numbers_width_applied ? 5 : 0);
            layout.page_length = settings.form_feeds != 0 && settings.page_length > 0 ? settings.page_length : 0;
            layout.paper = settings.paper == options::PaperSize::A4       ? "a4"
                           : settings.paper == options::PaperSize::Letter ? "letter"
                                                                          : "system";
            records.insert(0, pdf::layout_line(layout));
        }
        records += pdf::kLineRecord;
        pdf::append_length(records, line_bytes.size());
        records += line_bytes;
        records += line_styles;
        if (records.size() >= kSendSize) send();
    }

    void add_record(char kind, std::string_view data) {
        records += kind;
        if (kind != pdf::kPageRecord) {
            pdf::append_length(records, data.size());
            records += data;
        }
    }

    void send() {
        write_to_renderer(records);
        records.clear();
    }
};

}  // namespace

std::unique_ptr<Sink> make_pdf_sink() { return std::make_unique<PdfSink>(); }

}  // namespace tarvelon::output
