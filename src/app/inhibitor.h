#pragma once
// Keeps the machine awake while a step counts down, by running
// systemd-inhibit with a sleep child for at most three hours.
#include "seams/keep_awake.h"

namespace tempiro {

struct Processes;

struct Inhibitor final : KeepAwake {
    explicit Inhibitor(Processes& p) : processes(p) {}
    // Starts the inhibitor when counting down becomes true, kills it when it
    // becomes false; nothing while the flag keeps its value.
    void follow(bool counting_down) override;

    Processes& processes;
    bool on = false;
    int handle = 0;
};

} // namespace tempiro
