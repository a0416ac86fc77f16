// Cost of one draw of the main display, against filling the same surface
// with a bare cairo_paint, at the sizes of a 1x, 2x and 4k screen. The
// layout follows the window, so the 4k frame carries text three times as
// large.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/paint/display.h"

namespace {

using namespace tempiro;
using Clock = std::chrono::steady_clock;

// A busy frame: the selected step agitating, ten rows, a status message.
DisplayModel busy_model(double scale) {
    DisplayModel m;
    m.scale = scale;
    m.blink_on = true;
    m.title = "HP5+ Ilfosol 3 1+9 20 °C";
    m.has_steps = true;
    m.position = "2 / 3";
    m.info = {"Mélodie d'agitation rétablie", palette::amber};
    m.panel = palette::panel_blink;
    m.selected_label = "Étape sélectionnée : Révélateur";
    m.agitation_banner = {"AGITATION / RETOURNEMENT   (encore 5 s)", palette::orange};
    m.countdown = {"04:25", palette::orange};
    m.agitation_summary = {"Agitation : 60 s au début, puis 10 s toutes les 60 s", palette::grey};
    const char* labels[] = {"Prémouillage", "Révélateur", "Bain d'arrêt", "Fixateur",
                            "Lavage 1",     "Lavage 2",   "Lavage 3",     "Agent mouillant",
                            "Séchage",      "Rangement"};
    for (int i = 0; i < 10; ++i) {
        DisplayRow r;
        char num[8];
        std::snprintf(num, sizeof num, "%02d. ", i + 1);
        r.label = {num + std::string(labels[i]), i == 1 ? palette::orange : palette::row_text};
        r.time = {i == 1 ? "04:25" : "05:00", i == 1 ? palette::green : palette::grey};
        r.selected = i == 1;
        r.agitated = i < 2 || i == 3;
        m.rows.push_back(r);
    }
    return m;
}

// Median time of one call, in microseconds, over batches of about 50 ms.
template <class F> double median_us(F&& f) {
    for (int i = 0; i < 5; ++i)
        f(); // fonts and glyph caches warm
    int per_batch = 1;
    for (;;) {
        auto t0 = Clock::now();
        for (int i = 0; i < per_batch; ++i)
            f();
        auto dt = std::chrono::duration<double>(Clock::now() - t0).count();
        if (dt > 0.05 || per_batch > (1 << 20)) break;
        per_batch *= 2;
    }
    std::vector<double> samples;
    for (int b = 0; b < 15; ++b) {
        auto t0 = Clock::now();
        for (int i = 0; i < per_batch; ++i)
            f();
        auto dt = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        samples.push_back(dt / per_batch);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void run(int w, int h, double scale) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    DisplayModel m = busy_model(scale);
    // As in a countdown: ten draws a second, the remaining time changes
    // every tenth draw.
    int frame = 0, remaining = 265;
    double draw = median_us([&] {
        if (++frame % 10 == 0) {
            remaining = remaining > 0 ? remaining - 1 : 265;
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d", remaining / 60, remaining % 60);
            m.countdown.text = text;
            m.rows[1].time.text = text;
        }
        draw_main_display(cr, w, h, m);
        cairo_surface_flush(s);
    });
    double paint = median_us([&] {
        cairo_set_source_rgb(cr, 22 / 255.0, 24 / 255.0, 28 / 255.0);
        cairo_paint(cr);
        cairo_surface_flush(s);
    });
    std::printf("BENCH draw_main_display_%dx%d %.1f us baseline %.1f us ratio %.2f\n", w, h, draw,
                paint, draw / paint);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

} // namespace

int main() {
    run(900, 680, 1.0);
    run(1800, 1360, 1.0);
    run(3840, 2160, 1.0);
    return 0;
}
