#include "display/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tempiro {

namespace {

// Arial from the space to the tilde, regular and bold (Liberation Sans has
// the same), in 1/1000 of the size.
constexpr short kRegular[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};
constexpr short kBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// The French letters and signs the program writes, outside ASCII.
struct Wide {
    char32_t c;
    short regular, bold;
};
constexpr Wide kLatin[] = {
    {U'à', 556, 556},   {U'â', 556, 556}, {U'ç', 500, 556}, {U'é', 556, 556}, {U'è', 556, 556},
    {U'ê', 556, 556},   {U'ë', 556, 556}, {U'î', 278, 278}, {U'ï', 278, 278}, {U'ô', 556, 611},
    {U'û', 556, 611},   {U'ù', 556, 611}, {U'ü', 556, 611}, {U'É', 667, 667}, {U'È', 667, 667},
    {U'Ê', 667, 667},   {U'À', 667, 722}, {U'Ç', 722, 722}, {U'Ô', 778, 778}, {U'«', 556, 556},
    {U'»', 556, 556},   {U'°', 400, 400}, {U'±', 549, 549}, {U'’', 222, 278}, {U'–', 556, 556},
    {U'—', 1000, 1000}, {U'·', 278, 278}, {U' ', 278, 278}};

// The next code point of a UTF-8 text; a broken byte counts as one.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    char32_t c = b & (0x3f >> more);
    for (; more > 0 && i < s.size(); --more)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    return c;
}

int round_px(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

int line_of(int px) {
    return static_cast<int>(std::ceil(px * kLineHeight));
}

// The entries of a group, spaced, flowed into lines no wider than width.
std::vector<std::string> flow_group(const std::vector<std::string>& group, int width, int px) {
    static constexpr std::string_view kSpacing = "   ";
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& entry : group) {
        std::string longer = line.empty() ? entry : line + std::string(kSpacing) + entry;
        if (!line.empty() && arial_text_width(longer, px, false) > width) {
            lines.push_back(line);
            line = entry;
        } else {
            line = std::move(longer);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Each group on lines of its own; a group that needs more than one line
// shares its entries evenly among them rather than leaving one alone on
// the last.
std::vector<std::string> flow_legend(const KeyLegend& legend, int width, int px) {
    std::vector<std::string> lines;
    for (const auto& group : legend.groups) {
        std::vector<std::string> flowed = flow_group(group, width, px);
        int lo = 1, hi = width;
        while (flowed.size() > 1 && lo < hi) {
            const int mid = (lo + hi) / 2;
            if (flow_group(group, mid, px).size() <= flowed.size())
                hi = mid;
            else
                lo = mid + 1;
        }
        if (flowed.size() > 1) flowed = flow_group(group, hi, px);
        lines.insert(lines.end(), flowed.begin(), flowed.end());
    }
    return lines;
}

// The layout at a given scale of the texts; the countdown takes what is left.
DisplayLayout lay_out(const LayoutInput& in, double unit) {
    DisplayLayout L;
    const double d = in.device_ratio > 0 ? in.device_ratio : 1.0;
    const int floor_px = round_px(kMinTextPx * d);
    L.unit = unit;
    L.text_px = std::max(round_px(12 * unit), floor_px);
    L.title_px = std::max(round_px(16 * unit), round_px(L.text_px * 4.0 / 3.0));
    L.line = line_of(L.text_px);
    L.title_line = line_of(L.title_px);
    const int T = L.text_px;
    auto u = [&](double n) { return std::max(1, round_px(n * unit)); };

    L.area = {0, 0, in.width, in.height};
    const int memo = round_px(in.memo.size * d);
    if (in.memo.side == MemoRoom::Right) L.area.w = std::max(0, in.width - memo);
    if (in.memo.side == MemoRoom::Bottom) L.area.h = std::max(0, in.height - memo);
    L.margin = std::max(u(30), T);
    const int inner = std::max(0, L.area.w - 2 * L.margin);

    int y = round_px(T * 1.4);
    L.title_y = y;
    L.position_y = y + (L.title_line - L.line) / 2;
    y += L.title_line + round_px(T * 0.3);
    const int spacing = L.line + round_px(T * 0.2);
    for (std::string& text : flow_legend(in.legend, inner, T)) {
        L.legend.push_back({std::move(text), y});
        y += spacing;
    }
    // The rule's line is kept when no rule is in force, so that starting a
    // step moves nothing.
    L.rule_y = y;
    y += spacing;
    L.info_y = y;
    y += L.line + round_px(T * 0.8);

    L.panel = {L.margin, y, inner, 0};
    L.inset = std::max(u(20), T);
    L.notice = {L.area.x, y, L.area.w, std::max(0, L.area.bottom() - y)};
    L.label_y = y + round_px(T * 1.0);
    L.banner_y = L.label_y + L.title_line + round_px(T * 0.5);
    L.state_y = L.banner_y + (L.title_line - L.line) / 2;
    const int box_top = L.banner_y + L.title_line + round_px(T * 0.3);
    const int pad = round_px(T * 0.8);
    // Under the digits: the agitation line, the panel's foot, the list's
    // title and the rows kept in sight, the bottom margin.
    const int under_box = round_px(T * 0.3) + L.line + round_px(T * 0.8);
    L.row_height = round_px(T * 2.3);
    const int list_head = round_px(T * 0.8) + L.line + round_px(T * 0.6);
    const int bottom = round_px(T * 0.8);
    const double em = std::max(1, arial_width_milli(in.widest_countdown, true)) / 1000.0;
    // A little air on both sides of the digits: they read better than edge to edge.
    const double by_width = std::max(0, inner - 2 * L.inset) * 0.94 / em;
    // The rows kept in sight give way, one by one, to digits a quarter of
    // the height tall; the memo, when open, has the statistics.
    int kept = in.memo.side != MemoRoom::None ? 0 : std::min(std::max(0, in.steps), kRowsKept);
    double by_height = 0;
    for (;; --kept) {
        const int room =
            L.area.bottom() - box_top - under_box - list_head - kept * L.row_height - bottom;
        by_height = std::max(0, room - 2 * pad) / kDigitInkHeight;
        if (kept == 0 || std::min(by_width, by_height) * kDigitInkHeight >= 0.25 * L.area.h) break;
    }
    L.countdown_px = std::max(L.title_px, static_cast<int>(std::min(by_width, by_height)));
    const int box_h = static_cast<int>(std::ceil(L.countdown_px * kDigitInkHeight)) + 2 * pad;
    L.countdown = {L.panel.x, box_top, inner, box_h};

    L.summary_y = L.countdown.bottom() + round_px(T * 0.3);
    L.panel.h = L.summary_y + L.line + round_px(T * 0.8) - L.panel.y;
    L.list_title_y = L.panel.bottom() + round_px(T * 0.8);
    L.first_row = L.list_title_y + L.line + round_px(T * 0.6);
    const int rows_room = L.area.bottom() - bottom - L.first_row;
    L.rows = rows_room >= L.row_height ? rows_room / L.row_height : 0;

    // The row: its label, then "pause" or "terminé", "agit." and the time,
    // each column as wide as its text and some air; on a narrow row the
    // columns give way so that the label keeps a third of it.
    const int right = L.area.right() - L.margin;
    L.row_x = L.panel.x + std::max(u(18), T);
    int time_w = arial_text_width("00:00:00", T, false) + 2 * T;
    int agit_w = arial_text_width("agit.", T, false) + 2 * T;
    int mark_w = arial_text_width("terminé", T, false) + T;
    const int columns = std::max(0, (right - L.row_x) * 2 / 3);
    if (time_w + agit_w + mark_w > columns && time_w + agit_w + mark_w > 0) {
        const double k = double(columns) / (time_w + agit_w + mark_w);
        time_w = static_cast<int>(time_w * k);
        agit_w = static_cast<int>(agit_w * k);
        mark_w = static_cast<int>(mark_w * k);
    }
    L.time_x = right - time_w;
    L.agit_x = L.time_x - agit_w;
    L.mark_w = mark_w;
    return L;
}

} // namespace

int arial_width_milli(std::string_view utf8, bool bold) {
    int total = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = next_code_point(utf8, i);
        if (c >= 0x20 && c < 0x7f) {
            total += (bold ? kBold : kRegular)[c - 0x20];
            continue;
        }
        int w = bold ? 889 : 833;
        for (const Wide& x : kLatin)
            if (x.c == c) w = bold ? x.bold : x.regular;
        total += w;
    }
    return total;
}

int arial_text_width(std::string_view utf8, int font_px, bool bold) {
    return static_cast<int>(std::ceil(arial_width_milli(utf8, bold) * font_px / 1000.0));
}

double text_unit(int width, int height, double scale, double device_ratio) {
    if (width <= 0 || height <= 0) return 1.0;
    const double d = device_ratio > 0 ? device_ratio : 1.0;
    const double s = scale > 0 ? scale : 1.0;
    return std::max(0.05, s * std::min(width / (900.0 * d), height / (680.0 * d)));
}

DisplayLayout layout_display(const LayoutInput& in) {
    double unit = text_unit(in.width, in.height, in.scale, in.device_ratio);
    DisplayLayout L = lay_out(in, unit);
    // A user's scale too large for the window gives way before the digits
    // do: the texts shrink (down to their floor) until the countdown stands
    // at least three titles tall.
    for (int tries = 0; tries < 30 && L.countdown_px < 3 * L.title_px; ++tries) {
        const double smaller = unit * 0.92;
        DisplayLayout next = lay_out(in, smaller);
        if (next.text_px == L.text_px && next.title_px == L.title_px) break;
        unit = smaller;
        L = std::move(next);
    }
    return L;
}

} // namespace tempiro
