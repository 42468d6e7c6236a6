#include "output/pdf.h"

#include <string>
#include <string_view>

#include "options/settings.h"
#include "output/channel.h"
#include "output/pdf_stream.h"

namespace tarvelon::output {

namespace {

using options::settings;

// The records are sent a good many at a time.
constexpr std::size_t kSendSize = 1 << 16;

// The printouts' lines, each with the style of every byte, for the renderer
// (output/pdf_stream.h); it is started with the first line, so that a run
// that prints nothing makes no document.
struct PdfSink : Sink {
    std::string line_bytes;
    std::string line_styles;
    bool comment_on = false;
    bool line_sent = false;    // the line went out before its end came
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
        line_bytes.append(bytes);
        line_styles.append(bytes.size(), static_cast<char>(style));
    }

    void line_end() override {
        if (!line_sent) add_line();
        line_sent = false;
        clear_line();
    }

    void page_end() override { add_record(pdf::kPageRecord, {}); }

    // Without italics (the dialog's choice) comments stand upright.
    void comment_font(bool on) override { comment_on = on && settings.use_italics != 0; }

    void file_begun(std::string_view name) override { begin_heading(name); }

    void listing_begun(std::string_view title) override { begin_heading(title); }

    void finish() override {
        if (!line_bytes.empty() && !line_sent) add_line();
        clear_line();
        if (started) send();
        records.clear();
    }

    // What a file's printout puts after its last line end (the number of the
    // line that would follow) stays on its page: it goes out before the next
    // heading, and the line end that closes it comes after.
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

    void add_line() {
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
