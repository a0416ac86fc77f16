#pragma once
// Ownership of what GLib hands out: object references, strings to g_free,
// and main-loop sources, each released by the one that holds it.
#include <functional>
#include <glib-object.h>
#include <memory>
#include <string>

namespace tempiro {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
// A reference to a GObject, dropped on destruction: GRef<GtkListStore>.
template <typename T> using GRef = std::unique_ptr<T, GObjectUnref>;

// Takes over a new reference (a *_new() result, a "transfer full" return).
template <typename T> GRef<T> adopt_ref(T* object) {
    return GRef<T>(object);
}

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
// A string GLib allocated for us.
class GStr {
  public:
    GStr() = default;
    explicit GStr(gchar* owned) : s_(owned) {}
    const gchar* get() const { return s_.get(); }
    explicit operator bool() const { return s_ != nullptr; }
    // The text, "" for none.
    std::string str() const { return s_ ? std::string(s_.get()) : std::string(); }

  private:
    std::unique_ptr<gchar, GFree> s_;
};

// A timeout or idle callback of the default main loop, removed when its
// holder goes (a window closing with its tick still due) unless it ended
// by itself first.
class SourceId {
  public:
    SourceId() = default;
    ~SourceId() { cancel(); }
    SourceId(SourceId&& other) noexcept : source_(other.source_) { other.source_ = nullptr; }
    SourceId& operator=(SourceId&& other) noexcept;
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;

    // Every `ms` milliseconds while `tick` returns true.
    static SourceId every(guint ms, std::function<bool()> tick);
    // Once, when the loop has nothing more urgent to do.
    static SourceId idle(std::function<void()> once);

    // Still to run (again).
    bool pending() const;
    void cancel();

  private:
    explicit SourceId(GSource* source) : source_(source) {}
    static SourceId attach(GSource* source, std::function<bool()> fn);
    GSource* source_ = nullptr; // our reference; destroyed once run out
};

} // namespace tempiro
