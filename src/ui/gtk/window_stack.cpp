/*
 * Keeps the order of open windows: StackedWindow pushes its window when built and pops it, with
 * anything still above it, when destroyed; a null window does neither.
 */
#include "ui/gtk/window_stack.h"

#include <algorithm>

namespace tempiro {

void WindowStack::pop(GtkWindow* window) {
    auto it = std::find(windows_.rbegin(), windows_.rend(), window);
    // base() points one past the match, hence prev; an unknown window changes nothing.
    if (it != windows_.rend()) windows_.erase(std::prev(it.base()), windows_.end());
}

WindowStack& window_stack() {
    static WindowStack stack;
    return stack;
}

StackedWindow::StackedWindow(WindowStack& stack, GtkWindow* window)
    : stack_(stack), window_(window) {
    if (window_) stack_.push(window_);
}

StackedWindow::~StackedWindow() {
    if (window_) stack_.pop(window_);
}

} // namespace tempiro
