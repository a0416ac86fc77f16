#pragma once
// Small helpers for GTK code: ownership of GObject references.
#include <gtk/gtk.h>
#include <memory>

namespace tempiro {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T> using GRef = std::unique_ptr<T, GObjectUnref>;

} // namespace tempiro
