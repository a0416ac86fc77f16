#include "ui/gtk/refs.h"

namespace tempiro {

namespace {

using Callback = std::function<bool()>;

gboolean run_callback(gpointer data) {
    return (*static_cast<Callback*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void free_callback(gpointer data) {
    delete static_cast<Callback*>(data);
}

} // namespace

SourceId& SourceId::operator=(SourceId&& other) noexcept {
    if (this != &other) {
        cancel();
        source_ = other.source_;
        other.source_ = nullptr;
    }
    return *this;
}

SourceId SourceId::attach(GSource* source, std::function<bool()> fn) {
    g_source_set_callback(source, run_callback, new Callback(std::move(fn)), free_callback);
    g_source_attach(source, nullptr);
    return SourceId(source);
}

SourceId SourceId::every(guint ms, std::function<bool()> tick) {
    return attach(g_timeout_source_new(ms), std::move(tick));
}

SourceId SourceId::idle(std::function<void()> once) {
    return attach(g_idle_source_new(), [once = std::move(once)] {
        // No longer pending while it runs: what it does may ask for the
        // same work again (a question's nested loop, a focus change).
        g_source_destroy(g_main_current_source());
        once();
        return false;
    });
}

bool SourceId::pending() const {
    return source_ && !g_source_is_destroyed(source_);
}

void SourceId::cancel() {
    if (!source_) return;
    // Destroying a source that already ran out is harmless: it holds our
    // reference until now, unlike an id that GLib may have given again.
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
}

} // namespace tempiro
