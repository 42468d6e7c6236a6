#include "output/pdf/pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "output/pdf/lines.h"
#include "platform/platform.h"

namespace tarvelon::output::pdf {

namespace {

// Sheets in points, portrait.
struct Sheet {
    double width;
    double height;
};
constexpr Sheet kA4{595.276, 841.890};
constexpr Sheet kLetter{612.0, 792.0};

// Half an inch all round, as a printer leaves it anyway.
constexpr double kMargin = 36.0;
// Text larger than this would look like a child's book; a wider printout or
// more lines a page take a smaller size.
constexpr double kLargestSize = 10.0;
// A row is this many times the size high, so that lines of text do not touch
// and the edges of a box run on from row to row.
constexpr double kRowSpacing = 1.2;
// The header line and an empty row under it.
constexpr int kHeaderRows = 2;

// The faces every page uses; fallbacks for characters these lack follow
// them in the face list.
enum FaceId : int { kUpright = 0, kOblique = 1 };

constexpr char32_t kReplacement = 0xFFFD;

// A cell of a line as the page shows it: a character in a face, or one of
// the program's line characters.
struct Cell {
    int position;   // the cell's column on the line, counted on past the page's width
    char32_t ch;    // the character; for a line character its code page 437 byte
    bool line;      // a line or block character, drawn rather than set
    bool oblique;   // in the comment font
};

struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;
    std::string text;
    std::vector<cairo_text_cluster_t> clusters;
    void clear() {
        glyphs.clear();
        text.clear();
        clusters.clear();
    }
};

struct Face {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* font = nullptr;
    bool monospace = true;
    // Glyph of each character looked up so far: -1 none, -2 not yet looked up.
    std::vector<std::int32_t> common;   // characters below kCommonLimit
    std::unordered_map<char32_t, std::int32_t> others;
};

constexpr char32_t kCommonLimit = 0x3000;

// Where a character is shown from: its face and glyph.
struct GlyphChoice {
    int face;
    unsigned long glyph;
};

bool is_combining(char32_t ch) {
    return (ch >= 0x300 && ch <= 0x36F) || (ch >= 0x1AB0 && ch <= 0x1AFF) || (ch >= 0x1DC0 && ch <= 0x1DFF) ||
           (ch >= 0x20D0 && ch <= 0x20FF) || (ch >= 0xFE20 && ch <= 0xFE2F);
}

}  // namespace

struct Pages {
    Layout layout;
    WriteBytes write = nullptr;
    bool write_failed = false;

    // The line being put on the page.
    std::string_view line_bytes;
    std::string_view line_styles;
    std::u32string decoded;
    std::vector<Cell> cells;
    // The text cells of the row being put on the page.
    struct RowCell {
        int column;
        char32_t ch;
        GlyphChoice glyph;
    };
    std::vector<RowCell> row_text;

    // The document.
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<Face> faces;
    std::unordered_map<char32_t, std::optional<GlyphChoice>> fallbacks;
    std::unordered_map<std::string, int> fallback_faces;   // font file and index: its face
    std::string date;

    // The layout, fixed with the first page.
    Sheet sheet = kA4;
    double size = kLargestSize;
    double cell_width = 0;
    double row_height = 0;
    double baseline = 0;       // from a row's top
    double left = 0;
    double top = 0;            // the first printout row's top
    int columns = 80;          // the printout's width
    int row_cells = 80;        // what a row holds, to the right margin
    int rows_per_page = 60;
    double line_width = 0;
    double double_gap = 0;     // from a double line's middle to each of its lines

    // The page.
    bool page_open = false;
    int rows_used = 0;
    int page_number = 0;       // of the current file or listing
    std::string heading;       // the file or listing the pages show
    std::vector<GlyphRun> runs;   // a run a face
    PageStrokes strokes;
    struct Fill {
        double x, y, w, h, darkness;
    };
    std::vector<Fill> fills;

    ~Pages() { close_document(); }

    void line(std::string_view bytes, std::string_view styles) {
        line_bytes = bytes;
        line_styles = styles;
        lay_out_line();
    }

    void page_end() {
        if (page_open && rows_used > 0) end_page();
    }

    bool finish() {
        end_page();
        if (surface != nullptr) cairo_surface_finish(surface);
        close_document();
        return !write_failed;
    }

    // Each file and each listing begins on a page of its own, whose header
    // names it; its pages are counted from 1.
    void begin_heading(std::string_view name) {
        if (page_open && (rows_used > 0 || heading != name)) end_page();
        heading = std::string(name);
        page_number = 0;
    }

    // The cells of the received line in the text printout's columns: a
    // program character in the column the channel counted for it, source
    // text one character a cell from where its piece began.
    void make_cells() {
        cells.clear();
        std::size_t i = 0;
        const std::size_t n = line_bytes.size();
        while (i < n) {
            auto style = static_cast<unsigned char>(line_styles[i]);
            const bool oblique = (style & kCommentStyle) != 0;
            if ((style & kProgramStyle) != 0) {
                auto byte = static_cast<unsigned char>(line_bytes[i]);
                const int position = static_cast<int>(i);
                CellArms arms;
                CellFill fill;
                if (line_arms(byte, arms) || block_fill(byte, fill)) {
                    cells.push_back({position, byte, true, false});
                } else if (byte > ' ' && byte != 0x7F) {
                    cells.push_back({position, platform::cp437_character(byte), false, oblique});
                }
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && line_styles[j] == style) ++j;
            decoded.clear();
            platform::decode_source_text(line_bytes.substr(i, j - i), decoded);
            int position = static_cast<int>(i);
            for (char32_t ch : decoded) {
                if (is_combining(ch) && position > static_cast<int>(i)) {
                    cells.push_back({position - 1, ch, false, oblique});
                    continue;
                }
                // Blanks and control characters take their cell and show nothing.
                if (ch > ' ' && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0)) cells.push_back({position, ch, false, oblique});
                ++position;
            }
            i = j;
        }
    }

    // The line on the page, in as many rows as its width needs (a line longer
    // than the printout's width goes on at the start of the next row).
    void lay_out_line() {
        make_cells();
        int last = 0;
        for (const Cell& c : cells) last = std::max(last, c.position);
        const int rows = last / row_cells + 1;
        std::size_t next = 0;
        for (int k = 0; k < rows; ++k) {
            if (!page_open || rows_used >= rows_per_page) {
                if (page_open) end_page();
                begin_page();
            }
            const double row_top = top + rows_used * row_height;
            row_text.clear();
            for (; next < cells.size() && cells[next].position / row_cells <= k; ++next) {
                const Cell& c = cells[next];
                if (c.position / row_cells < k) continue;
                const int column = c.position % row_cells;
                if (c.line) {
                    put_line_char(static_cast<unsigned char>(c.ch), column, rows_used, row_top);
                } else {
                    row_text.push_back({column, c.ch, choose_glyph(c.ch, c.oblique ? kOblique : kUpright)});
                }
            }
            put_row_text(row_top + baseline);
            ++rows_used;
        }
    }

    void put_line_char(unsigned char byte, int column, int row, double row_top) {
        const double x = left + column * cell_width;
        CellArms arms;
        CellFill fill;
        if (line_arms(byte, arms)) {
            add_cell_strokes(column, row, arms, strokes);
        } else if (block_fill(byte, fill)) {
            fills.push_back({x + fill.left * cell_width, row_top + fill.top * row_height,
                             (fill.right - fill.left) * cell_width, (fill.bottom - fill.top) * row_height,
                             fill.darkness});
        }
    }

    // The text of a row goes into the runs of its faces a character at a
    // time. A reader of a page's text takes two or more blanks between words
    // for a gap between columns of text and reads the columns apart (a
    // comment after the code would come at the end of the page), so such
    // blanks are space glyphs of the row, given as blanks of the text.
    void put_row_text(double y) {
        const std::size_t n = row_text.size();
        for (std::size_t i = 0; i < n; ++i) {
            const RowCell& c = row_text[i];
            Face& f = faces[static_cast<std::size_t>(c.glyph.face)];
            GlyphRun& run = runs[static_cast<std::size_t>(c.glyph.face)];
            const double x = left + c.column * cell_width;
            const std::size_t before = run.text.size();
            platform::append_character(run.text, c.ch);
            run.glyphs.push_back({c.glyph.glyph, x + glyph_offset(f, c.glyph.glyph), y});
            run.clusters.push_back({static_cast<int>(run.text.size() - before), 1});
            const int gap = i + 1 < n ? row_text[i + 1].column - c.column - 1 : 0;
            if (gap < 2) continue;
            std::int32_t space = look_up_glyph(f, ' ');
            if (space < 0) continue;
            for (int k = 1; k <= gap; ++k) {
                run.glyphs.push_back({static_cast<unsigned long>(space), x + k * cell_width, y});
            }
            run.text.append(static_cast<std::size_t>(gap), ' ');
            run.clusters.push_back({gap, gap});
        }
    }

    // A glyph of a font of another width stands in the middle of its cell.
    double glyph_offset(const Face& f, unsigned long glyph) const {
        if (f.monospace) return 0;
        cairo_glyph_t g{glyph, 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(f.font, &g, 1, &extents);
        return (cell_width - extents.x_advance) / 2;
    }

    // ---- Glyphs --------------------------------------------------------------

    std::int32_t look_up_glyph(Face& face, char32_t ch) {
        std::int32_t* slot = nullptr;
        if (ch < kCommonLimit) {
            slot = &face.common[ch];
        } else {
            auto found = face.others.find(ch);
            if (found != face.others.end()) return found->second;
        }
        if (slot != nullptr && *slot != -2) return *slot;
        std::string text;
        platform::append_character(text, ch);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        std::int32_t glyph = -1;
        if (cairo_scaled_font_text_to_glyphs(face.font, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
                                             &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count == 1 && glyphs[0].index != 0) {
            glyph = static_cast<std::int32_t>(glyphs[0].index);
        }
        cairo_glyph_free(glyphs);
        if (slot != nullptr) {
            *slot = glyph;
        } else {
            face.others.emplace(ch, glyph);
        }
        return glyph;
    }

    // A font of the system that has a character the monospace font lacks.
    std::optional<GlyphChoice> find_fallback(char32_t ch) {
        auto known = fallbacks.find(ch);
        if (known != fallbacks.end()) return known->second;
        std::optional<GlyphChoice> choice;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, ch);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        for (int i = 0; set != nullptr && i < set->nfont && !choice; ++i) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, ch)) {
                continue;
            }
            FcPattern* font = FcFontRenderPrepare(nullptr, pattern, set->fonts[i]);
            if (font == nullptr) continue;
            int face = face_for(font);
            FcPatternDestroy(font);
            if (face < 0) continue;
            std::int32_t glyph = look_up_glyph(faces[static_cast<std::size_t>(face)], ch);
            if (glyph >= 0) choice = GlyphChoice{face, static_cast<unsigned long>(glyph)};
        }
        if (set != nullptr) FcFontSetDestroy(set);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        fallbacks.emplace(ch, choice);
        return choice;
    }

    // The face of a font file, made once.
    int face_for(FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return -1;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        std::string key = reinterpret_cast<const char*>(file) + std::string(":") + std::to_string(index);
        auto found = fallback_faces.find(key);
        if (found != fallback_faces.end()) return found->second;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        int id = add_face(cairo_ft_font_face_create_for_pattern(font), false, spacing == FC_MONO);
        fallback_faces.emplace(key, id);
        return id;
    }

    GlyphChoice choose_glyph(char32_t ch, int face) {
        std::int32_t glyph = look_up_glyph(faces[static_cast<std::size_t>(face)], ch);
        if (glyph >= 0) return {face, static_cast<unsigned long>(glyph)};
        if (face != kUpright) {
            glyph = look_up_glyph(faces[kUpright], ch);
            if (glyph >= 0) return {kUpright, static_cast<unsigned long>(glyph)};
        }
        if (std::optional<GlyphChoice> other = find_fallback(ch)) return *other;
        // No font has it: the sign that a character could not be shown.
        glyph = look_up_glyph(faces[kUpright], kReplacement);
        if (glyph < 0) glyph = look_up_glyph(faces[kUpright], '?');
        return {kUpright, static_cast<unsigned long>(std::max<std::int32_t>(glyph, 0))};
    }

    // ---- Pages -----------------------------------------------------------

    void begin_page() {
        if (surface == nullptr) open_document();
        page_open = true;
        rows_used = 0;
        page_number += 1;
        put_header();
    }

    // The file's name at the left, the date in the middle, the page number at
    // the right, over the printout's width.
    // A name too long for the room left of the date shows its end, where a
    // path has the file's own name. The header is one line of text, blanks
    // and all, over the printout's width (or as wide as the date and the
    // number need).
    void put_header() {
        const double y = top - kHeaderRows * row_height + baseline;
        const std::u32string date_text(date.begin(), date.end());
        const std::string number = "Page " + std::to_string(page_number);
        const std::u32string number_text(number.begin(), number.end());
        const int width = std::max(columns, static_cast<int>(date_text.size() + number_text.size()) + 4);
        const int date_start = (width - static_cast<int>(date_text.size())) / 2;
        const int room = date_start - 2;
        decoded.clear();
        platform::decode_source_text(heading, decoded);
        std::u32string name = decoded;
        if (static_cast<int>(name.size()) > room) {
            name = room > 3 ? U"..." + name.substr(name.size() - static_cast<std::size_t>(room - 3)) : U"";
        }
        std::u32string line(static_cast<std::size_t>(width), U' ');
        line.replace(0, name.size(), name);
        line.replace(static_cast<std::size_t>(date_start), date_text.size(), date_text);
        line.replace(line.size() - number_text.size(), number_text.size(), number_text);
        std::size_t first = name.empty() ? static_cast<std::size_t>(date_start) : 0;
        row_text.clear();
        for (std::size_t i = first; i < line.size(); ++i) {
            if (line[i] != U' ') row_text.push_back({static_cast<int>(i), line[i], choose_glyph(line[i], kUpright)});
        }
        put_row_text(y);
    }

    double grid_x(int half_cells) const { return left + half_cells * cell_width / 2; }
    double grid_y(int half_cells) const { return top + half_cells * row_height / 2; }

    // How far a stroke reaches past its end point, by the way it ends, its
    // weight and which of the two paints of a double line it is (the wide
    // black one, or the white one that opens the gap between its lines).
    double reach(StrokeEnd end, Weight weight, bool white) const {
        const double w = line_width;
        const double d = double_gap;
        switch (end) {
            case StrokeEnd::Side:
                return 0;
            case StrokeEnd::DoubleJoin:
                if (weight == kSingleLine) return w / 2;
                return white ? d - w / 2 : d + w / 2;
            case StrokeEnd::SingleJoin:
                if (weight == kSingleLine) return w / 2;
                return white ? -w / 2 : w / 2;
            case StrokeEnd::NearLine:
                return -d;
        }
        return 0;
    }

    void add_stroke_path(const Stroke& s, bool white) {
        double from_reach = reach(s.from_end, s.weight, white);
        double to_reach = reach(s.to_end, s.weight, white);
        if (s.vertical) {
            double x = grid_x(s.fixed);
            cairo_move_to(cr, x, grid_y(s.from) - from_reach);
            cairo_line_to(cr, x, grid_y(s.to) + to_reach);
        } else {
            double y = grid_y(s.fixed);
            cairo_move_to(cr, grid_x(s.from) - from_reach, y);
            cairo_line_to(cr, grid_x(s.to) + to_reach, y);
        }
    }

    // Double lines are drawn as one wide line with a white one down its
    // middle: where two of them meet, their corners and crossings come out
    // right by themselves.
    void draw_strokes() {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        bool doubles = false;
        for (const Stroke& s : strokes.strokes) doubles = doubles || s.weight == kDoubleLine;
        if (doubles) {
            for (bool white : {false, true}) {
                cairo_set_source_rgb(cr, white ? 1 : 0, white ? 1 : 0, white ? 1 : 0);
                cairo_set_line_width(cr, white ? 2 * double_gap - line_width : 2 * double_gap + line_width);
                for (const Stroke& s : strokes.strokes) {
                    if (s.weight == kDoubleLine) add_stroke_path(s, white);
                }
                cairo_stroke(cr);
            }
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, line_width);
        bool singles = false;
        for (const Stroke& s : strokes.strokes) {
            if (s.weight != kSingleLine) continue;
            add_stroke_path(s, false);
            singles = true;
        }
        if (singles) cairo_stroke(cr);
    }

    void draw_fills() {
        for (const Fill& f : fills) {
            double grey = 1 - f.darkness;
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_rectangle(cr, f.x, f.y, f.w, f.h);
            cairo_fill(cr);
        }
    }

    void draw_text() {
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            GlyphRun& run = runs[i];
            if (run.glyphs.empty()) continue;
            cairo_set_scaled_font(cr, faces[i].font);
            cairo_show_text_glyphs(cr, run.text.data(), static_cast<int>(run.text.size()), run.glyphs.data(),
                                   static_cast<int>(run.glyphs.size()), run.clusters.data(),
                                   static_cast<int>(run.clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
            run.clear();
        }
    }

    void end_page() {
        if (!page_open) return;
        draw_fills();
        draw_strokes();
        draw_text();
        clear_strokes(strokes);
        fills.clear();
        cairo_show_page(cr);
        page_open = false;
    }

    // ---- The document ------------------------------------------------------------

    static cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length) {
        auto* pages = static_cast<Pages*>(closure);
        if (pages->write_failed) return CAIRO_STATUS_WRITE_ERROR;
        if (!pages->write(std::string_view(reinterpret_cast<const char*>(data), length))) {
            pages->write_failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    Sheet chosen_sheet() const {
        std::string paper = layout.paper == "system" ? platform::system_paper_size() : layout.paper;
        return paper == "letter" ? kLetter : kA4;
    }

    int add_face(cairo_font_face_t* font_face, bool slanted, bool monospace) {
        cairo_matrix_t matrix;
        cairo_matrix_t identity;
        // A face with no oblique style of its own is slanted by hand.
        cairo_matrix_init(&matrix, size, 0, slanted ? -0.2 * size : 0, size, 0, 0);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* font_options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
        Face face;
        face.face = font_face;
        face.font = cairo_scaled_font_create(font_face, &matrix, &identity, font_options);
        face.monospace = monospace;
        face.common.assign(kCommonLimit, -2);
        cairo_font_options_destroy(font_options);
        faces.push_back(std::move(face));
        runs.emplace_back();
        return static_cast<int>(faces.size()) - 1;
    }

    // The monospace font (DejaVu Sans Mono where it is installed) in the
    // upright or the oblique style.
    static FcPattern* find_monospace(bool oblique) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
        FcPatternAddInteger(pattern, FC_SLANT, oblique ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        return font;
    }

    void fail(const std::string& message) {
        platform::write_error(message);
        platform::end_run(platform::kExitOutputFailed);
    }

    // The faces, the size that fits the printout's width (and the page
    // length, when pages of a given length are asked for) on the sheet, and
    // the surface that writes the document.
    void open_document() {
        if (!FcInit()) fail("\nI couldn't read the font configuration (fontconfig).\n");
        FcPattern* upright = find_monospace(false);
        FcPattern* oblique = find_monospace(true);
        if (upright == nullptr || oblique == nullptr) {
            fail("\nI couldn't find a monospace font (DejaVu Sans Mono, Debian's fonts-dejavu-core).\n");
        }
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(oblique, FC_SLANT, 0, &slant);
        cairo_font_face_t* upright_face = cairo_ft_font_face_create_for_pattern(upright);
        cairo_font_face_t* oblique_face = cairo_ft_font_face_create_for_pattern(oblique);
        FcPatternDestroy(upright);
        FcPatternDestroy(oblique);

        // The advance of a cell, from a size of 1.
        cairo_matrix_t unit;
        cairo_matrix_t identity;
        cairo_matrix_init_scale(&unit, 1, 1);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* font_options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
        cairo_scaled_font_t* probe = cairo_scaled_font_create(upright_face, &unit, &identity, font_options);
        cairo_text_extents_t zero;
        cairo_scaled_font_text_extents(probe, "0", &zero);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(probe, &extents);
        cairo_scaled_font_destroy(probe);
        cairo_font_options_destroy(font_options);
        double advance = zero.x_advance > 0 ? zero.x_advance : 0.6;

        sheet = chosen_sheet();
        columns = std::max(1, layout.columns);
        const double usable_width = sheet.width - 2 * kMargin;
        const double usable_height = sheet.height - 2 * kMargin;
        size = std::min(kLargestSize, usable_width / (columns * advance));
        const bool given_length = layout.page_length > 0;
        if (given_length) size = std::min(size, usable_height / ((layout.page_length + kHeaderRows) * kRowSpacing));
        cell_width = advance * size;
        row_height = kRowSpacing * size;
        baseline = (row_height - (extents.ascent + extents.descent) * size) / 2 + extents.ascent * size;
        rows_per_page = given_length ? layout.page_length
                                     : static_cast<int>(std::floor(usable_height / row_height)) - kHeaderRows;
        if (rows_per_page < 1) rows_per_page = 1;
        left = std::max(kMargin, (sheet.width - columns * cell_width) / 2);
        // A line longer than the printout's width (the side-bar printout
        // breaks none) uses the room up to the margin before it goes on in
        // the next row.
        row_cells = std::max(columns, static_cast<int>(std::floor((sheet.width - kMargin - left) / cell_width)));
        top = kMargin + kHeaderRows * row_height;
        line_width = std::max(0.3, 0.055 * size);
        double_gap = std::max(line_width, 0.1 * size);

        add_face(upright_face, false, true);
        add_face(oblique_face, slant == FC_SLANT_ROMAN, true);

        date = platform::run_date(false);
        surface = cairo_pdf_surface_create_for_stream(write_bytes, this, sheet.width, sheet.height);
        std::string moment = platform::run_date(true);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tarvelon");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, moment.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, moment.c_str());
        if (!heading.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, heading.c_str());
        cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) fail("\nI couldn't make the PDF document.\n");
    }

    void close_document() {
        if (cr != nullptr) cairo_destroy(cr);
        cr = nullptr;
        if (surface != nullptr) cairo_surface_destroy(surface);
        surface = nullptr;
        for (Face& f : faces) {
            cairo_scaled_font_destroy(f.font);
            cairo_font_face_destroy(f.face);
        }
        faces.clear();
        runs.clear();
    }
};

void PagesDeleter::operator()(Pages* pages) const { delete pages; }

PagesHandle make_pages(const Layout& layout, WriteBytes write) {
    PagesHandle pages(new Pages);
    pages->layout = layout;
    pages->write = write;
    return pages;
}

void put_line(Pages& pages, std::string_view bytes, std::string_view styles) { pages.line(bytes, styles); }

void end_page(Pages& pages) { pages.page_end(); }

void begin_heading(Pages& pages, std::string_view name) { pages.begin_heading(name); }

bool finish_pages(Pages& pages) { return pages.finish(); }

}  // namespace tarvelon::output::pdf
