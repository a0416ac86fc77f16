#pragma once
// Owners of what GLib hands over below the windows (ui/ has ui/gtk/refs.h):
// each frees its handle on every path out, so that no g_free, g_error_free
// or g_dir_close is written by hand.
#include <glib.h>
#include <memory>
#include <string>

namespace tempiro {

struct GFreeDeleter {
    void operator()(gpointer p) const noexcept { g_free(p); }
};
// A string or buffer that GLib allocated for the caller.
using GStrOwned = std::unique_ptr<gchar, GFreeDeleter>;

// The text of a string that GLib allocated for the caller, which is freed;
// empty for a null pointer.
std::string take_gstr(gchar* text);

struct GErrorDeleter {
    void operator()(GError* e) const noexcept { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GDirDeleter {
    void operator()(GDir* d) const noexcept { g_dir_close(d); }
};
using GDirOwned = std::unique_ptr<GDir, GDirDeleter>;

struct GChecksumDeleter {
    void operator()(GChecksum* c) const noexcept { g_checksum_free(c); }
};
using GChecksumOwned = std::unique_ptr<GChecksum, GChecksumDeleter>;

// For the out-parameters of GLib calls (gchar**, GError**): the owner takes
// what the call wrote when the full expression ends.
//   GErrorPtr error;
//   if (!g_spawn_sync(..., out_ptr(error))) log(error->message);
template <class Owner> class OutPtr {
  public:
    using Raw = typename Owner::pointer;
    explicit OutPtr(Owner& owner) : owner_(owner) {}
    ~OutPtr() { owner_.reset(raw_); }
    OutPtr(const OutPtr&) = delete;
    OutPtr& operator=(const OutPtr&) = delete;
    operator Raw*() noexcept { return &raw_; }

  private:
    Owner& owner_;
    Raw raw_ = nullptr;
};
template <class Owner> OutPtr<Owner> out_ptr(Owner& owner) {
    return OutPtr<Owner>(owner);
}

} // namespace tempiro
