// The GTK support layer's own rules, without a display: the window stack,
// the main-loop sources, the signal connections and the stylesheet.
#include <cstdio>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>

#include "display/palette.h"
#include "ui/gtk/refs.h"
#include "ui/gtk/signals.h"
#include "ui/gtk/style.h"
#include "ui/gtk/window_stack.h"

namespace tempiro {
namespace {

// Stand-ins for windows: the stack never looks behind the pointers.
GtkWindow* window(int n) {
    static int slots[8];
    return reinterpret_cast<GtkWindow*>(&slots[n]);
}

TEST(WindowStack, NestedWindowsComeOffInTheirOrderAndTakeWhatIsOverThem) {
    WindowStack stack;
    EXPECT_EQ(stack.innermost(), nullptr);
    {
        StackedWindow main(stack, window(0));
        {
            StackedWindow editor(stack, window(1));
            StackedWindow tools(stack, window(2));
            EXPECT_EQ(stack.innermost(), window(2));
        }
        EXPECT_EQ(stack.innermost(), window(0));
        EXPECT_EQ(stack.depth(), 1u);
        // A window that leaves while others sit over it takes them along,
        // so that no question opens over a window already gone.
        stack.push(window(3));
        stack.push(window(4));
        stack.pop(window(3));
        EXPECT_EQ(stack.innermost(), window(0));
        // Taking off a window that is not there changes nothing.
        stack.pop(window(5));
        EXPECT_EQ(stack.depth(), 1u);
        StackedWindow none(stack, nullptr);
        EXPECT_EQ(stack.depth(), 1u);
    }
    EXPECT_EQ(stack.innermost(), nullptr);
}

// Runs the default main loop until nothing is pending.
void drain() {
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i)
        g_main_context_iteration(nullptr, FALSE);
}

// Counts the warnings and criticals GLib logs meanwhile (a source removed
// twice is one).
struct LogCount {
    int count = 0;
    guint handler;
    LogCount() {
        handler = g_log_set_handler(
            "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer data) {
                ++static_cast<LogCount*>(data)->count;
            },
            this);
    }
    ~LogCount() { g_log_remove_handler("GLib", handler); }
};

TEST(SourceId, CancelledOrDroppedSourcesNeverRunAndEndedOnesAreForgottenQuietly) {
    LogCount logs;
    int runs = 0;
    {
        SourceId dropped = SourceId::idle([&] { ++runs; });
        SourceId cancelled = SourceId::idle([&] { ++runs; });
        cancelled.cancel();
        EXPECT_FALSE(cancelled.pending());
        EXPECT_TRUE(dropped.pending());
    }
    drain();
    EXPECT_EQ(runs, 0);

    SourceId once = SourceId::idle([&] { ++runs; });
    drain();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(once.pending());
    once.cancel(); // after it ended by itself: no GLib complaint
    once.cancel();

    // A moved-from holder does not cancel what it handed over.
    SourceId first = SourceId::idle([&] { ++runs; });
    SourceId second = std::move(first);
    first.cancel();
    drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(logs.count, 0);
}

TEST(SourceId, AnIdleIsNoLongerPendingWhileItRunsSoItCanAskAgain) {
    SourceId check;
    int runs = 0;
    bool pending_inside = true;
    check = SourceId::idle([&] {
        ++runs;
        pending_inside = check.pending();
        // What a question asked from the check would do: ask for it again.
        if (runs == 1) check = SourceId::idle([&] { ++runs; });
    });
    drain();
    EXPECT_FALSE(pending_inside);
    EXPECT_EQ(runs, 2);
}

TEST(SourceId, ATickRunsUntilItSaysStopOrItsHolderGoes) {
    int ticks = 0;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    SourceId tick = SourceId::every(1, [&] {
        if (++ticks == 3) g_main_loop_quit(loop);
        return ticks < 3;
    });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(tick.pending());

    auto endless = std::make_unique<SourceId>(SourceId::every(1, [&] {
        ++ticks;
        return true;
    }));
    endless.reset();
    g_usleep(3000);
    drain();
    EXPECT_EQ(ticks, 3);
}

TEST(Signals, HandlersGetTheSignalsArgumentsAndAreFreedWithTheInstance) {
    // A GtkAdjustment needs no display: "value-changed" has the plain
    // shape, "notify" carries an argument.
    GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 10, 1, 1, 0);
    g_object_ref_sink(adjustment);
    auto alive = std::make_shared<int>(0);
    int changes = 0;
    on_signal(adjustment, "value-changed", [&changes, alive] { ++changes; });
    std::vector<std::string> notified;
    on_signal<void(GObject*, GParamSpec*)>(adjustment, "notify",
                                           [&notified, alive](GObject*, GParamSpec* pspec) {
                                               notified.emplace_back(g_param_spec_get_name(pspec));
                                           });
    gtk_adjustment_set_value(adjustment, 4);
    EXPECT_EQ(changes, 1);
    ASSERT_FALSE(notified.empty());
    EXPECT_EQ(notified.front(), "value");
    EXPECT_EQ(alive.use_count(), 3);
    g_object_unref(adjustment);
    EXPECT_EQ(alive.use_count(), 1); // both lambdas gone with the object
}

TEST(Refs, ObjectsAndStringsAreReleasedByTheirHolders) {
    GObject* object = G_OBJECT(gtk_adjustment_new(0, 0, 1, 1, 1, 0));
    g_object_ref_sink(object);
    g_object_ref(object); // ours, to watch the count
    {
        auto held = adopt_ref(object);
        EXPECT_EQ(object->ref_count, 2u);
    }
    EXPECT_EQ(object->ref_count, 1u);
    g_object_unref(object);

    EXPECT_EQ(GStr(g_strdup("Révélateur")).str(), "Révélateur");
    EXPECT_EQ(GStr().str(), "");
    EXPECT_FALSE(GStr());
}

// Every rule of the base stylesheet stands under one family's class, so
// that no window's rules reach into another's (they once shared one class
// and whichever window opened last set the look of the others).
TEST(Stylesheet, EveryRuleBelongsToOneWindowFamilyAndBothSheetsParse) {
    const std::vector<std::string> classes = {
        std::string(".") + window_look_class(WindowLook::Tools),
        std::string(".") + window_look_class(WindowLook::Scenario),
        std::string(".") + window_look_class(WindowLook::Table)};
    EXPECT_NE(classes[0], classes[1]);
    EXPECT_NE(classes[1], classes[2]);
    EXPECT_NE(classes[0], classes[2]);

    const std::string css = stylesheet_text();
    int selectors = 0;
    std::size_t at = 0;
    while ((at = css.find_first_not_of(" \n", at)) != std::string::npos) {
        const std::size_t open = css.find('{', at);
        ASSERT_NE(open, std::string::npos) << css.substr(at);
        const std::string list = css.substr(at, open - at);
        std::size_t from = 0;
        while (from < list.size()) {
            std::size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            std::string selector = list.substr(from, comma - from);
            selector.erase(0, selector.find_first_not_of(" \n"));
            bool scoped = false;
            for (const auto& c : classes)
                scoped = scoped || selector.rfind(c + " ", 0) == 0;
            EXPECT_TRUE(scoped) << selector;
            ++selectors;
            from = comma + 1;
        }
        at = css.find('}', open) + 1;
    }
    EXPECT_GT(selectors, 0);

    for (const char* sheet : {stylesheet_text(), day_stylesheet_text(), night_stylesheet_text()}) {
        GtkCssProvider* provider = gtk_css_provider_new();
        GError* error = nullptr;
        EXPECT_TRUE(gtk_css_provider_load_from_data(provider, sheet, -1, &error))
            << (error ? error->message : "");
        if (error) g_error_free(error);
        g_object_unref(provider);
    }
}

// The colour sheets are written from the palette: the night one holds no
// colour with green or blue in it, and each names the warning colour of its
// palette for the texts marked as warnings.
TEST(Stylesheet, TheColourSheetsComeFromThePalette) {
    auto hex = [](Rgb c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
        return std::string(buf);
    };
    const std::string day = day_stylesheet_text(), night = night_stylesheet_text();
    EXPECT_NE(day.find(".tempiro-warning, .tempiro-warning * { color: " + hex(kDayPalette.warning)),
              std::string::npos);
    EXPECT_NE(
        night.find(".tempiro-warning, .tempiro-warning * { color: " + hex(kNightPalette.warning)),
        std::string::npos);
    EXPECT_NE(day.find("background-color: " + hex(kDayPalette.window)), std::string::npos);
    int colours = 0;
    for (std::size_t at = night.find('#'); at != std::string::npos; at = night.find('#', at + 1)) {
        const std::string c = night.substr(at + 1, 6);
        EXPECT_EQ(c.substr(2), "0000") << c;
        ++colours;
    }
    EXPECT_GT(colours, 10);
}

} // namespace
} // namespace tempiro
