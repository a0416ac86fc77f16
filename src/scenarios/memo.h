#pragma once
// A scenario's memo: the text that presents its statistics (shown by the
// memo dialog and by the scenario manager) and the behaviour of the memo
// dialog, where the film count is corrected, the statistics reset and the
// free memo edited.
#include <cstdint>
#include <optional>
#include <string>

#include "domain/records.h"

namespace tempiro {

class Db;
struct Dialogs;

inline constexpr int kMemoWidth = 640;
inline constexpr int kMemoHeight = 560;

// Several lines, each ending with a line feed.
std::string scenario_statistics_text(const ScenarioRecord& rec);

struct MemoState {
    ScenarioRecord record; // as last read
    std::string statistics;
    std::string note; // the text area
    bool changed = false;
    // The bottle the scenario's developer step uses (0: none), as last read.
    std::int64_t developer_bottle = 0;
    std::string bottle_name;
    double bottle_films = 0;
    bool one_shot = false;
};

// Nothing when the scenario cannot be read (the dialog does not open).
std::optional<MemoState> open_memo_state(Db& db, std::int64_t scenario_id);
std::string memo_title(const MemoState& st);      // "Mémo : " + name
std::string memo_films_text(const MemoState& st); // "Films développés : " + count
// "Films depuis le révélateur neuf : " + the count of the developer's
// bottle; empty for a process, which has no developer of its own to renew.
std::string memo_stock_text(const MemoState& st);

// "+" and "-": one film more or less, never below 0.
// Each of these returns whether it was written; a failure has shown its
// error and left the state as the database has it.
bool memo_change_films(Db& db, Dialogs& dialogs, MemoState& st, int delta);
// "Remettre les statistiques à zéro", after its question.
bool memo_reset_statistics(Db& db, Dialogs& dialogs, MemoState& st);
// "Révélateur neuf", after its question: the developer's bottle is poured
// away and mixed again, so its count starts again; the statistics are kept.
bool memo_renew_developer(Db& db, Dialogs& dialogs, MemoState& st);
// "Enregistrer": writes the free memo; the dialog then closes, unless it
// could not be written.
bool memo_save(Db& db, Dialogs& dialogs, MemoState& st);
// "Fermer", Escape, the close button: true when the dialog closes (the
// unsaved free memo asked about first).
bool memo_close(Db& db, Dialogs& dialogs, MemoState& st);

} // namespace tempiro
