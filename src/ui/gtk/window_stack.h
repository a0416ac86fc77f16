#pragma once
// The program's windows, the main one at the bottom: each secondary window
// opens modal over the innermost one, and the questions asked meanwhile sit
// over that one too.
#include <gtk/gtk.h>
#include <vector>

namespace tempiro {

class WindowStack {
  public:
    // The window on top, nullptr before the main window shows.
    GtkWindow* innermost() const { return windows_.empty() ? nullptr : windows_.back(); }
    void push(GtkWindow* window) { windows_.push_back(window); }
    // Takes the window off, with whatever was stacked over it.
    void pop(GtkWindow* window);
    std::size_t depth() const { return windows_.size(); }

  private:
    std::vector<GtkWindow*> windows_;
};

// The one stack of the program's windows.
WindowStack& window_stack();

// While alive, `window` is on top of the stack.
class StackedWindow {
  public:
    StackedWindow(WindowStack& stack, GtkWindow* window);
    explicit StackedWindow(GtkWindow* window) : StackedWindow(window_stack(), window) {}
    ~StackedWindow();
    StackedWindow(const StackedWindow&) = delete;
    StackedWindow& operator=(const StackedWindow&) = delete;

  private:
    WindowStack& stack_;
    GtkWindow* window_;
};

} // namespace tempiro
