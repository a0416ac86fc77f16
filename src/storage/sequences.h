#pragma once
// The sequences table and its steps: named lists of post-development steps
// kept once and shared by reference. Reading, writing and comparing them;
// the questions around a change are the scenario editor's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"

namespace tempiro {

class Db;
class Stmt;

// The first item of the editor's sequence choice, standing for no sequence.
inline constexpr const char* kNoSequenceItem = "(aucune suite : développement seul)";

// (id, name) of every sequence, in sort_order then name order.
ScenarioList list_sequences(Db& db);
// The same without the process sequences (sequences.proc_kind 1), which
// start with a developer of their own: what may follow a black-and-white
// developer.
ScenarioList list_sequences_after_developer(Db& db);

// The editor's "Suite :" choice: kNoSequenceItem (id 0) then the sequences.
struct SequenceChoice {
    ScenarioList items;
    int selected = 0; // index in items
};
// Selects the given sequence; 0 selects kNoSequenceItem; an id that is not
// listed (a new scenario passes -1) selects the first real sequence when
// there is one.
SequenceChoice sequence_choice(Db& db, std::int64_t sequence_id);

// The scenarios linking a sequence, by name.
ScenarioList sequence_users(Db& db, std::int64_t sequence_id);
// A sequence's name, "" when it does not exist.
std::string sequence_name(Db& db, std::int64_t sequence_id);
bool sequence_exists(Db& db, std::int64_t sequence_id);

// New sequence placed last, in one transaction. Its id, or 0 when nothing
// was written (a name already in use, a step the table refuses).
std::int64_t create_sequence(Db& db, std::string_view name, const std::vector<StepDef>& steps,
                             bool user_modified);
// Replaces a sequence's steps in one transaction; on failure nothing changes.
bool rewrite_sequence(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps,
                      bool user_modified);
// Deletes a sequence in one transaction: its steps are first copied into
// every user's own steps and the link removed; with set_aside the users are
// also set aside. On failure nothing changes.
bool delete_sequence_rows(Db& db, std::int64_t sequence_id, const ScenarioList& users,
                          bool set_aside);

// Binds a step's label, duration and five agitation columns (in the order
// of the tables) from the 0-based index `first`.
void bind_step_columns(Stmt& stmt, int first, const StepDef& step);

// The Kind 0 steps of a list, in order.
std::vector<StepDef> post_development_steps(const std::vector<StepDef>& steps);
// Same count and, index by index, same label (exact text), duration and plan.
bool same_steps(const std::vector<StepDef>& a, const std::vector<StepDef>& b);

} // namespace tempiro
