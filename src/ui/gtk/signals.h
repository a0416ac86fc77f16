#pragma once
// Connecting GTK signals to lambdas: the closure owns the lambda and frees
// it with the instance, so no window needs a static trampoline per handler.
#include <functional>
#include <glib-object.h>
#include <utility>

namespace tempiro {

// A handler taking no argument, for the signals whose handler has the shape
// (instance, user data) and returns nothing: "changed", "clicked",
// "toggled", "activate". Not called while the instance's window is being
// taken apart (its lists emit "changed" on the way down).
gulong on_signal(gpointer instance, const char* signal, std::function<void()> handler);

namespace detail {

template <typename Sig> struct Closure;
template <typename R, typename... A> struct Closure<R(A...)> {
    using Fn = std::function<R(A...)>;
    static R call(A... args, gpointer data) { return (*static_cast<Fn*>(data))(args...); }
    static void release(gpointer data, GClosure*) { delete static_cast<Fn*>(data); }
};

} // namespace detail

// A handler of the signal's own C signature, less the user data:
//   on_signal<gboolean(GtkWidget*, GdkEventKey*)>(window, "key-press-event", ...)
template <typename Sig, typename F> gulong on_signal(gpointer instance, const char* signal, F&& f) {
    using C = detail::Closure<Sig>;
    return g_signal_connect_data(instance, signal, G_CALLBACK(&C::call),
                                 new typename C::Fn(std::forward<F>(f)), &C::release,
                                 static_cast<GConnectFlags>(0));
}

} // namespace tempiro
