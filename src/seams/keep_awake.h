#pragma once
// Keeping the machine awake while a step counts down: a bath must not be
// cut short by the screen saver's suspend. The program runs systemd-inhibit
// for it (app/inhibitor); tests and tools use the null one or a recorder.
namespace tempiro {

struct KeepAwake {
    virtual ~KeepAwake() = default;
    // Told on every cue update whether a step counts down; acts only when
    // the answer changes.
    virtual void follow(bool counting_down) = 0;
};

struct NoKeepAwake final : KeepAwake {
    void follow(bool) override {}
};

} // namespace tempiro
