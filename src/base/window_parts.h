#pragma once
// What a secondary window is made of, as plain values declared beside its
// behaviour and read by its GTK file: its title and size, the columns of its
// lists, the entries of its drop-down lists and what each entry stands for.
#include <array>
#include <cstddef>

namespace tempiro {

// A window's title and its default size in logical pixels.
struct WindowFrame {
    const char* title;
    int width;
    int height;
};

// A column of a list: its header and its width in pixels.
struct ListColumn {
    const char* title;
    int width;
};

// An entry of a drop-down list and the value it stands for, side by side so
// that the texts and the values cannot drift apart.
template <typename T> struct ListItem {
    const char* label;
    T value;
};

// The texts of a list's entries, in their order.
template <typename T, std::size_t N>
constexpr std::array<const char*, N> labels_of(const ListItem<T> (&items)[N]) {
    std::array<const char*, N> labels{};
    for (std::size_t i = 0; i < N; ++i)
        labels[i] = items[i].label;
    return labels;
}

// The entry chosen in a list of N entries (-1: none), or the fallback when
// the choice is none of them.
template <typename T, std::size_t N>
constexpr int entry_index(const T (&)[N], int chosen, int fallback = 0) {
    return chosen >= 0 && chosen < static_cast<int>(N) ? chosen : fallback;
}

} // namespace tempiro
