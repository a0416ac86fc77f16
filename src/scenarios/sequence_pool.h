#pragma once
// The pool of sequences as the scenario editor offers it: named lists of
// post-development steps kept once and shared by reference. A scenario
// linking a sequence stores only its own pre-wash and developer steps; the
// sequence's steps follow them whenever it is loaded. A scenario without a
// link stores all its steps (a private copy). Here: the questions around
// saving, changing and deleting a sequence; the table itself is
// storage/sequences.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/records.h"
#include "storage/sequences.h"

namespace tempiro {

class Db;
struct Dialogs;
struct ScenarioDeps;

// The sequence of the editor's composition basis: its id (0 for none) and
// its name as the sequence choice shows it.
struct SequenceBasis {
    std::int64_t id = 0;
    std::string name;
};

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
SaveSequenceResult save_steps_as_sequence(Db& db, Dialogs& dialogs,
                                          const std::vector<StepDef>& steps, SequenceBasis& basis,
                                          std::int64_t selected_id, SaveSequenceForm form);

// At the scenario's save: the sequence id to store (0 for none), or nothing
// when the user went back to the editor or the sequence could not be
// changed (the message was shown).
std::optional<std::int64_t> sequence_decision_at_save(const ScenarioDeps& deps,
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
DeleteSequenceResult delete_sequence(const ScenarioDeps& deps, std::int64_t selected_id,
                                     SequenceBasis& basis);

} // namespace tempiro
