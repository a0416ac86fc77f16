#include "ui/paint/display.h"

#include "app/commands.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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

// The countdown box at scale 1 on a 900-wide surface.
constexpr int kCdX0 = 30, kCdY0 = 150, kCdX1 = 870, kCdY1 = 295;

TEST_F(PaintTest, PanelBlinksDuringAnAgitationOfTheSelectedStep) {
    set_running(timer, 1, 265, true, 5, -1);
    Canvas on(900, 680), off(900, 680);
    on.draw(model(0));
    off.draw(model(450));
    // A corner of the panel that no text reaches.
    EXPECT_EQ(on.at(860, 110), palette::panel_blink);
    EXPECT_EQ(off.at(860, 110), palette::panel);
    EXPECT_EQ(on.at(35, 295), palette::panel_blink);
    // Outside the panel nothing blinks.
    EXPECT_EQ(on.at(20, 110), palette::background);
    EXPECT_EQ(on.at(860, 305), palette::background);
    for (const Canvas* c : {&on, &off}) {
        EXPECT_GT(c->count(palette::orange, kCdX0, kCdY0, kCdX1, kCdY1), 1000);
        EXPECT_EQ(c->count(palette::white, kCdX0, kCdY0, kCdX1, kCdY1), 0);
    }
    // The banner replaces the state word, in orange, on both halves.
    EXPECT_GT(off.count(palette::orange, 50, 148, 600, 170), 100);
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
        EXPECT_GT(canvas.count(c.colour, kCdX0, kCdY0, kCdX1, kCdY1), 1000);
        EXPECT_EQ(canvas.count(palette::orange, kCdX0, kCdY0, kCdX1, kCdY1), 0);
        EXPECT_EQ(canvas.at(860, 110), palette::panel);
    }
}

TEST_F(PaintTest, RowsStopAtTheFirstThatDoesNotFit) {
    for (int i = 0; i < 4; ++i)
        timer.steps.push_back(run_step("Supplément", 30));
    for (size_t i = 0; i < timer.steps.size(); ++i)
        set_finished(timer, static_cast<int>(i));
    // 900 wide: the layout stays at scale 1 however tall the window is, and
    // rows are drawn while their top is at most H - 54.
    struct Case {
        int height, rows;
    };
    for (Case c : {Case{680, 9}, Case{689, 9}, Case{690, 10}, Case{723, 10}, Case{724, 11}}) {
        SCOPED_TRACE(c.height);
        Canvas canvas(900, c.height);
        canvas.draw(model());
        int drawn = 0;
        for (int i = 0; i < 14; ++i) {
            int top = 330 + i * 34;
            if (canvas.count_text(palette::red, 48, top, 400, top + 34) > 0) ++drawn;
        }
        EXPECT_EQ(drawn, c.rows);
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
    one.draw(model());
    display.scale = scale;
    DisplayModel m2 = model();
    m2.device_ratio = device_ratio;
    two.draw(m2);

    // Panel and selected-row rectangles at doubled corners.
    EXPECT_EQ(one.at(30, 100), palette::panel);
    EXPECT_EQ(one.at(29, 99), palette::background);
    EXPECT_EQ(two.at(60, 200), palette::panel);
    EXPECT_EQ(two.at(59, 199), palette::background);
    EXPECT_EQ(one.at(869, 299), palette::panel);
    EXPECT_EQ(two.at(1739, 599), palette::panel);
    EXPECT_EQ(two.at(1740, 600), palette::background);
    EXPECT_EQ(one.at(35, 361), palette::highlight); // row 2: top 364 - 3
    EXPECT_EQ(one.at(35, 360), palette::background);
    EXPECT_EQ(two.at(70, 722), palette::highlight);
    EXPECT_EQ(two.at(70, 721), palette::background);

    // Texts: the countdown and the title twice as large, at twice the place.
    struct Probe {
        const char* what;
        Rgb colour;
        int x0, y0, x1, y1; // at scale 1
    };
    const Probe probes[] = {
        {"countdown", palette::white, kCdX0, kCdY0, kCdX1, kCdY1},
        {"title", palette::amber, 0, 0, 900, 45},
        {"information line", palette::grey, 0, 78, 600, 98},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        Box a = one.bounds(p.colour, p.x0, p.y0, p.x1, p.y1);
        Box b = two.bounds(p.colour, 2 * p.x0, 2 * p.y0, 2 * p.x1, 2 * p.y1);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_NEAR(b.x0, 2 * a.x0, 3);
        EXPECT_NEAR(b.y0, 2 * a.y0, 3);
        EXPECT_NEAR(b.width(), 2 * a.width(), 2 + a.width() / 20);
        EXPECT_NEAR(b.height(), 2 * a.height(), 3);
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
            EXPECT_GT(canvas.count_text(palette::grey, 30, 44, 870, 78), 100); // help lines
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
        EXPECT_GT(canvas.count_text(palette::amber, 0, 0, 900, 45), 50);   // title
        EXPECT_GT(canvas.count_text(palette::grey, 30, 44, 870, 78), 300); // help lines
        EXPECT_GT(canvas.count_text(palette::grey, 30, 78, 870, 98), 50);  // information line
        // The notice, centred under the header.
        Box notice = canvas.bounds(palette::white, 0, 100, 900, 680);
        ASSERT_FALSE(notice.empty());
        EXPECT_NEAR((notice.x0 + notice.x1) / 2, 450, 6);
        EXPECT_NEAR((notice.y0 + notice.y1) / 2, 390, 6);
        EXPECT_EQ(canvas.count(palette::panel, 0, 0, 900, 680), 0);
    }
}

TEST_F(PaintTest, PositionAndMutedNoticeAreRightAligned) {
    timer.flags.muted = true;
    Canvas canvas(900, 680);
    canvas.draw(model());
    Box position = canvas.bounds(palette::grey, 600, 30, 900, 45);
    ASSERT_FALSE(position.empty());
    EXPECT_LE(position.x1, 870);
    EXPECT_GE(position.x1, 866);
    Box muted = canvas.bounds(palette::orange, 450, 78, 900, 98);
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
    canvas.draw(model(timer.status.shown_at_tick));
    // Title before the position "2 / 3".
    Box position = canvas.bounds(palette::grey, 700, 28, 900, 46);
    Box title = canvas.bounds(palette::amber, 0, 20, 900, 30);
    ASSERT_FALSE(position.empty());
    ASSERT_FALSE(title.empty());
    EXPECT_LT(title.x1, position.x0 - 4);
    // Status message before the muted notice.
    Box muted = canvas.bounds(palette::orange, 450, 78, 900, 98);
    Box status = canvas.bounds(palette::amber, 0, 78, 900, 98);
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(status.x1, muted.x0 - 4);
    // Selected label inside the panel.
    EXPECT_EQ(canvas.count_text(palette::white, 851, 110, 900, 140), 0);
    EXPECT_GT(canvas.count_text(palette::white, 700, 110, 850, 140), 0);
    // Row 2: label, then "pause", "agit." and the time, each whole.
    int top = 330 + 34;
    Box mark = canvas.bounds(palette::amber, 500, top, 700, top + 28);
    ASSERT_FALSE(mark.empty());
    EXPECT_GT(canvas.count_text(palette::white, 48, top, 300, top + 28), 100);
    EXPECT_EQ(canvas.count_text(palette::white, mark.x0 - 10, top, mark.x0, top + 28), 0);
    // From the mark on, the row looks as it does with a short name.
    std::string long_label = timer.steps[1].Label;
    timer.steps[1].Label = "Révélateur";
    Canvas short_name(900, 680);
    short_name.draw(model(timer.status.shown_at_tick));
    timer.steps[1].Label = long_label;
    int differing = 0;
    for (int y = top - 3; y < top + 31; ++y)
        for (int x = mark.x0 - 2; x < 870; ++x)
            if (!(canvas.at(x, y) == short_name.at(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(canvas.count_text(palette::amber, 720, top, 870, top + 28), 20); // the time
    EXPECT_EQ(canvas.at(860, 200), palette::panel);                            // nothing wrapped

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
    Box ref = reference.bounds(palette::white, kCdX0, kCdY0, kCdX1, kCdY1, false);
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
            draw_main_display(cr, z.w, z.h, model());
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

            double l = layout_scale(z.w, z.h, scale);
            Rect box = countdown_box(z.w, l);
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
        canvas.draw(scene(kStates[0], w, h, false));
        Rect box = countdown_box(w, layout_scale(w, h, 1.0));
        return canvas.bounds(palette::white, box.x, box.y, box.right(), box.bottom(), false)
            .height();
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
        Rgb at_countdown;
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
            frames.push_back({std::string(s.name) + (tick == 100 ? "" : " (off)"), red_of(canvas),
                              canvas.at(450, 222)});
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

    // At a glance: the countdown at rest, running and finished at three
    // clearly different brightnesses, a finished step framed, a warning
    // underlined.
    auto night = [&](const State& s) {
        auto c = std::make_unique<Canvas>(900, 680);
        c->draw(scene(s, 900, 680, true));
        return c;
    };
    auto ready = night(kStates[0]);
    auto running = night(kStates[2]);
    auto finished = night(kStates[4]);
    auto warning = night(kStates[5]);
    auto peak = [](const Canvas& c) { // the digits only
        int m = 0;
        for (int y = 180; y < 265; ++y)
            for (int x = 300; x < 600; ++x)
                m = std::max(m, c.at(x, y).r);
        return m;
    };
    EXPECT_GE(peak(*running) - peak(*ready), 80);
    EXPECT_GE(peak(*ready) - peak(*finished), 60);
    EXPECT_EQ(finished->at(31, 200), kNightPalette.frame);
    EXPECT_NE(ready->at(31, 200), kNightPalette.frame);
    Box under = warning->bounds(kNightPalette.warning, 30, 80, 870, 100, false);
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
        for (Size z : {Size{900, 680}, Size{1920, 1080}})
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

} // namespace
} // namespace tempiro::test
