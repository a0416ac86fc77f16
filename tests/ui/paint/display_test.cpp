#include "ui/paint/display.h"

#include "app/commands.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/chooser.h"
#include "display/display_model.h"
#include "display/display_scenes.h"
#include "support/fixtures.h"

namespace tempiro::test {
namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive; empty when x1 < x0
    bool empty() const { return x1 < x0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// An opaque image surface in device pixels, as the window hands to the painter.
struct Canvas {
    int w, h;
    cairo_surface_t* surface;
    explicit Canvas(int width, int height)
        : w(width), h(height), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Canvas() { cairo_surface_destroy(surface); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void draw(const DisplayModel& m) {
        cairo_t* cr = cairo_create(surface);
        draw_main_display(cr, w, h, m);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    std::uint32_t raw(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    }
    Rgb at(int x, int y) const {
        std::uint32_t p = raw(x, y);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    // Pixels of exactly this colour in [x0, x1) x [y0, y1).
    int count(Rgb c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (at(x, y) == c) ++n;
        return n;
    }
    // Glyph pixels of a text in colour c on its black box: c itself, or c
    // darkened by the antialiasing of a glyph's edge to at least 40 %.
    bool shade_of(Rgb p, Rgb c) const {
        double a = double(p.r + p.g + p.b) / (c.r + c.g + c.b);
        if (a < 0.4 || a > 1.02) return false;
        return std::abs(p.r - a * c.r) <= 10 && std::abs(p.g - a * c.g) <= 10 &&
               std::abs(p.b - a * c.b) <= 10;
    }
    int count_text(Rgb c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (shade_of(at(x, y), c)) ++n;
        return n;
    }
    // Where pixels of this colour (text: its shades) lie.
    Box bounds(Rgb c, int x0, int y0, int x1, int y1, bool text = true) const {
        Box b;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (text ? shade_of(at(x, y), c) : at(x, y) == c) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    // Written for a person to look at, into $TEMPIRO_SCREENS (default build/screens).
    std::string save(const std::string& name) const {
        const char* env = std::getenv("TEMPIRO_SCREENS");
        std::string dir = env && *env ? env : TEMPIRO_BINARY_DIR "/screens";
        g_mkdir_with_parents(dir.c_str(), 0755);
        std::string path = dir + "/" + name + ".png";
        // Both locale runs of the suite write here at once: never show a half file.
        std::string part = path + "." + std::to_string(getpid()) + ".part";
        EXPECT_EQ(cairo_surface_write_to_png(surface, part.c_str()), CAIRO_STATUS_SUCCESS) << part;
        EXPECT_EQ(g_rename(part.c_str(), path.c_str()), 0) << path;
        return path;
    }
};

struct PaintTest : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        set_film_run(timer);
        display.legend = key_legend(); // as the program sets it
    }
    DisplayModel model(std::int64_t tick = 0) { return build_display_model(timer, display, tick); }
    void expect_doubled(const char* what, double scale, double device_ratio);
};

// The colour of a text's own pixels in a box, the box given as a Rect.
Box ink_in(const Canvas& c, Rgb colour, const Rect& r, bool text = true) {
    return c.bounds(colour, r.x, r.y, r.right(), r.bottom(), text);
}
// A line of text at y, across the surface.
Rect line_at(const DisplayLayout& l, int y, int width) {
    return {0, y, width, l.line};
}
// A spot of the panel no text reaches: its top right corner.
std::pair<int, int> panel_corner(const DisplayLayout& l) {
    return {l.panel.right() - 4, l.panel.y + 4};
}

TEST_F(PaintTest, PanelBlinksDuringAnAgitationOfTheSelectedStep) {
    set_running(timer, 1, 265, true, 5, -1);
    Canvas on(900, 680), off(900, 680);
    on.draw(model(0));
    off.draw(model(450));
    const DisplayLayout l = layout_of(model(0), 900, 680);
    const Rect& cd = l.countdown;
    const auto [cx, cy] = panel_corner(l);
    EXPECT_EQ(on.at(cx, cy), palette::panel_blink);
    EXPECT_EQ(off.at(cx, cy), palette::panel);
    EXPECT_EQ(on.at(l.panel.x + 2, l.panel.bottom() - 2), palette::panel_blink);
    // Outside the panel nothing blinks.
    EXPECT_EQ(on.at(l.panel.x - 5, cy), palette::background);
    EXPECT_EQ(on.at(cx, l.panel.bottom() + 2), palette::background);
    for (const Canvas* c : {&on, &off}) {
        EXPECT_GT(c->count(palette::orange, cd.x, cd.y, cd.right(), cd.bottom()), 1000);
        EXPECT_EQ(c->count(palette::white, cd.x, cd.y, cd.right(), cd.bottom()), 0);
    }
    // The banner replaces the state word, in orange, on both halves.
    EXPECT_GT(off.count(palette::orange, l.panel.x, l.banner_y, 600, l.banner_y + l.title_line),
              100);
}

TEST_F(PaintTest, CountdownColourFollowsTheStepState) {
    struct Case {
        const char* name;
        void (*prepare)(Scene);
        Rgb colour;
    };
    const Case cases[] = {
        {"ready", [](Scene) {}, palette::white},
        {"running between agitations", [](Scene c) { set_running(c.timer, 1, 260, false, 0, 50); },
         palette::white},
        {"finished", [](Scene c) { set_finished(c.timer, 1); }, palette::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_film_run(timer);
        c.prepare({timer, display});
        Canvas canvas(900, 680);
        canvas.draw(model());
        const DisplayLayout l = layout_of(model(), 900, 680);
        const Rect& cd = l.countdown;
        EXPECT_GT(canvas.count(c.colour, cd.x, cd.y, cd.right(), cd.bottom()), 1000);
        EXPECT_EQ(canvas.count(palette::orange, cd.x, cd.y, cd.right(), cd.bottom()), 0);
        const auto [cx, cy] = panel_corner(l);
        EXPECT_EQ(canvas.at(cx, cy), palette::panel);
    }
}

TEST_F(PaintTest, RowsStopAtTheFirstThatDoesNotFit) {
    for (int i = 0; i < 4; ++i)
        timer.steps.push_back(run_step("Supplément", 30));
    for (size_t i = 0; i < timer.steps.size(); ++i)
        set_finished(timer, static_cast<int>(i));
    // Rows are drawn while they fit above the bottom margin; a taller window
    // shows more of them (the digits are held by the width), and the
    // smallest still a few.
    int shown_before = 0;
    for (int height : {480, 680, 800, 1000, 1400}) {
        SCOPED_TRACE(height);
        Canvas canvas(900, height);
        const DisplayModel m = model();
        canvas.draw(m);
        const DisplayLayout l = layout_of(m, 900, height);
        int drawn = 0;
        for (int i = 0; i < 14; ++i) {
            int top = l.first_row + i * l.row_height;
            if (canvas.count_text(palette::red, l.row_x, top, 400, top + l.row_height) > 0) ++drawn;
        }
        EXPECT_EQ(drawn, std::min(l.rows, 14));
        EXPECT_LE(l.first_row + l.rows * l.row_height, height);
        EXPECT_GE(drawn, shown_before);
        EXPECT_GE(drawn, height >= 680 ? kRowsKept : 3) << "the rows kept beside the digits";
        shown_before = drawn;
    }
}

// Twice the window, or a screen of twice the pixel density: twice everything.
TEST_F(PaintTest, EverythingDoublesAtScaleTwo) {
    struct Case {
        const char* what;
        double scale, device_ratio;
    };
    for (Case c : {Case{"screen of density 2", 2.0, 2.0}, Case{"window twice as large", 1.0, 1.0}})
        expect_doubled(c.what, c.scale, c.device_ratio);
}

void PaintTest::expect_doubled(const char* what, double scale, double device_ratio) {
    SCOPED_TRACE(what);
    timer.selected = 1;
    display.scale = 1.0;
    Canvas one(900, 680), two(1800, 1360);
    const DisplayModel m1 = model();
    one.draw(m1);
    display.scale = scale;
    DisplayModel m2 = model();
    m2.device_ratio = device_ratio;
    two.draw(m2);
    const DisplayLayout a = layout_of(m1, 900, 680), b = layout_of(m2, 1800, 1360);

    // Panel and selected-row rectangles at doubled corners.
    EXPECT_NEAR(b.panel.x, 2 * a.panel.x, 2);
    EXPECT_NEAR(b.panel.y, 2 * a.panel.y, 3);
    EXPECT_NEAR(b.panel.right(), 2 * a.panel.right(), 2);
    // Each line's height is rounded on its own: a pixel here and there.
    EXPECT_NEAR(b.panel.bottom(), 2 * a.panel.bottom(), 2 + a.panel.bottom() / 40);
    EXPECT_EQ(one.at(a.panel.x, a.panel.y), palette::panel);
    EXPECT_EQ(one.at(a.panel.x - 1, a.panel.y - 1), palette::background);
    EXPECT_EQ(two.at(b.panel.x, b.panel.y), palette::panel);
    EXPECT_EQ(two.at(b.panel.x - 1, b.panel.y - 1), palette::background);
    EXPECT_NEAR(b.first_row + b.row_height, 2 * (a.first_row + a.row_height),
                2 + (a.first_row + a.row_height) / 40);
    EXPECT_EQ(one.at(a.panel.x + 5, a.first_row + a.row_height + 1), palette::highlight); // row 2
    EXPECT_EQ(two.at(b.panel.x + 5, b.first_row + b.row_height + 1), palette::highlight);
    EXPECT_EQ(b.text_px, 2 * a.text_px);
    EXPECT_EQ(b.title_px, 2 * a.title_px);
    EXPECT_NEAR(b.countdown_px, 2 * a.countdown_px, 2);

    // Texts: the countdown and the title twice as large, at twice the place.
    struct Probe {
        const char* what;
        Rgb colour;
        Rect at_one, at_two;
    };
    const Probe probes[] = {
        {"countdown", palette::white, a.countdown, b.countdown},
        {"title",
         palette::amber,
         {0, 0, 900, a.title_y + a.title_line},
         {0, 0, 1800, b.title_y + b.title_line}},
        {"information line", palette::grey, line_at(a, a.info_y, 600), line_at(b, b.info_y, 1200)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        Box x = ink_in(one, p.colour, p.at_one);
        Box y = ink_in(two, p.colour, p.at_two);
        ASSERT_FALSE(x.empty());
        ASSERT_FALSE(y.empty());
        EXPECT_NEAR(y.x0, 2 * x.x0, 4);
        EXPECT_NEAR(y.y0, 2 * x.y0, 3 + x.y0 / 40);
        EXPECT_NEAR(y.width(), 2 * x.width(), 3 + x.width() / 20);
        EXPECT_NEAR(y.height(), 2 * x.height(), 4);
    }
}

// Texts are drawn straight onto their panel: no black box behind any of them.
TEST_F(PaintTest, NoTextSitsOnABlackBox) {
    struct Case {
        const char* name;
        void (*prepare)(Scene);
    };
    const Case cases[] = {
        {"ready", [](Scene) {}},
        {"agitating", [](Scene c) { set_running(c.timer, 1, 265, true, 5, -1); }},
        {"chooser",
         [](Scene c) {
             c.timer.scenarios = {{1, "Un"}, {7, "HP5+ Ilfosol 3 1+9 20 °C"}, {9, "Trois"}};
             c.display.chooser.open = true;
             c.display.chooser.highlight = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_film_run(timer);
        display.chooser = {};
        c.prepare({timer, display});
        Canvas canvas(900, 680);
        canvas.draw(model());
        EXPECT_EQ(canvas.count(palette::black, 0, 0, 900, 680), 0);
        // The texts are there all the same.
        if (!display.chooser.open) {
            const DisplayLayout l = layout_of(model(), 900, 680);
            EXPECT_GT(canvas.count_text(palette::grey, 30, l.legend.front().y, 870,
                                        l.legend.back().y + l.line),
                      100); // help lines
        }
    }
}

TEST_F(PaintTest, ChooserVeilsTheDisplayAndFramesItsRows) {
    timer.scenarios = {{1, "Un"}, {7, "HP5+ Ilfosol 3 1+9 20 °C"}, {9, "Trois"}};
    display.chooser.open = true;
    display.chooser.highlight = 2;
    Canvas canvas(900, 680);
    canvas.draw(model());
    ChooserBox b = chooser_box(900, 680, 1.0, 3);
    EXPECT_EQ(b.x, 130);
    EXPECT_EQ(b.y, 223);
    EXPECT_EQ(b.h, 234);
    // The background seen through black at 170 / 255.
    Rgb veiled = canvas.at(5, 5);
    EXPECT_NEAR(veiled.r, 22 * 85 / 255.0, 1);
    EXPECT_NEAR(veiled.g, 24 * 85 / 255.0, 1);
    EXPECT_NEAR(veiled.b, 28 * 85 / 255.0, 1);
    EXPECT_EQ(canvas.at(b.x - 1, b.y - 1), palette::amber);
    EXPECT_EQ(canvas.at(b.x + b.w + 1, b.y + b.h + 1), palette::amber);
    EXPECT_NE(canvas.at(b.x - 3, b.y - 3), palette::amber);
    EXPECT_EQ(canvas.at(b.x + 3, b.y + 3), palette::panel);
    // Row highlight on the third row only.
    int row_top = b.y + 70 + 2 * 38;
    EXPECT_EQ(canvas.at(b.x + 14, row_top - 3), palette::highlight);
    EXPECT_EQ(canvas.at(b.x + 14, row_top - 3 - 38), palette::panel);
    EXPECT_EQ(canvas.at(b.x + 11, row_top - 3), palette::panel);
}

TEST_F(PaintTest, TheChooserStaysInsideTheSmallestWindow) {
    timer.scenarios = {{1, "Un"}, {7, "HP5+ Ilfosol 3 1+9 20 °C"}, {9, "Trois"}};
    display.chooser.open = true;
    display.chooser.highlight = 2;
    chooser_fit(timer, display, 150);
    DisplayModel m = model();
    ASSERT_EQ(m.chooser.rows.size(), 1u);
    EXPECT_EQ(m.chooser.rows[0], "Trois");
    // At scale 1 it keeps its minimum width S(320) and its top S(10).
    ChooserBox b = chooser_box(400, 150, 1.0, 1);
    EXPECT_EQ(b.w, 320);
    EXPECT_EQ(b.y, 10);
    // Narrower than that minimum, it shrinks to the surface.
    b = chooser_box(300, 150, 1.0, 1);
    EXPECT_EQ(b.w, 292);
    EXPECT_EQ(b.x, 4);

    for (double scale : {1.0, 3.0, 6.0}) {
        SCOPED_TRACE(scale);
        display.scale = scale;
        double l = layout_scale(kMinWindowWidth, kMinWindowHeight, scale);
        chooser_fit(timer, display, kMinWindowHeight, l);
        Canvas canvas(kMinWindowWidth, kMinWindowHeight);
        canvas.draw(model());
        ChooserBox c =
            chooser_box(kMinWindowWidth, kMinWindowHeight, l, chooser_shown_rows(timer, display));
        EXPECT_GE(c.x - scaled_length(2, l), 0);
        EXPECT_LE(c.x + c.w + scaled_length(2, l), kMinWindowWidth);
        EXPECT_GE(c.y, scaled_length(10, l));
        EXPECT_LE(c.y + c.h + scaled_length(2, l), kMinWindowHeight);
        EXPECT_EQ(canvas.at(c.x + c.w / 2, c.y - 1), palette::amber); // the frame, whole
        EXPECT_EQ(canvas.at(c.x + c.w / 2, c.y + c.h), palette::amber);
    }
}

TEST_F(PaintTest, WithoutStepsTheHelpTheInformationAndTheNoticeShow) {
    struct Case {
        const char* name;
        bool scenario;
    };
    for (Case c : {Case{"scenario without steps", true}, Case{"no active scenario", false}}) {
        SCOPED_TRACE(c.name);
        set_film_run(timer);
        timer.steps.clear();
        if (!c.scenario) {
            timer = TimerState{};
            timer.title = "Aucun scénario actif";
        }
        Canvas canvas(900, 680);
        canvas.draw(model());
        const DisplayLayout l = layout_of(model(), 900, 680);
        EXPECT_GT(canvas.count_text(palette::amber, 0, 0, 900, l.title_y + l.title_line), 50);
        EXPECT_GT(canvas.count_text(palette::grey, 30, l.legend.front().y, 870, l.rule_y), 300);
        EXPECT_GT(canvas.count_text(palette::grey, 30, l.info_y, 870, l.info_y + l.line), 50);
        // The notice, centred under the header.
        Box notice = ink_in(canvas, palette::white, l.notice);
        ASSERT_FALSE(notice.empty());
        EXPECT_NEAR((notice.x0 + notice.x1) / 2, 450, 6);
        EXPECT_NEAR((notice.y0 + notice.y1) / 2, l.notice.y + l.notice.h / 2, 6);
        EXPECT_EQ(canvas.count(palette::panel, 0, 0, 900, 680), 0);
    }
}

TEST_F(PaintTest, PositionAndMutedNoticeAreRightAligned) {
    timer.flags.muted = true;
    Canvas canvas(900, 680);
    canvas.draw(model());
    const DisplayLayout l = layout_of(model(), 900, 680);
    Box position = canvas.bounds(palette::grey, 600, l.title_y, 900, l.title_y + l.title_line);
    ASSERT_FALSE(position.empty());
    EXPECT_LE(position.x1, 870);
    EXPECT_GE(position.x1, 866);
    Box muted = canvas.bounds(palette::orange, 450, l.info_y, 900, l.info_y + l.line);
    ASSERT_FALSE(muted.empty());
    EXPECT_LE(muted.x1, 870);
    EXPECT_GE(muted.x1, 866);
}

// Long names are cut with an ellipsis before the field on their right.
TEST_F(PaintTest, LongNamesStopBeforeTheNextField) {
    timer.steps[1].Label = std::string(300, 'W');
    timer.steps[1].RemainingSec = 100; // paused: "pause" before "agit." and the time
    timer.steps[1].State = StepState::Paused;
    timer.title = std::string(300, 'M');
    timer.flags.muted = true;
    show_status(sv, timer, std::string(200, 'e'));
    Canvas canvas(900, 680);
    const DisplayModel m = model(timer.status.shown_at_tick);
    canvas.draw(m);
    const DisplayLayout l = layout_of(m, 900, 680);
    const int title_bottom = l.title_y + l.title_line;
    // Title before the position "2 / 3".
    Box position = canvas.bounds(palette::grey, 700, l.title_y, 900, title_bottom);
    Box title = canvas.bounds(palette::amber, 0, l.title_y, 900, title_bottom);
    ASSERT_FALSE(position.empty());
    ASSERT_FALSE(title.empty());
    EXPECT_LT(title.x1, position.x0 - 4);
    // Status message before the muted notice.
    Box muted = canvas.bounds(palette::orange, 450, l.info_y, 900, l.info_y + l.line);
    Box status = canvas.bounds(palette::amber, 0, l.info_y, 900, l.info_y + l.line);
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(status.x1, muted.x0 - 4);
    // Selected label inside the panel.
    const int label_bottom = l.label_y + l.title_line;
    const int inner_right = l.panel.right() - l.inset;
    EXPECT_EQ(canvas.count_text(palette::white, inner_right + 1, l.label_y, 900, label_bottom), 0);
    EXPECT_GT(
        canvas.count_text(palette::white, inner_right - 150, l.label_y, inner_right, label_bottom),
        0);
    // Row 2: label, then "pause", "agit." and the time, each whole.
    const int top = l.first_row + l.row_height, bottom = top + l.row_height;
    Box mark = canvas.bounds(palette::amber, 450, top, l.agit_x, bottom);
    ASSERT_FALSE(mark.empty());
    EXPECT_GT(canvas.count_text(palette::white, l.row_x, top, 300, bottom), 100);
    EXPECT_EQ(canvas.count_text(palette::white, mark.x0 - 10, top, mark.x0, bottom), 0);
    // From the mark on, the row looks as it does with a short name.
    std::string long_label = timer.steps[1].Label;
    timer.steps[1].Label = "Révélateur";
    Canvas short_name(900, 680);
    short_name.draw(model(timer.status.shown_at_tick));
    timer.steps[1].Label = long_label;
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = mark.x0 - 2; x < 870; ++x)
            if (!(canvas.at(x, y) == short_name.at(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(canvas.count_text(palette::amber, l.time_x, top, 870, bottom), 20); // the time
    const auto [cx, cy] = panel_corner(l);
    EXPECT_EQ(canvas.at(cx, (l.label_y + l.countdown.y) / 2 + 30),
              palette::panel); // nothing wrapped
    (void)cy;

    // Chooser names stay inside its frame.
    timer.scenarios = {{1, std::string(200, 'W')}, {7, "HP5+"}};
    display.chooser.open = true;
    display.chooser.highlight = 0;
    Canvas chooser(900, 680);
    chooser.draw(model());
    ChooserBox b = chooser_box(900, 680, 1.0, 2);
    EXPECT_GT(chooser.count_text(palette::white, b.x, b.y, b.x + b.w, b.y + b.h), 100);
    EXPECT_EQ(chooser.count_text(palette::white, b.x + b.w - 20, b.y, 900, b.y + b.h), 0);
}

// The layout counts on Arial's widths (or its metric twin's): the painter's
// font must measure the program's texts as the layout does.
TEST_F(PaintTest, ThePaintersFontHasTheWidthsTheLayoutCountsOn) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    struct Case {
        std::string text;
        bool bold;
    };
    std::vector<Case> cases = {
        {"06:30", true}, {"01:05:30", true}, {"Étape sélectionnée : Révélateur", true}};
    for (const auto& group : key_legend().groups)
        for (const std::string& entry : group)
            cases.push_back({entry, false});
    cases.push_back({key_legend().held_rule, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, "Arial");
        pango_font_description_set_weight(font, c.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(font, 100 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout, c.text.c_str(), -1);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        const int expected = arial_text_width(c.text, 100, c.bold);
        EXPECT_NEAR(logical.width, expected, 2 + expected / 50);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(PaintTest, ABrokenContextIsLeftAlone) {
    Canvas canvas(100, 100);
    cairo_t* cr = cairo_create(canvas.surface);
    cairo_restore(cr); // without a save: the context is now in error
    ASSERT_NE(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    draw_main_display(cr, 100, 100, model());
    cairo_destroy(cr);
    draw_main_display(nullptr, 100, 100, model());
    cairo_surface_flush(canvas.surface);
    EXPECT_EQ(canvas.raw(50, 50), 0u); // still transparent
}

// Text layouts are kept between draws; a draw must not depend on what was
// drawn before it.
TEST_F(PaintTest, ADrawDependsOnlyOnItsModel) {
    auto pixels = [](const Canvas& c) {
        const unsigned char* d = cairo_image_surface_get_data(c.surface);
        return std::string(reinterpret_cast<const char*>(d),
                           static_cast<size_t>(cairo_image_surface_get_stride(c.surface)) * c.h);
    };
    DisplayModel first = model();
    Canvas a(900, 680), b(900, 680), c(900, 680);
    a.draw(first);
    set_running(timer, 1, 100, true, 3, -1);
    display.scale = 2.0;
    timer.steps[1].Label = "Révélateur Xtol";
    b.draw(model());
    c.draw(first);
    EXPECT_NE(pixels(a), pixels(b));
    EXPECT_EQ(pixels(a), pixels(c));

    // A transformed context lays text out afresh and puts it where the
    // transformation says.
    Canvas d(900, 680);
    cairo_t* cr = cairo_create(d.surface);
    cairo_translate(cr, 0, 10);
    draw_main_display(cr, 900, 680, first);
    cairo_destroy(cr);
    Box moved = d.bounds(palette::amber, 0, 0, 900, 60);
    Box plain = a.bounds(palette::amber, 0, 0, 900, 60);
    EXPECT_EQ(moved.y0, plain.y0 + 10);
    EXPECT_EQ(moved.x0, plain.x0);
}

// The states of the display a user meets, set by hand on a film run.
struct State {
    const char* name;
    void (*prepare)(Scene);
};
const State kStates[] = {
    {"ready", [](Scene) {}},
    {"paused",
     [](Scene c) {
         c.timer.steps[1].RemainingSec = 212;
         c.timer.steps[1].State = StepState::Paused;
     }},
    {"running",
     [](Scene c) {
         set_finished(c.timer, 0);
         set_running(c.timer, 1, 275, false, 0, 25);
     }},
    {"agitating",
     [](Scene c) {
         set_finished(c.timer, 0);
         set_running(c.timer, 1, 265, true, 5, -1);
         c.timer.flags.muted = true;
     }},
    {"finished",
     [](Scene c) {
         set_finished(c.timer, 0);
         set_finished(c.timer, 1);
         c.timer.steps[1].DurationSec = 420; // corrected for a colder bath
         c.timer.steps[1].SessionCorrected = true;
         set_running(c.timer, 3, 200, true, 4, -1);
         c.timer.status = {"Mélodie d'agitation rétablie", 0};
     }},
    {"warning", [](Scene) {}}, // the stock notice is passed to the model
    {"chooser_open",
     [](Scene c) {
         c.timer.scenarios.clear();
         const char* names[] = {
             "FP4+ ID-11 1+1",   "HP5+ Ilfosol 3 1+9 20 °C", "Tri-X Rodinal",
             "Delta 100 DD-X",   "Pan F+ Perceptol",         "Acros HC-110 B",
             "TMax 400 Xtol",    "Kentmere 400 Adox",        "Fomapan 100 R09",
             "Ortho 80 Ilfosol", "Delta 3200 Microphen",     "Procédé C-41 38 °C"};
         for (int i = 0; i < 12; ++i)
             c.timer.scenarios.push_back({i + 1, names[i]});
         c.timer.scenario_id = 10;
         c.display.chooser.open = true;
         c.display.chooser.highlight = 9;
     }},
    {"no_steps", [](Scene c) { c.timer.steps.clear(); }},
    {"no_scenario",
     [](Scene c) {
         c.timer = TimerState{};
         c.timer.title = "Aucun scénario actif";
     }},
};
constexpr const char* kStockNotice =
    "Révélateur réutilisé : 6 films déjà passés, temps allongé de 10 % (voir le mémo)";

struct StatePaintTest : PaintTest {
    // The frame of one state at W x H, chooser fitted as the window does it.
    DisplayModel scene(const State& s, int w, int h, bool night, std::int64_t tick = 100) {
        set_film_run(timer);
        display.scale = 1.0;
        timer.flags.muted = false;
        timer.status = {};
        display.chooser = {};
        display.night_mode = night;
        s.prepare({timer, display});
        chooser_fit(timer, display, h, layout_scale(w, h, display.scale));
        bool warning = std::string(s.name) == "warning";
        return build_display_model(timer, display, tick, warning ? kStockNotice : "");
    }
};

// From the smallest window to 4K, from scale 0.5 to 6: nothing is drawn
// outside the window, and the countdown is whole, inside its box.
TEST_F(StatePaintTest, TheCountdownIsWholeInsideEveryWindowAtEveryScale) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{kMinWindowWidth, kMinWindowHeight},
                          {800, 600},
                          {900, 680},
                          {1400, 1000},
                          {1920, 1080},
                          {2560, 1440},
                          {3840, 2160},
                          {kMinWindowWidth, 1600}, // tall and narrow
                          {3840, kMinWindowHeight}};
    const double scales[] = {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0};
    // The shape of the digits' ink at the reference size: a cut countdown
    // would change it.
    Canvas reference(900, 680);
    timer.selected = 2;                          // no agitation line under the digits
    timer.steps[2].Label = std::string(80, 'W'); // a long name everywhere
    reference.draw(model());
    // Exact colour: the digits' cores, not the grey words near them.
    Box ref = ink_in(reference, palette::white, layout_of(model(), 900, 680).countdown, false);
    ASSERT_FALSE(ref.empty());
    double ref_ratio = double(ref.width()) / ref.height();

    const int margin = 40; // drawn into a larger surface: whatever lands here overflowed
    for (Size z : sizes)
        for (double scale : scales) {
            SCOPED_TRACE(std::to_string(z.w) + " x " + std::to_string(z.h) + " at scale " +
                         std::to_string(scale));
            display.scale = scale;
            timer.scenarios = {{3, std::string(60, 'M')}, {7, "HP5+"}, {9, "Tri-X"}};
            timer.flags.muted = true;
            set_running(timer, 3, 200, false, 0, 20); // another step runs: the right-hand note
            Canvas canvas(z.w + margin, z.h + margin);
            cairo_t* cr = cairo_create(canvas.surface);
            const DisplayModel m = model();
            draw_main_display(cr, z.w, z.h, m);
            cairo_destroy(cr);
            cairo_surface_flush(canvas.surface);
            int outside = 0;
            for (int y = 0; y < z.h + margin; ++y)
                for (int x = (y < z.h ? z.w : 0); x < z.w + margin; ++x)
                    if (canvas.raw(x, y) != 0) ++outside;
            EXPECT_EQ(outside, 0);
            if (outside && std::getenv("TEMPIRO_DEBUG_SHOTS"))
                canvas.save("overflow_" + std::to_string(z.w) + "x" + std::to_string(z.h) + "_" +
                            std::to_string(scale));

            const DisplayLayout l = layout_of(m, z.w, z.h);
            EXPECT_GE(l.text_px, kMinTextPx) << "no text below 12 px";
            const Rect box = l.countdown;
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.right(), z.w);
            EXPECT_LE(box.bottom(), z.h);
            Box ink = canvas.bounds(palette::white, box.x, box.y, box.right(), box.bottom(), false);
            ASSERT_FALSE(ink.empty());
            EXPECT_GT(ink.x0, box.x);
            EXPECT_LT(ink.x1, box.right() - 1);
            EXPECT_GT(ink.y0, box.y);
            EXPECT_LT(ink.y1, box.bottom() - 1);
            EXPECT_NEAR(double(ink.width()) / ink.height(), ref_ratio, 0.12 * ref_ratio);
        }
}

TEST_F(StatePaintTest, DigitsAreTwiceAsTallInAWindowTwiceAsLarge) {
    auto digits_height = [&](int w, int h) {
        Canvas canvas(w, h);
        const DisplayModel m = scene(kStates[0], w, h, false);
        canvas.draw(m);
        return ink_in(canvas, palette::white, layout_of(m, w, h).countdown, false).height();
    };
    int small = digits_height(900, 680), large = digits_height(1800, 1360);
    EXPECT_GT(small, 40);
    EXPECT_NEAR(large, 2 * small, 3);
}

// By night: no green or blue light in any state, and the states still tell
// themselves apart by brightness and blinking.
TEST_F(StatePaintTest, NightFramesAreRedOnlyAndTheStatesDiffer) {
    struct Frame {
        std::string name;
        std::vector<int> red; // the red level of every pixel
    };
    auto red_of = [](const Canvas& c) {
        std::vector<int> v(static_cast<size_t>(c.w * c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                v[static_cast<size_t>(y * c.w + x)] = c.at(x, y).r;
        return v;
    };
    std::vector<Frame> frames;
    for (const State& s : kStates) {
        for (std::int64_t tick : {100, 550}) { // both halves of the blink
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(tick));
            Canvas canvas(900, 680);
            canvas.draw(scene(s, 900, 680, true, tick));
            int max_gb = 0;
            for (int y = 0; y < canvas.h; ++y)
                for (int x = 0; x < canvas.w; ++x) {
                    Rgb p = canvas.at(x, y);
                    max_gb = std::max({max_gb, p.g, p.b});
                }
            EXPECT_LE(max_gb, 255 * 3 / 100);
            frames.push_back({std::string(s.name) + (tick == 100 ? "" : " (off)"), red_of(canvas)});
        }
    }
    // Every pair of states differs over a visible part of the screen.
    auto differing = [](const Frame& a, const Frame& b) {
        int n = 0;
        for (size_t i = 0; i < a.red.size(); ++i)
            if (std::abs(a.red[i] - b.red[i]) >= 40) ++n;
        return n;
    };
    for (size_t i = 0; i < frames.size(); i += 2)
        for (size_t j = i + 2; j < frames.size(); j += 2) {
            SCOPED_TRACE(frames[i].name + " / " + frames[j].name);
            EXPECT_GT(differing(frames[i], frames[j]), 300);
        }
    // Agitating blinks, the others hold still.
    auto frame = [&](const std::string& name) -> const Frame& {
        for (const Frame& f : frames)
            if (f.name == name) return f;
        ADD_FAILURE() << name;
        return frames.front();
    };
    EXPECT_GT(differing(frame("agitating"), frame("agitating (off)")), 50000);
    EXPECT_LT(differing(frame("ready"), frame("ready (off)")), 10);
    EXPECT_LT(differing(frame("running"), frame("running (off)")), 10);

    // At a glance: the running countdown brighter than one at rest, a
    // finished step framed, a warning underlined.
    auto night = [&](const State& s) {
        auto c = std::make_unique<Canvas>(900, 680);
        c->draw(scene(s, 900, 680, true));
        return c;
    };
    const DisplayLayout l = layout_of(scene(kStates[0], 900, 680, true), 900, 680);
    auto ready = night(kStates[0]);
    auto running = night(kStates[2]);
    auto finished = night(kStates[4]);
    auto warning = night(kStates[5]);
    auto peak = [&l](const Canvas& c) { // the digits only
        int m = 0;
        for (int y = l.countdown.y; y < l.countdown.bottom(); ++y)
            for (int x = 300; x < 600; ++x)
                m = std::max(m, c.at(x, y).r);
        return m;
    };
    EXPECT_GE(peak(*running) - peak(*ready), 50);
    const int side_y = l.panel.y + l.panel.h / 2;
    EXPECT_EQ(finished->at(l.panel.x + 1, side_y), kNightPalette.frame);
    EXPECT_NE(ready->at(l.panel.x + 1, side_y), kNightPalette.frame);
    Box under =
        warning->bounds(kNightPalette.warning, 30, l.info_y, 870, l.info_y + l.line + 4, false);
    ASSERT_FALSE(under.empty());
    EXPECT_GT(under.width(), 200);
}

// Each state of the display, by day and by night, at the default size and
// at full HD, for a person to review.
TEST_F(StatePaintTest, WritesScreensForReview) {
    struct Size {
        int w, h;
    };
    for (bool night : {false, true})
        for (Size z : {Size{640, 480}, Size{900, 680}, Size{1920, 1080}})
            for (const State& s : kStates) {
                std::string name = std::string("display_") + (night ? "night_" : "day_") + s.name +
                                   "_" + std::to_string(z.w) + "x" + std::to_string(z.h);
                SCOPED_TRACE(name);
                Canvas canvas(z.w, z.h);
                canvas.draw(scene(s, z.w, z.h, night));
                std::string path = canvas.save(name);
                EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR));
            }
}

// Full screen at 1920 x 1080 the digits stand at least a quarter of the
// height, at 640 x 480 at least 80 px, memo open or not, by day and by
// night; the texts never go below 12 px; the memo's strip is left empty.
TEST_F(StatePaintTest, TheCountdownIsSizedForTheRoom) {
    struct Case {
        int w, h;
        MemoRoom memo;
        int min_digits;
    };
    const Case cases[] = {
        {1920, 1080, {}, 270},
        {1920, 1080, {MemoRoom::Right, 648}, 270},
        {640, 480, {}, 80},
        {1280, 1024, {}, 256},
        {1280, 1024, {MemoRoom::Right, 648}, 120},
        {900, 1600, {MemoRoom::Bottom, 600}, 150},
    };
    for (const Case& c : cases)
        for (bool night : {false, true})
            for (int state : {0, 2, 3}) { // ready, running, agitating
                SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " memo " +
                             std::to_string(c.memo.size) + (night ? " night " : " day ") +
                             kStates[state].name);
                DisplayModel m = scene(kStates[state], c.w, c.h, night);
                m.memo = c.memo;
                Canvas canvas(c.w, c.h);
                canvas.draw(m);
                const DisplayLayout l = layout_of(m, c.w, c.h);
                const Palette& k = palette_for(night);
                Rgb digits = state == 0   ? k.countdown_ready
                             : state == 2 ? k.countdown_running
                                          : k.countdown_agitating;
                Box ink = ink_in(canvas, digits, l.countdown, false);
                ASSERT_FALSE(ink.empty());
                EXPECT_GE(ink.height(), c.min_digits);
                EXPECT_GE(l.text_px, kMinTextPx);
                const LegendLine& first = l.legend.front();
                Box legend =
                    canvas.bounds(k.grey, l.margin, first.y, l.area.right(), first.y + l.line);
                EXPECT_GE(legend.height(), kMinTextPx * 8 / 10) << "the legend's letters";
                if (c.memo.side == MemoRoom::Right) {
                    EXPECT_EQ(canvas.count(k.background, l.area.right(), 0, c.w, c.h),
                              (c.w - l.area.right()) * c.h);
                }
                if (c.memo.side == MemoRoom::Bottom) {
                    EXPECT_EQ(canvas.count(k.background, 0, l.area.bottom(), c.w, c.h),
                              (c.h - l.area.bottom()) * c.w);
                }
                if (state == 3 && c.w == 1920 && c.memo.side == MemoRoom::Right)
                    canvas.save(std::string("display_memo_") + (night ? "night" : "day") +
                                "_1920x1080");
            }
}

} // namespace
} // namespace tempiro::test
