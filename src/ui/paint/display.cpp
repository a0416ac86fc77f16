#include "ui/paint/display.h"

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

namespace tempiro {

namespace {

enum class Font { Countdown, Title, Text, Count };

struct Extent {
    int x = 0, y = 0, w = 0, h = 0;
};

// Shaping a text is the costly part of drawing it, and the display draws
// the same texts ten times a second: shaped layouts are kept from one draw
// to the next, keyed by font size, width limit and text, for as long as the
// surfaces drawn on keep the same transformation and font options. Only the
// GUI thread draws.
class LayoutCache {
  public:
    ~LayoutCache() { clear(); }

    // Forgets every layout when the new context would shape differently.
    void begin(cairo_t* cr) {
        Signature now;
        cairo_get_matrix(cr, &now.matrix);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_target(cr), options);
        now.options = cairo_font_options_hash(options);
        cairo_font_options_destroy(options);
        if (!(now == signature_)) clear();
        signature_ = now;
    }

    // max_width > 0: the text is cut with an ellipsis at that width.
    PangoLayout* get(cairo_t* cr, const PangoFontDescription* font, int font_key,
                     const std::string& text, int max_width) {
        std::string key = std::to_string(font_key);
        key += '/';
        key += std::to_string(max_width);
        key += '\n';
        key += text;
        auto it = layouts_.find(key);
        if (it != layouts_.end()) return it->second;
        // The countdown changes every second: start afresh rather than grow.
        if (layouts_.size() >= 256) clear();
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        if (max_width > 0) {
            pango_layout_set_width(layout, max_width * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        layouts_.emplace(std::move(key), layout);
        return layout;
    }

  private:
    struct Signature {
        cairo_matrix_t matrix{};
        unsigned long options = 0;
        bool operator==(const Signature& o) const {
            const cairo_matrix_t &a = matrix, &b = o.matrix;
            return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 &&
                   a.y0 == b.y0 && options == o.options;
        }
    };
    void clear() {
        for (auto& entry : layouts_)
            g_object_unref(entry.second);
        layouts_.clear();
    }
    std::unordered_map<std::string, PangoLayout*> layouts_;
    Signature signature_;
};

LayoutCache& layout_cache() {
    static LayoutCache cache;
    return cache;
}

class Painter {
  public:
    Painter(cairo_t* cr, const DisplayLayout& l) : cr_(cr), scale_(l.unit) {
        layout_cache().begin(cr);
        make_font(Font::Countdown, PANGO_WEIGHT_BOLD, l.countdown_px);
        make_font(Font::Title, PANGO_WEIGHT_BOLD, l.title_px);
        make_font(Font::Text, PANGO_WEIGHT_NORMAL, l.text_px);
    }
    ~Painter() {
        for (auto* f : fonts_)
            pango_font_description_free(f);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int S(double n) const { return scaled_length(n, scale_); }

    void fill(Rgb c, int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        set_colour(c);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
    }
    void outline(Rgb c, const Rect& r, int t) {
        fill(c, r.x, r.y, r.w, t);
        fill(c, r.x, r.bottom() - t, r.w, t);
        fill(c, r.x, r.y, t, r.h);
        fill(c, r.right() - t, r.y, t, r.h);
    }

    // Size of a text as it will be drawn: logical box, in device pixels.
    Extent measure(const std::string& text, Font font, int max_width = 0) {
        int f = static_cast<int>(font);
        // Weight and pixel size tell the fonts apart.
        layout_ = layout_cache().get(cr_, fonts_[f], sizes_[f] * 4 + f, text, max_width);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout_, nullptr, &logical);
        return {logical.x, logical.y, logical.width, logical.height};
    }
    int width_of(const DisplayText& t, Font font) {
        return t.shown() ? measure(t.text, font).w : 0;
    }

    // Text with its top-left corner at (x, y), drawn straight onto what is
    // below it. Wider than max_width, it is cut with an ellipsis; with no
    // room at all it is left out.
    void text(const std::string& text, Font font, Rgb c, int x, int y, int max_width,
              bool underline = false) {
        if (text.empty() || max_width <= 0) return;
        Extent e = measure(text, font);
        if (e.w > max_width) e = measure(text, font, max_width);
        show(e, c, x, y, underline);
    }
    void text(const DisplayText& t, Font font, int x, int y, int max_width) {
        text(t.text, font, t.colour, x, y, max_width, t.underline);
    }

    // A text on the left at x_left and one ending at right_x on the same
    // line: the right one keeps its width as long as the left one keeps half
    // the room, and both are cut when they would meet.
    void pair(const DisplayText& left, Font left_font, int x_left, int y_left,
              const DisplayText& right, Font right_font, int right_x, int y_right) {
        int room = right_x - x_left;
        int gap = std::max(S(16), sizes_[static_cast<int>(Font::Text)]);
        int lw = width_of(left, left_font), rw = width_of(right, right_font);
        int right_max = rw;
        if (right.shown() && left.shown() && lw + gap + rw > room)
            right_max = std::min(rw, std::max(room / 2 - gap / 2, room - gap - lw));
        if (right.shown() && right_max > room) right_max = room;
        int left_max = right.shown() ? room - gap - right_max : room;
        text(left, left_font, x_left, y_left, left_max);
        if (right.shown() && right_max > 0) {
            Extent e = measure(right.text, right_font);
            if (e.w > right_max) e = measure(right.text, right_font, right_max);
            show(e, right.colour, right_x - e.w, y_right, right.underline);
        }
    }

    // Centred in a box: x + (w - text width) / 2, y + (h - text height) / 2.
    void text_centred(const DisplayText& t, Font font, const Rect& box, int max_width) {
        if (!t.shown() || max_width <= 0) return;
        Extent e = measure(t.text, font);
        if (e.w > max_width) e = measure(t.text, font, max_width);
        show(e, t.colour, box.x + (box.w - e.w) / 2, box.y + (box.h - e.h) / 2, t.underline);
    }

    // The countdown, whole and its ink centred in the box: a font too wide
    // for its box is made smaller rather than cut, since digits cut off
    // would lie about the time.
    void countdown(const DisplayText& t, const Rect& box, int inset) {
        if (!t.shown()) return;
        const int f = static_cast<int>(Font::Countdown);
        int room_w = box.w - 2 * inset, room_h = box.h;
        PangoRectangle ink{}, logical{};
        auto measure_ink = [&] {
            measure(t.text, Font::Countdown);
            pango_layout_get_pixel_extents(layout_, &ink, &logical);
        };
        measure_ink();
        for (int tries = 0; tries < 4 && (ink.width > room_w || ink.height > room_h) &&
                            ink.width > 0 && ink.height > 0;
             ++tries) {
            double k = std::min(double(room_w) / ink.width, double(room_h) / ink.height);
            int size = static_cast<int>(sizes_[f] * k);
            if (size < 6) size = 6;
            if (size >= sizes_[f]) size = sizes_[f] - 1;
            pango_font_description_free(fonts_[f]);
            fonts_[f] = nullptr;
            make_font(Font::Countdown, PANGO_WEIGHT_BOLD, size);
            measure_ink();
            if (size == 6) break;
        }
        set_colour(t.colour);
        cairo_move_to(cr_, box.x + (box.w - ink.width) / 2 - ink.x,
                      box.y + (box.h - ink.height) / 2 - ink.y);
        pango_cairo_show_layout(cr_, layout_);
    }

    // Black over everything drawn so far, inside the surface only.
    void veil(double alpha, int w, int h) {
        cairo_set_source_rgba(cr_, 0, 0, 0, alpha);
        cairo_rectangle(cr_, 0, 0, w, h);
        cairo_fill(cr_);
    }

  private:
    void make_font(Font f, PangoWeight weight, int size) {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, "Arial");
        pango_font_description_set_weight(d, weight);
        sizes_[static_cast<int>(f)] = size;
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        fonts_[static_cast<int>(f)] = d;
    }
    void set_colour(Rgb c) { cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
    // Draws the layout last measured.
    void show(const Extent& e, Rgb c, int x, int y, bool underline) {
        set_colour(c);
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout_);
        if (underline) fill(c, x + e.x, y + e.y + e.h, e.w, std::max(1, S(2)));
    }

    cairo_t* cr_;
    double scale_;
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* fonts_[static_cast<int>(Font::Count)] = {};
    int sizes_[static_cast<int>(Font::Count)] = {};
};

void draw_chooser(Painter& p, int W, int H, const DisplayModel& m) {
    const ChooserView& c = m.chooser;
    if (!c.open || c.rows.empty()) return;
    const Palette& k = m.colours;
    double l = layout_scale(W, H, m.scale, m.device_ratio);
    // Never more rows than the surface holds, whatever the caller scrolled.
    int rows = std::min(static_cast<int>(c.rows.size()), chooser_rows_fitting(H, l));
    ChooserBox b = chooser_box(W, H, l, rows);
    auto S = [l](double n) { return scaled_length(n, l); };
    p.veil(170.0 / 255.0, W, H);
    p.fill(k.amber, b.x - S(2), b.y - S(2), b.w + S(4), b.h + S(4));
    p.fill(k.panel, b.x, b.y, b.w, b.h);
    int inner = b.w - S(48);
    p.text(kChooserTitle, Font::Title, k.amber, b.x + S(24), b.y + S(18), inner);
    int first = 0;
    if (c.highlight_row >= rows) first = c.highlight_row - rows + 1;
    for (int i = first; i < first + rows; ++i) {
        int top = b.y + S(70) + (i - first) * b.row_height;
        bool lit = i == c.highlight_row;
        if (lit) p.fill(k.highlight, b.x + S(12), top - S(4), b.w - S(24), b.row_height);
        p.text(c.rows[static_cast<size_t>(i)], Font::Text, lit ? k.white : k.row_text, b.x + S(30),
               top + S(4), b.w - S(30) - S(24));
    }
    p.text(kChooserFooter, Font::Text, k.grey, b.x + S(24), b.y + b.h - S(34), inner);
}

// Title, position, the key legend and its rule, information line and muted
// notice.
void draw_header(Painter& p, const DisplayLayout& L, const DisplayModel& m) {
    const Palette& k = m.colours;
    const int x = L.area.x + L.margin, right = L.area.right() - L.margin;
    const int width = right - x;
    p.pair({m.title, k.amber}, Font::Title, x, L.title_y, {m.position, k.grey}, Font::Text, right,
           L.position_y);
    for (const LegendLine& line : L.legend)
        p.text(line.text, Font::Text, k.grey, x, line.y, width);
    p.text(m.legend_rule, Font::Text, k.grey, x, L.rule_y, width);
    DisplayText muted;
    if (m.muted) muted = {kMutedNotice, k.orange};
    p.pair(m.info, Font::Text, x, L.info_y, muted, Font::Text, right, L.info_y);
}

} // namespace

void draw_main_display(cairo_t* cr, int W, int H, const DisplayModel& m) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || W <= 0 || H <= 0) return;
    cairo_save(cr);
    {
        const DisplayLayout L = layout_of(m, W, H);
        const Palette& k = m.colours;
        Painter p(cr, L);

        p.fill(k.background, 0, 0, W, H);
        draw_header(p, L, m);

        if (!m.has_steps) {
            p.text_centred({m.notice, k.white}, Font::Title, L.notice, L.notice.w - 2 * L.margin);
            draw_chooser(p, W, H, m);
        } else {
            const Rect& panel = L.panel;
            const int in_x = panel.x + L.inset, in_right = panel.right() - L.inset;
            p.fill(m.panel, panel.x, panel.y, panel.w, panel.h);
            if (m.framed) p.outline(k.frame, panel, std::max(1, L.text_px / 4));
            p.text(m.selected_label, Font::Title, k.white, in_x, L.label_y, panel.w - 2 * L.inset);
            if (m.agitation_banner.shown())
                p.pair(m.agitation_banner, Font::Title, in_x, L.banner_y, m.next_agitation,
                       Font::Text, in_right, L.state_y);
            else
                p.pair(m.state_word, Font::Text, in_x, L.state_y, m.next_agitation, Font::Text,
                       in_right, L.state_y);
            p.countdown(m.countdown, L.countdown, L.inset);
            p.pair(m.agitation_summary, Font::Text, in_x, L.summary_y, m.other_step, Font::Text,
                   in_right, L.summary_y);

            // The list does not scroll: rows below the window are left out,
            // and its title with them when none fits.
            if (L.rows > 0)
                p.pair({kStepListTitle, k.grey}, Font::Text, panel.x, L.list_title_y,
                       m.correction_note, Font::Text, panel.right(), L.list_title_y);

            const int gap = std::max(1, L.text_px);
            const int text_dy = (L.row_height - L.line) / 2;
            for (size_t i = 0; i < m.rows.size() && static_cast<int>(i) < L.rows; ++i) {
                int top = L.first_row + static_cast<int>(i) * L.row_height;
                const DisplayRow& r = m.rows[i];
                if (r.selected) p.fill(k.highlight, panel.x, top, panel.w, L.row_height);
                int label_end = r.agitated ? L.agit_x : L.time_x;
                if (r.mark.shown()) {
                    int mark_x = label_end - L.mark_w;
                    p.text(r.mark, Font::Text, mark_x, top + text_dy, L.mark_w - gap);
                    label_end = mark_x;
                }
                p.text(r.label, Font::Text, L.row_x, top + text_dy, label_end - gap - L.row_x);
                if (r.agitated)
                    p.text(kAgitMark, Font::Text, k.grey, L.agit_x, top + text_dy,
                           L.time_x - L.agit_x - gap);
                p.text(r.time, Font::Text, L.time_x, top + text_dy, panel.right() - L.time_x);
            }
            draw_chooser(p, W, H, m);
        }
    }
    cairo_restore(cr);
}

} // namespace tempiro
