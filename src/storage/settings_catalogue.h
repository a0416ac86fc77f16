#pragma once
// Every remembered setting: its key, the kind of value it holds and what it
// reads as when absent (a new database, or one just reset, has none).
// Readers and writers name the entry (storage/settings.h), so a mistyped key
// does not compile, and a damaged value reads as the entry's fallback.
#include <cstdint>
#include <tuple>

namespace tempiro::settings {

struct Key {
    const char* key; // as stored in settings.setting_key
};

// On or off, written "1" or "0". Any whole number but 0 reads as on, 0 as
// off, and a text that is not a number as the fallback.
struct Flag : Key {
    bool fallback = false;
};
// Set once something was done (written "1"); any other value reads as not.
struct Mark : Key {};
// A whole number in decimal; a text that is not a number reads as the fallback.
struct Integer : Key {
    std::int64_t fallback = 0;
};
// Any text; a stored NULL reads as the empty text.
struct Text : Key {
    const char* fallback = "";
};
// A whole percent of one to three digits; anything else reads as the fallback.
struct Percent : Key {
    int fallback = 100;
};

// The scenario last selected; an id that is not an active scenario selects
// the first active one.
inline constexpr Integer selected_development_id{{"selected_development_id"}, 0};
// Key M: the agitation melody silenced.
inline constexpr Flag mute_melody{{"mute_melody"}, false};
// Set by hand only: "auto", or a factor from 0.5 to 6.0 ("." or ","); any
// other text means automatic. The "scale=" argument comes first.
inline constexpr Text ui_scale{{"ui_scale"}, "auto"};
// The one-time disclaimer was shown.
inline constexpr Mark disclaimer_ack{{"disclaimer_ack"}};
// Key N opens the full editor rather than the wizard.
inline constexpr Flag new_expert{{"new_expert"}, false};
// The agitation of a new developer step: five integers joined by ";" (read
// by the scenario editor, which knows what a damaged one means).
inline constexpr Text agit_dev_default{{"agit_dev_default"}, ""};
// Set by hand only: the folder of the CSV files imported at start. The
// "csv=" argument comes first; empty means the resources' own folder.
inline constexpr Text csv_import_dir{{"csv_import_dir"}, ""};
// Key R: the red-only display.
inline constexpr Flag night_mode{{"night_mode"}, false};
// The report of the last import of resource files, for "Dernier import...".
inline constexpr Text last_import_report{{"last_import_report"}, ""};
// How loud each cue plays (the end bell's floor is the sound module's rule).
inline constexpr Percent volume_melody{{"volume_melody"}, 100};
inline constexpr Percent volume_short{{"volume_short"}, 100};
inline constexpr Percent volume_end{{"volume_end"}, 100};

// All of them, for whoever must visit every setting.
inline constexpr auto all = std::tie(selected_development_id, mute_melody, ui_scale, disclaimer_ack,
                                     new_expert, agit_dev_default, csv_import_dir, night_mode,
                                     last_import_report, volume_melody, volume_short, volume_end);

} // namespace tempiro::settings
