#include "display/memo_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tempiro {

namespace {

int overlap(const Rect& a, const Rect& b) {
    int w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    int h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool inside(const Rect& r, const Rect& area) {
    return r.x >= area.x && r.y >= area.y && r.right() <= area.right() &&
           r.bottom() <= area.bottom();
}

// Moved inside the area as far as it goes (its top-left wins when the area
// is too small).
Rect clamp_into(Rect r, const Rect& area) {
    r.x = std::max(area.x, std::min(r.x, area.right() - r.w));
    r.y = std::max(area.y, std::min(r.y, area.bottom() - r.h));
    return r;
}

} // namespace

Rect place_memo(const Rect& work, const Rect& main, const Rect& keep, int w, int h) {
    const int gap = 8;
    // The frame, title bar included, is what must fit.
    const int fh = h + kTitleBarAllowance;
    auto frame = [&](int x, int y) { return Rect{x, y, w, fh}; };
    int centred_x = main.x + (main.w - w) / 2;
    int centred_y = main.y + (main.h - fh) / 2;
    const Rect candidates[] = {
        clamp_into(frame(main.right() + gap, centred_y), work),  // right of the window
        clamp_into(frame(main.x - gap - w, centred_y), work),    // left of it
        clamp_into(frame(centred_x, keep.bottom() + gap), work), // below the panel
        clamp_into(frame(centred_x, keep.y - gap - fh), work),   // above it
    };
    for (const Rect& c : candidates)
        if (inside(c, work) && overlap(c, keep) == 0) return {c.x, c.y, w, h};

    // No room anywhere: the least of the panel hidden, the memo's own line
    // shows the countdown meanwhile.
    Rect best = candidates[2];
    int least = overlap(best, keep);
    std::vector<Rect> more{clamp_into(frame(work.x, work.bottom() - fh), work),
                           clamp_into(frame(work.right() - w, work.bottom() - fh), work),
                           clamp_into(frame(keep.right() + gap, work.bottom() - fh), work),
                           clamp_into(frame(keep.x - gap - w, work.bottom() - fh), work)};
    for (const Rect& c : candidates)
        more.push_back(c);
    for (const Rect& c : more) {
        int o = overlap(c, keep);
        if (o < least) {
            least = o;
            best = c;
        }
    }
    return {best.x, best.y, w, h};
}

Rect main_panel_on_screen(int x, int y, int width, int height, double scale, double device_ratio) {
    double d = device_ratio > 0 ? device_ratio : 1.0;
    int dw = static_cast<int>(std::lround(width * d)),
        dh = static_cast<int>(std::lround(height * d));
    double l = layout_scale(dw, dh, scale, d);
    Rect p = panel_box(dw, l);
    return {x + static_cast<int>(p.x / d), y + static_cast<int>(p.y / d),
            static_cast<int>(std::ceil(p.w / d)), static_cast<int>(std::ceil(p.h / d))};
}

} // namespace tempiro
