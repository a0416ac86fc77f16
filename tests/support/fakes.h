#pragma once
// Test doubles of the clock, the sounds, the processes and the windows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "seams/clock.h"
#include "seams/keep_awake.h"
#include "seams/processes.h"
#include "seams/sounds.h"
#include "seams/windows.h"

namespace tempiro::test {

// Tick and wall advance independently: a sleep moves the wall, not the tick.
struct FakeClock final : Clock {
    std::int64_t tick = 1000;         // ms
    std::int64_t wall_s = 1710512730; // 2024-03-15 14:25:30
    std::int64_t tick_ms() override { return tick; }
    std::int64_t wall() override { return wall_s; }
    // Both clocks move together, as while the machine is awake.
    void advance_ms(std::int64_t ms) {
        std::int64_t before = tick / 1000;
        tick += ms;
        wall_s += tick / 1000 - before;
    }
    void sleep_s(std::int64_t s) { wall_s += s; }
};

struct RecordingSounds final : Sounds {
    std::vector<std::string> calls;
    bool loaded = true;
    // The end signal sounds from play_end until stop_end, or until a test
    // lets it play out (end_sounding = false).
    bool end_sounding = false;
    void play_short() override { calls.push_back("short"); }
    void play_end() override {
        calls.push_back("end");
        end_sounding = true;
    }
    void stop_end() override {
        calls.push_back("stop_end");
        end_sounding = false;
    }
    bool end_playing() override { return end_sounding; }
    void start_melody() override { calls.push_back("melody_on"); }
    void stop_melody() override { calls.push_back("melody_off"); }
    bool melody_loaded() override { return loaded; }
    int volume[kSoundCueCount] = {-1, -1, -1, -1}; // by SoundCue; -1: never set
    void set_volume(SoundCue c, int percent) override { volume[static_cast<int>(c)] = percent; }
    void preview(SoundCue c) override {
        calls.push_back("preview " + std::to_string(static_cast<int>(c)));
    }
    // The voice: off unless a test gives it one.
    bool speech = false;
    int latency_ms = 0;
    std::vector<std::string> prepared;
    int prepared_rate = 0;
    void prepare_phrases(const std::vector<std::string>& phrases, int rate) override {
        prepared = phrases;
        prepared_rate = rate;
    }
    void say(const std::string& phrase) override { calls.push_back("say " + phrase); }
    std::string speech_unavailable() override { return speech ? "" : kNoSpeech; }
    int output_latency_ms() override { return latency_ms; }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls)
            if (c == what) ++n;
        return n;
    }
};

struct RecordingProcesses final : Processes {
    std::vector<std::vector<std::string>> spawned;
    std::vector<int> killed;
    std::vector<int> running;
    bool fail_spawn = false;
    int next = 100;
    int spawn(const std::vector<std::string>& argv) override {
        if (fail_spawn) return 0;
        spawned.push_back(argv);
        running.push_back(next);
        return next++;
    }
    bool is_running(int h) override {
        for (int r : running)
            if (r == h) return true;
        return false;
    }
    void kill(int h) override {
        killed.push_back(h);
        std::erase(running, h);
    }
};

// Whether the machine is kept awake, and how often that changed.
struct RecordingKeepAwake final : KeepAwake {
    bool on = false;
    int changes = 0;
    void follow(bool counting_down) override {
        if (counting_down != on) ++changes;
        on = counting_down;
    }
};

// Windows whose results are set by the test; every call is logged.
struct FakeWindows final : Windows {
    std::vector<std::string> opened;
    std::int64_t correction_result = 0;
    std::optional<AgitationPlan> agitation_result;
    std::int64_t editor_result = 0;
    WizardResult wizard_result;
    ManagerResult manager_result;
    bool memo_result = false;
    bool admin_result = false;
    std::function<void()> on_open; // runs inside every window, e.g. to change the database

    void open_tools(bool from_main) override { log(from_main ? "tools(main)" : "tools"); }
    std::int64_t open_correction(std::int64_t id) override {
        log("correction(" + std::to_string(id) + ")");
        return correction_result;
    }
    std::optional<AgitationPlan> open_agitation(const AgitationPlan&) override {
        log("agitation");
        return agitation_result;
    }
    void open_time_manager() override { log("time_manager"); }
    std::int64_t open_editor(std::int64_t id) override {
        log("editor(" + std::to_string(id) + ")");
        return editor_result;
    }
    WizardResult open_wizard() override {
        log("wizard");
        return wizard_result;
    }
    ManagerResult open_manager() override {
        log("manager");
        return manager_result;
    }
    bool open_memo(std::int64_t id) override {
        log("memo(" + std::to_string(id) + ")");
        return memo_result;
    }
    bool open_admin() override {
        log("admin");
        return admin_result;
    }

  private:
    void log(std::string what) {
        opened.push_back(std::move(what));
        if (on_open) on_open();
    }
};

} // namespace tempiro::test
