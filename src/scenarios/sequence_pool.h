#pragma once
// The pool of sequences: named lists of post-development steps kept once and
// shared by reference. A scenario linking a sequence stores only its own
// pre-wash and developer steps; the sequence's steps follow them whenever it
// is loaded. A scenario without a link stores all its steps (a private copy).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/records.h"

namespace tempiro {

struct AppContext;
class Db;
class Stmt;

// The first item of the editor's sequence choice, standing for no sequence.
inline constexpr const char* kNoSequenceItem = "(aucune suite : développement seul)";

// The sequence of the editor's composition basis: its id (0 for none) and
// its name as the sequence choice shows it.
struct SequenceBasis {
    std::int64_t id = 0;
    std::string name;
};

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

// New sequence placed last, in one transaction. Its id, or 0 when nothing
// was written (a name already in use, a step the table refuses).
std::int64_t create_sequence(Db& db, std::string_view name, const std::vector<StepDef>& steps,
                             bool user_modified);
// Replaces a sequence's steps in one transaction; on failure nothing changes.
bool rewrite_sequence(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps,
                      bool user_modified);

// Binds a step's label, duration and five agitation columns (in the order
// of the tables) from the 0-based index `first`.
void bind_step_columns(Stmt& stmt, int first, const StepDef& step);

// The Kind 0 steps of a list, in order.
std::vector<StepDef> post_development_steps(const std::vector<StepDef>& steps);
// Same count and, index by index, same label (exact text), duration and plan.
bool same_steps(const std::vector<StepDef>& a, const std::vector<StepDef>& b);

// Who asks to save the steps as a sequence: the editor's button
// "Enregistrer la suite...", or the "Oui" of the hand-edit warning.
enum class SaveSequenceForm { Button, HandEditWarning };

struct SaveSequenceResult {
    bool saved = false;
    // The sequence the refilled choice selects (the one selected before
    // when nothing was saved).
    std::int64_t select_id = 0;
};
// selected_id: the sequence selected in the editor's choice at this moment.
// The button form makes the saved sequence the basis sequence.
SaveSequenceResult save_steps_as_sequence(AppContext& ctx, const std::vector<StepDef>& steps,
                                          SequenceBasis& basis, std::int64_t selected_id,
                                          SaveSequenceForm form);

// At the scenario's save: the sequence id to store (0 for none), or nothing
// when the user went back to the editor or the sequence could not be
// changed (the message was shown).
std::optional<std::int64_t> sequence_decision_at_save(AppContext& ctx,
                                                      const std::vector<StepDef>& steps,
                                                      const SequenceBasis& basis);

// The sentence listing a sequence's users in the deletion question.
std::string sequence_users_text(std::string_view sequence_name, const ScenarioList& users);

struct DeleteSequenceResult {
    bool deleted = false;
    std::int64_t select_id = 0; // the sequence the refilled choice selects
};
// The "Supprimer" button of the editor's "Suite" tab, on the sequence
// selected in the choice (0 or less: none). The users keep a copy of the
// steps; "Non" also sets them aside. The basis loses a deleted sequence.
DeleteSequenceResult delete_sequence(AppContext& ctx, std::int64_t selected_id,
                                     SequenceBasis& basis);

} // namespace tempiro
