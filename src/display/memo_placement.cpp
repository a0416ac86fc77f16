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

Rect main_panel_on_screen(const Rect& area, LayoutInput display) {
    const double d = display.device_ratio > 0 ? display.device_ratio : 1.0;
    display.width = static_cast<int>(std::lround(area.w * d));
    display.height = static_cast<int>(std::lround(area.h * d));
    const Rect p = layout_display(display).panel;
    return {area.x + static_cast<int>(p.x / d), area.y + static_cast<int>(p.y / d),
            static_cast<int>(std::ceil(p.w / d)), static_cast<int>(std::ceil(p.h / d))};
}

MemoPlan plan_memo(const Rect& work, const Rect& area, const LayoutInput& display, int w, int h) {
    const int gap = 8;
    LayoutInput free_display = display;
    free_display.memo = {};
    const Rect panel = main_panel_on_screen(area, free_display);
    const Rect frame_at = place_memo(work, area, panel, w, h);
    const Rect frame{frame_at.x, frame_at.y, w, h + kTitleBarAllowance};
    if (overlap(frame, panel) == 0) return {frame_at, {}};

    // Over the window: as far to the right, or as far down, as the screen
    // lets it go, and the display gives up that strip.
    struct Option {
        Rect frame;
        MemoRoom room;
    };
    const int fh = h + kTitleBarAllowance;
    const Rect right = clamp_into({work.right() - w, area.y + (area.h - fh) / 2, w, fh}, work);
    const Rect below = clamp_into({area.x + (area.w - w) / 2, work.bottom() - fh, w, fh}, work);
    const Option options[] = {
        {right, {MemoRoom::Right, std::max(0, area.right() - right.x + gap)}},
        {below, {MemoRoom::Bottom, std::max(0, area.bottom() - below.y + gap)}},
    };
    const double d = display.device_ratio > 0 ? display.device_ratio : 1.0;
    const Option* best = nullptr;
    int best_digits = -1;
    for (const Option& o : options) {
        LayoutInput in = display;
        in.width = static_cast<int>(std::lround(area.w * d));
        in.height = static_cast<int>(std::lround(area.h * d));
        in.memo = o.room;
        const DisplayLayout l = layout_display(in);
        const Rect kept = main_panel_on_screen(area, in);
        // A panel the strip leaves too narrow or too low does not count.
        const int digits = overlap(o.frame, kept) == 0 ? l.countdown_px : 0;
        if (digits > best_digits) {
            best_digits = digits;
            best = &o;
        }
    }
    if (best_digits <= 0) return {frame_at, {}};
    return {{best->frame.x, best->frame.y, w, h}, best->room};
}

} // namespace tempiro
