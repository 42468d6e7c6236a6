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

// The glyphs a face shows on a page. Most are shown without their text:
// cairo writes the text of every glyph of a font once, in the font's map
// from glyphs to characters, taking it from the font's own table of
// characters when no text is given, and it works a good deal longer on a
// glyph given with its text than on one without. So an ASCII character
// whose glyph stands for it alone in the font goes without its text; any
// other character, whose glyph might stand for another, with it.
struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;   // with their text
    std::string text;
    std::vector<cairo_text_cluster_t> clusters;
    std::vector<cairo_glyph_t> plain;    // without
    void clear() {
        glyphs.clear();
        text.clear();
        clusters.clear();
        plain.clear();
    }
};

constexpr char32_t kCommonLimit = 0x3000;

struct Face {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* font = nullptr;
    bool monospace = true;
    // Glyph of each character looked up so far: -1 none, -2 not yet looked up.
    std::vector<std::int32_t> common;   // characters below kCommonLimit
    std::unordered_map<char32_t, std::int32_t> others;
    // The ASCII characters shown without their text (only in the two faces
    // of the pages).
    bool plain[128] = {};
};

// Where a character is shown from: its face and glyph.
struct GlyphChoice {
    int face;
    unsigned long glyph;
};

// What a program byte shows: nothing, a line character drawn as strokes, a
// block filled, or a character set in the font.
enum class ProgramShape : unsigned char { Nothing, Line, Block, Character };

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
    // The row being filled: which row of its line, its top and baseline,
    // and the column and face of the last character set in it (-1: none).
    int line_row = 0;
    bool one_row = true;       // the line fits in one row
    double row_top = 0;
    double row_baseline = 0;
    int last_column = -1;
    int last_face = 0;
    char32_t last_base = 0;         // that character, and whether it went without its text
    bool last_base_plain = false;
    // What each program byte shows, and the choice of glyph for each ASCII
    // character in the upright and the oblique face.
    ProgramShape program_shape[256] = {};
    CellArms program_arms[256] = {};
    Weight program_across[256] = {};     // the weight of a line straight across its cell
    struct AsciiChoice {
        GlyphChoice choice;   // face -1: not yet chosen
        bool plain;           // shown without its text, in a monospace face
    };
    std::vector<AsciiChoice> ascii_choice;   // 2 * 128, the upright face's, then the oblique one's
    bool tables_ready = false;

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
    std::u32string heading_text;   // its characters
    std::vector<GlyphRun> runs;   // a run a face
    PageStrokes strokes;
    std::vector<int> corner_of;            // drawing them: the end each end turns into
    std::vector<unsigned char> drawn;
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
        heading_text.clear();
        platform::decode_source_text(heading, heading_text);
        page_number = 0;
    }

    // The line on the page in the text printout's columns: a program
    // character in the column the channel counted for it, source text one
    // character a cell from where its piece began. It takes as many rows as
    // its width needs: a line longer than a row goes on at the start of the
    // next one.
    void lay_out_line() {
        if (!tables_ready) make_tables();
        line_row = 0;
        one_row = line_bytes.size() <= static_cast<std::size_t>(row_cells);
        start_row();
        const auto* bytes = reinterpret_cast<const unsigned char*>(line_bytes.data());
        const auto* styles = reinterpret_cast<const unsigned char*>(line_styles.data());
        const std::size_t n = line_bytes.size();
        std::size_t i = 0;
        while (i < n) {
            const unsigned char style = styles[i];
            const int face = (style & kCommentStyle) != 0 ? kOblique : kUpright;
            if ((style & kProgramStyle) != 0) {
                // The edges of boxes come as runs of one character (blanks
                // between them): a run that shows nothing is passed over, one
                // of a straight horizontal line is one stroke a row.
                const unsigned char byte = bytes[i];
                std::size_t j = i + 1;
                while (j < n && bytes[j] == byte && styles[j] == style) ++j;
                if (program_shape[byte] == ProgramShape::Nothing) {
                    i = j;
                } else if (program_across[byte] != kNoLine) {
                    put_horizontal_run(program_across[byte], static_cast<int>(i), static_cast<int>(j));
                    i = j;
                } else {
                    for (; i < j; ++i) put_program_byte(byte, static_cast<int>(i), face);
                }
                continue;
            }
            std::size_t j = i + 1;
            while (j < n && styles[j] == style) ++j;
            put_source_piece(bytes, i, j, face);
            i = j;
        }
        ++rows_used;
    }

    // The column of a cell in the row of the line that holds it; that row
    // is begun (on a new page when the page is full) when the cell is the
    // first past the rows so far. No cell of a line that fits a row lies
    // past the first.
    int place(int position) {
        if (one_row) return position;
        const int row = position / row_cells;
        while (line_row < row) {
            ++rows_used;
            ++line_row;
            start_row();
        }
        return position % row_cells;
    }

    void start_row() {
        if (!page_open || rows_used >= rows_per_page) {
            if (page_open) end_page();
            begin_page();
        }
        row_top = top + rows_used * row_height;
        row_baseline = row_top + baseline;
        last_column = -1;
    }

    // The cells from `from` to `to` hold a line straight across them.
    void put_horizontal_run(Weight weight, int from, int to) {
        while (from < to) {
            const int column = place(from);
            const int count = std::min(to - from, row_cells - column);
            add_horizontal_cells(column, count, rows_used, weight, strokes);
            from += count;
        }
    }

    void put_program_byte(unsigned char byte, int position, int face) {
        const ProgramShape shape = program_shape[byte];
        if (shape == ProgramShape::Nothing) return;
        const int column = place(position);
        if (shape == ProgramShape::Line) {
            add_cell_strokes(column, rows_used, program_arms[byte], strokes);
        } else if (shape == ProgramShape::Block) {
            CellFill fill;
            block_fill(byte, fill);
            const double x = left + column * cell_width;
            fills.push_back({x + fill.left * cell_width, row_top + fill.top * row_height,
                             (fill.right - fill.left) * cell_width, (fill.bottom - fill.top) * row_height,
                             fill.darkness});
        } else {
            const char32_t ch = platform::cp437_character(byte);
            if (ch < 0x80) {
                put_ascii(column, static_cast<unsigned char>(ch), face);
            } else {
                put_character(column, ch, choose_glyph(ch, face));
            }
        }
    }

    // Source text from byte `from` to `to`: its ASCII characters as they
    // stand, the rest through the platform's reading of source text (which
    // never takes an ASCII byte into a character of more bytes).
    void put_source_piece(const unsigned char* bytes, std::size_t from, std::size_t to, int face) {
        int position = static_cast<int>(from);
        std::size_t k = from;
        while (k < to) {
            const unsigned char c = bytes[k];
            if (c < 0x80) {
                // Blanks and control characters take their cell and show nothing.
                if (c > ' ' && c != 0x7F) put_ascii(place(position), c, face);
                ++position;
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            while (end < to && bytes[end] >= 0x80) ++end;
            decoded.clear();
            platform::decode_source_text(line_bytes.substr(k, end - k), decoded);
            for (char32_t ch : decoded) {
                if (is_combining(ch) && position > static_cast<int>(from)) {
                    // On the character before it, in that character's cell.
                    put_mark(place(position - 1), ch, choose_glyph(ch, face));
                    continue;
                }
                if (ch > ' ' && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0)) {
                    put_character(place(position), ch, choose_glyph(ch, face));
                }
                ++position;
            }
            k = end;
        }
    }

    // A character of the row in its cell. A reader of a page's text takes
    // two or more blanks between words for a gap between columns of text and
    // reads the columns apart (a comment after the code would come at the
    // end of the page), so such blanks are space glyphs of the row, given as
    // blanks of the text, in the face of the character before them.
    void put_character(int column, char32_t ch, GlyphChoice choice) {
        const int gap = column - last_column - 1;
        if (last_column >= 0 && gap >= 2) {
            const std::int32_t space = look_up_glyph(faces[static_cast<std::size_t>(last_face)], ' ');
            if (space >= 0) {
                // One piece of text for all of them, over the glyphs in the
                // first and the last of their cells: a reader takes the text
                // of a single space glyph for the end of a word, and keeps
                // the blanks of such a piece, spread over the cells from the
                // first glyph to the last.
                GlyphRun& run = runs[static_cast<std::size_t>(last_face)];
                const double x = left + last_column * cell_width;
                run.glyphs.push_back({static_cast<unsigned long>(space), x + cell_width, row_baseline});
                run.glyphs.push_back({static_cast<unsigned long>(space), x + gap * cell_width, row_baseline});
                run.text.append(static_cast<std::size_t>(gap), ' ');
                run.clusters.push_back({gap, 2});
            }
        }
        Face& f = faces[static_cast<std::size_t>(choice.face)];
        const double x = left + column * cell_width + (f.monospace ? 0 : glyph_offset(f, choice.glyph));
        add_glyph(choice.face, ch, choice.glyph, x);
        last_column = column;
        last_face = choice.face;
    }

    // A combining mark is one piece of text with the character it stands on
    // (a reader takes the two for one character), when the two are glyphs
    // of one face.
    void put_mark(int column, char32_t ch, GlyphChoice choice) {
        if (last_column != column || last_face != choice.face) {
            put_character(column, ch, choice);
            return;
        }
        GlyphRun& run = runs[static_cast<std::size_t>(choice.face)];
        if (last_base_plain) {
            run.glyphs.push_back(run.plain.back());
            run.plain.pop_back();
            run.text += static_cast<char>(last_base);
            run.clusters.push_back({1, 1});
        }
        const std::size_t before = run.text.size();
        platform::append_character(run.text, ch);
        Face& f = faces[static_cast<std::size_t>(choice.face)];
        const double x = left + column * cell_width + (f.monospace ? 0 : glyph_offset(f, choice.glyph));
        run.glyphs.push_back({choice.glyph, x, row_baseline});
        run.clusters.back().num_bytes += static_cast<int>(run.text.size() - before);
        run.clusters.back().num_glyphs += 1;
        last_base_plain = false;
    }

    void add_glyph(int face_id, char32_t ch, unsigned long glyph, double x) {
        Face& f = faces[static_cast<std::size_t>(face_id)];
        GlyphRun& run = runs[static_cast<std::size_t>(face_id)];
        last_base = ch;
        last_base_plain = ch < 0x80 && f.plain[ch];
        if (last_base_plain) {
            run.plain.push_back({glyph, x, row_baseline});
            return;
        }
        const std::size_t before = run.text.size();
        platform::append_character(run.text, ch);
        run.glyphs.push_back({glyph, x, row_baseline});
        run.clusters.push_back({static_cast<int>(run.text.size() - before), 1});
    }

    // Most characters are ASCII ones next to the one before or a blank
    // away, in a face that shows them without text.
    void put_ascii(int column, unsigned char c, int face) {
        const AsciiChoice& a = ascii_glyph(c, face);
        if (a.plain && (last_column < 0 || column - last_column < 3)) {
            runs[static_cast<std::size_t>(a.choice.face)].plain.push_back(
                {a.choice.glyph, left + column * cell_width, row_baseline});
            last_column = column;
            last_face = a.choice.face;
            last_base = c;
            last_base_plain = true;
            return;
        }
        put_character(column, c, a.choice);
    }

    // The choice for an ASCII character in the upright or the oblique face,
    // made once.
    const AsciiChoice& ascii_glyph(char32_t ch, int face) {
        AsciiChoice& a = ascii_choice[static_cast<std::size_t>(face) * 128 + ch];
        if (a.choice.face < 0) {
            a.choice = choose_glyph(ch, face);
            const Face& f = faces[static_cast<std::size_t>(a.choice.face)];
            a.plain = f.monospace && f.plain[ch];
        }
        return a;
    }

    void make_tables() {
        tables_ready = true;
        for (int b = 0; b < 256; ++b) {
            auto byte = static_cast<unsigned char>(b);
            CellFill fill;
            if (line_arms(byte, program_arms[b])) {
                program_shape[b] = ProgramShape::Line;
                const CellArms& a = program_arms[b];
                if (a.up == kNoLine && a.down == kNoLine && a.left != kNoLine && a.left == a.right) {
                    program_across[b] = a.left;
                }
            } else if (block_fill(byte, fill)) {
                program_shape[b] = ProgramShape::Block;
            } else if (byte > ' ' && byte != 0x7F) {
                program_shape[b] = ProgramShape::Character;
            }
        }
        ascii_choice.assign(2 * 128, AsciiChoice{GlyphChoice{-1, 0}, false});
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
        row_baseline = top - kHeaderRows * row_height + baseline;
        last_column = -1;
        const std::u32string date_text(date.begin(), date.end());
        const std::string number = "Page " + std::to_string(page_number);
        const std::u32string number_text(number.begin(), number.end());
        const int width = std::max(columns, static_cast<int>(date_text.size() + number_text.size()) + 4);
        const int date_start = (width - static_cast<int>(date_text.size())) / 2;
        const int room = date_start - 2;
        std::u32string name = heading_text;
        if (static_cast<int>(name.size()) > room) {
            name = room > 3 ? U"..." + name.substr(name.size() - static_cast<std::size_t>(room - 3)) : U"";
        }
        std::u32string line(static_cast<std::size_t>(width), U' ');
        line.replace(0, name.size(), name);
        line.replace(static_cast<std::size_t>(date_start), date_text.size(), date_text);
        line.replace(line.size() - number_text.size(), number_text.size(), number_text);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char32_t ch = line[i];
            if (ch == U' ') continue;
            if (ch < 0x80) {
                put_ascii(static_cast<int>(i), static_cast<unsigned char>(ch), kUpright);
            } else {
                put_character(static_cast<int>(i), ch, choose_glyph(ch, kUpright));
            }
        }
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

    // Where a stroke ends: at its end point and as far past it as that kind
    // of end reaches, or (at a corner, where the join makes the corner) at
    // the point itself.
    void stroke_end(const Stroke& s, bool to_end, bool white, bool reaching, double& x, double& y) const {
        const int at = to_end ? s.to : s.from;
        double past = reaching ? reach(to_end ? s.to_end : s.from_end, s.weight, white) : 0;
        if (!to_end) past = -past;
        if (s.vertical) {
            x = grid_x(s.fixed);
            y = grid_y(at) + past;
        } else {
            x = grid_x(at) + past;
            y = grid_y(s.fixed);
        }
    }

    // The strokes of one weight, those that turn corners into one another
    // as one line round them (a box without breaks in its edges as a closed
    // one): the page says each point once rather than twice.
    void add_stroke_paths(Weight weight, bool white) {
        const std::vector<Stroke>& all = strokes.strokes;
        const int n = static_cast<int>(all.size());
        // For each end (2i + 1 the `to` end of stroke i, 2i its `from` end),
        // the end of the stroke it turns a corner into, or -1.
        corner_of.assign(static_cast<std::size_t>(2 * n), -1);
        for (const Corner& c : strokes.corners) {
            const int a = 2 * c.first + (c.first_to ? 1 : 0);
            const int b = 2 * c.second + (c.second_to ? 1 : 0);
            corner_of[static_cast<std::size_t>(a)] = b;
            corner_of[static_cast<std::size_t>(b)] = a;
        }
        drawn.assign(static_cast<std::size_t>(n), 0);
        // From the end `start` through the strokes it turns into, until a
        // stroke's end turns no corner (or the line is back at its start).
        auto draw_line = [&](int start, bool closed) {
            double x = 0;
            double y = 0;
            stroke_end(all[static_cast<std::size_t>(start / 2)], (start & 1) != 0, white, !closed, x, y);
            cairo_move_to(cr, x, y);
            for (int end = start;;) {
                const int i = end / 2;
                drawn[static_cast<std::size_t>(i)] = 1;
                const int other = end ^ 1;
                const int next = corner_of[static_cast<std::size_t>(other)];
                if (next == start) {
                    cairo_close_path(cr);
                    return;
                }
                stroke_end(all[static_cast<std::size_t>(i)], (other & 1) != 0, white, next < 0, x, y);
                cairo_line_to(cr, x, y);
                if (next < 0) return;
                end = next;
            }
        };
        for (int i = 0; i < n; ++i) {
            if (all[static_cast<std::size_t>(i)].weight != weight || drawn[static_cast<std::size_t>(i)]) continue;
            if (corner_of[static_cast<std::size_t>(2 * i)] < 0) {
                draw_line(2 * i, false);
            } else if (corner_of[static_cast<std::size_t>(2 * i + 1)] < 0) {
                draw_line(2 * i + 1, false);
            }
        }
        // What is left turns corners at both ends: closed lines.
        for (int i = 0; i < n; ++i) {
            if (all[static_cast<std::size_t>(i)].weight == weight && !drawn[static_cast<std::size_t>(i)]) {
                draw_line(2 * i, true);
            }
        }
    }

    // Double lines are drawn as one wide line with a white one down its
    // middle: where two of them meet, their corners and crossings come out
    // right by themselves.
    void draw_strokes() {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        bool doubles = false;
        bool singles = false;
        for (const Stroke& s : strokes.strokes) {
            doubles = doubles || s.weight == kDoubleLine;
            singles = singles || s.weight == kSingleLine;
        }
        if (doubles) {
            for (bool white : {false, true}) {
                cairo_set_source_rgb(cr, white ? 1 : 0, white ? 1 : 0, white ? 1 : 0);
                cairo_set_line_width(cr, white ? 2 * double_gap - line_width : 2 * double_gap + line_width);
                add_stroke_paths(kDoubleLine, white);
                cairo_stroke(cr);
            }
        }
        if (singles) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, line_width);
            add_stroke_paths(kSingleLine, false);
            cairo_stroke(cr);
        }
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
            if (run.glyphs.empty() && run.plain.empty()) continue;
            cairo_set_scaled_font(cr, faces[i].font);
            if (!run.glyphs.empty()) {
                cairo_show_text_glyphs(cr, run.text.data(), static_cast<int>(run.text.size()), run.glyphs.data(),
                                       static_cast<int>(run.glyphs.size()), run.clusters.data(),
                                       static_cast<int>(run.clusters.size()),
                                       static_cast<cairo_text_cluster_flags_t>(0));
            }
            if (!run.plain.empty()) cairo_show_glyphs(cr, run.plain.data(), static_cast<int>(run.plain.size()));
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

    // The pages' own faces (`own`) show their ASCII glyphs without text.
    int add_face(cairo_font_face_t* font_face, bool slanted, bool monospace, bool own = false) {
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
        if (own) find_plain_characters(face);
        faces.push_back(std::move(face));
        runs.emplace_back();
        return static_cast<int>(faces.size()) - 1;
    }

    // The ASCII characters whose glyphs no other character of the font's
    // table shares: the text the font gives for such a glyph is the
    // character.
    void find_plain_characters(Face& face) {
        FT_Face ft = cairo_ft_scaled_font_lock_face(face.font);
        if (ft == nullptr) return;
        std::unordered_map<FT_UInt, int> characters;   // of each glyph
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(ft, &glyph); glyph != 0; code = FT_Get_Next_Char(ft, code, &glyph)) {
            ++characters[glyph];
        }
        cairo_ft_scaled_font_unlock_face(face.font);
        for (char32_t ch = ' '; ch < 0x7F; ++ch) {
            std::int32_t own = look_up_glyph(face, ch);
            face.plain[ch] = own > 0 && characters[static_cast<FT_UInt>(own)] == 1;
        }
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

        add_face(upright_face, false, true, true);
        add_face(oblique_face, slant == FC_SLANT_ROMAN, true, true);
        // A character that no font has shows the replacement character, or
        // a question mark, whose glyph then stands for it too.
        if (look_up_glyph(faces[kUpright], kReplacement) < 0) faces[kUpright].plain['?'] = false;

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
