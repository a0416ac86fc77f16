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
// to the next, keyed by font size and text, for as long as the surfaces
// drawn on keep the same transformation and font options. Only the GUI
// thread draws.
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

    PangoLayout* get(cairo_t* cr, const PangoFontDescription* font, int font_key,
                     const std::string& text) {
        std::string key = std::to_string(font_key);
        key += '\n';
        key += text;
        auto it = layouts_.find(key);
        if (it != layouts_.end()) return it->second;
        // The countdown changes every second: start afresh rather than grow.
        if (layouts_.size() >= 256) clear();
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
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
    Painter(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {
        layout_cache().begin(cr);
        make_font(Font::Countdown, PANGO_WEIGHT_BOLD, 72);
        make_font(Font::Title, PANGO_WEIGHT_BOLD, 16);
        make_font(Font::Text, PANGO_WEIGHT_NORMAL, 12);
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

    // Size of a text as it will be drawn: logical box, in device pixels.
    Extent measure(const std::string& text, Font font) {
        int f = static_cast<int>(font);
        // Weight and pixel size tell the fonts apart.
        layout_ = layout_cache().get(cr_, fonts_[f], sizes_[f] * 4 + f, text);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout_, nullptr, &logical);
        return {logical.x, logical.y, logical.width, logical.height};
    }

    // Text with its top-left corner at (x, y). Opaque text first fills its
    // box with black, the way every text of the main display is drawn; the
    // chooser draws transparent text.
    void text(const std::string& text, Font font, Rgb c, int x, int y, bool opaque = true) {
        if (text.empty()) return;
        Extent e = measure(text, font);
        show(e, c, x, y, opaque);
    }
    void text(const DisplayText& t, Font font, int x, int y) { text(t.text, font, t.colour, x, y); }

    // Right-aligned at margin m: x = W - S(m) - width.
    void text_right(const DisplayText& t, Font font, int width, double margin, int y) {
        if (!t.shown()) return;
        Extent e = measure(t.text, font);
        show(e, t.colour, width - S(margin) - e.w, y, true);
    }

    // Centred in a box: x + (w - text width) / 2, y + (h - text height) / 2.
    void text_centred(const DisplayText& t, Font font, int x, int y, int w, int h) {
        if (!t.shown()) return;
        Extent e = measure(t.text, font);
        show(e, t.colour, x + (w - e.w) / 2, y + (h - e.h) / 2, true);
    }

    void veil(double alpha) {
        cairo_set_source_rgba(cr_, 0, 0, 0, alpha);
        cairo_paint(cr_);
    }

  private:
    void make_font(Font f, PangoWeight weight, int size) {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, "Arial");
        pango_font_description_set_weight(d, weight);
        sizes_[static_cast<int>(f)] = font_size(size, scale_);
        pango_font_description_set_absolute_size(d, sizes_[static_cast<int>(f)] * PANGO_SCALE);
        fonts_[static_cast<int>(f)] = d;
    }
    void set_colour(Rgb c) { cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
    // Draws the layout last measured.
    void show(const Extent& e, Rgb c, int x, int y, bool opaque) {
        if (opaque) fill(palette::black, x + e.x, y + e.y, e.w, e.h);
        set_colour(c);
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout_);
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
    ChooserBox b = chooser_box(W, H, m.scale, static_cast<int>(c.rows.size()));
    p.veil(170.0 / 255.0);
    p.fill(palette::amber, b.x - p.S(2), b.y - p.S(2), b.w + p.S(4), b.h + p.S(4));
    p.fill(palette::panel, b.x, b.y, b.w, b.h);
    p.text(kChooserTitle, Font::Title, palette::amber, b.x + p.S(24), b.y + p.S(18), false);
    for (size_t i = 0; i < c.rows.size(); ++i) {
        int top = b.y + p.S(70) + static_cast<int>(i) * b.row_height;
        bool lit = static_cast<int>(i) == c.highlight_row;
        if (lit)
            p.fill(palette::highlight, b.x + p.S(12), top - p.S(4), b.w - p.S(24), b.row_height);
        p.text(c.rows[i], Font::Text, lit ? palette::white : palette::row_text, b.x + p.S(30),
               top + p.S(4), false);
    }
    p.text(kChooserFooter, Font::Text, palette::grey, b.x + p.S(24), b.y + b.h - p.S(34), false);
}

} // namespace

void draw_main_display(cairo_t* cr, int W, int H, const DisplayModel& m) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || W <= 0 || H <= 0) return;
    cairo_save(cr);
    {
        Painter p(cr, m.scale);
        auto S = [&](double n) { return p.S(n); };

        p.fill(palette::background, 0, 0, W, H);
        p.text(m.title, Font::Title, palette::amber, S(30), S(24));

        if (!m.has_steps) {
            DisplayText none{kNoSteps, palette::white};
            p.text_centred(none, Font::Title, 0, 0, W, H);
            draw_chooser(p, W, H, m);
        } else {
            p.text_right({m.position, palette::grey}, Font::Text, W, 30, S(32));
            p.text(kHelpLine1, Font::Text, palette::grey, S(30), S(46));
            p.text(kHelpLine2, Font::Text, palette::grey, S(30), S(62));
            p.text(m.info, Font::Text, S(30), S(80));
            if (m.muted) p.text_right({kMutedNotice, palette::orange}, Font::Text, W, 30, S(80));

            p.fill(m.panel, S(30), S(100), W - S(60), S(200));
            p.text(m.selected_label, Font::Title, palette::white, S(50), S(118));
            if (m.agitation_banner.shown())
                p.text(m.agitation_banner, Font::Title, S(50), S(148));
            else
                p.text(m.state_word, Font::Text, S(50), S(154));
            p.text_right(m.next_agitation, Font::Text, W, 50, S(154));
            p.text_centred(m.countdown, Font::Countdown, S(30), S(150), W - S(60), S(145));
            p.text(m.agitation_summary, Font::Text, S(50), S(276));

            int list_title_y = S(330) - S(28);
            p.text_right(m.correction_note, Font::Text, W, 30, list_title_y);
            p.text_right(m.other_step, Font::Text, W, 50, S(276));
            p.text(kStepListTitle, Font::Text, palette::grey, S(30), list_title_y);

            // The list does not scroll: rows below the window are left out.
            int last_top = H - S(34) - S(20);
            for (size_t i = 0; i < m.rows.size(); ++i) {
                int top = S(330) + static_cast<int>(i) * S(34);
                if (top > last_top) break;
                const DisplayRow& r = m.rows[i];
                if (r.selected) p.fill(palette::highlight, S(30), top - S(3), W - S(60), S(34));
                p.text(r.label, Font::Text, S(48), top + S(4));
                if (r.agitated)
                    p.text(kAgitMark, Font::Text, palette::grey, W - S(260), top + S(4));
                p.text(r.time, Font::Text, W - S(180), top + S(4));
            }
            draw_chooser(p, W, H, m);
        }
    }
    cairo_restore(cr);
}

} // namespace tempiro
