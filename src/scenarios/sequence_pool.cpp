/*
 * Asks the questions around a shared list of post-development steps and carries out the answers.
 * Saving keeps only the steps after development, then updates the basis sequence or creates a new
 * one under a name. A scenario's save compares those same steps with the stored sequence to choose
 * between a link, a rewrite for all its users and a private copy. Deletion reads the users first,
 * because both the question and the rows to change depend on them. The outcome goes back to the
 * window through the caller's SequenceBasis and the id to select.
 */
#include "scenarios/sequence_pool.h"

#include "base/values.h"
#include "scenarios/scenario_deps.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/scenario_reads.h"

namespace tempiro {

namespace {

constexpr int kUsersListed = 8;

} // namespace

SaveSequenceResult save_steps_as_sequence(Db& db, Dialogs& dialogs,
                                          const std::vector<StepDef>& steps, SequenceBasis& basis,
                                          std::int64_t selected_id, SaveSequenceForm form) {
    // Starts as "not saved, same selection", so an early return leaves the window's choice where
    // it was.
    SaveSequenceResult result{false, selected_id};
    const std::vector<StepDef> tail = post_development_steps(steps);
    if (tail.empty()) {
        warn(dialogs, "Enregistrer la suite",
             "La séquence ne contient aucune étape de suite.\nChoisissez une suite du pool ou "
             "ajoutez des étapes (bouton « Ajouter après »).");
        return result;
    }

    std::int64_t saved_id = 0;
    std::string new_name;
    // Only a basis sequence can be updated in place; without one the name prompt comes at once.
    if (basis.id > 0) {
        Answer a = dialogs.message(
            "Enregistrer la suite",
            "Cette séquence repose sur la suite « " + basis.name +
                " ».\n\nOui : mettre à jour cette suite avec les étapes actuelles\nNon : "
                "enregistrer sous un nouveau nom\nAnnuler : ne rien enregistrer",
            Buttons::YesNoCancel, Icon::None);
        if (a == Answer::Cancel) return result;
        if (a == Answer::Yes) {
            if (!rewrite_sequence(db, basis.id, tail, true)) {
                fail(dialogs, "Enregistrer la suite", "La suite n'a pas pu être mise à jour.");
                return result;
            }
            saved_id = basis.id;
        }
    }
    // Still 0 without a basis or after "Non": both ways lead to a new sequence. A cancelled prompt
    // or a name of spaces only stops here without a message.
    if (saved_id == 0) {
        auto answer =
            dialogs.prompt("Enregistrer la suite", "Nom de la nouvelle suite :", "Personnalisée");
        if (!answer) return result;
        new_name = trim(*answer);
        if (new_name.empty()) return result;
        saved_id = create_sequence(db, new_name, tail, true);
        if (saved_id == 0) {
            fail(dialogs, "Enregistrer la suite",
                 "La suite n'a pas pu être créée : ce nom existe peut-être déjà.");
            return result;
        }
    }

    result.saved = true;
    // The basis follows the saved sequence only for the button. After an update new_name is empty,
    // so the basis keeps the name it had.
    if (form == SaveSequenceForm::Button) {
        basis.id = saved_id;
        if (!new_name.empty()) basis.name = new_name;
        result.select_id = saved_id;
    }
    // The warning form keeps the user's new choice: the caller recomposes from it.
    return result;
}

// Three outcomes to keep apart: an id links the scenario to the sequence, 0 stores all its steps
// as its own, and nullopt stops the save. A caller testing only for 0 would confuse the last two.
std::optional<std::int64_t> sequence_decision_at_save(const ScenarioDeps& deps,
                                                      const std::vector<StepDef>& steps,
                                                      const SequenceBasis& basis) {
    const std::vector<StepDef> tail = post_development_steps(steps);
    if (basis.id <= 0 || tail.empty()) return 0;
    // Untouched steps keep the link without a question.
    if (same_steps(tail, read_sequence_steps(deps.db, basis.id))) return basis.id;

    const std::size_t users = sequence_users(deps.db, basis.id).size();
    Answer a = deps.dialogs.ask(
        "Suite modifiée",
        "Vous avez retouché les étapes de la suite « " + basis.name +
            " ».\nCette suite est utilisée par " + std::to_string(users) +
            " scénario(s).\n\nOui : modifier la suite PARTOUT (tous les scénarios qui la "
            "référencent)\nNon : garder ces étapes pour CE scénario seulement (copie "
            "autonome)\nAnnuler : revenir à la fenêtre",
        Buttons::YesNoCancel, Icon::Warning, Answer::Cancel);
    if (a == Answer::No) return 0;
    // Any answer other than "Oui" or "Non" counts as going back. The backup below therefore comes
    // only after consent, and before the rewrite that changes the steps of every linked scenario.
    if (a != Answer::Yes) return std::nullopt;
    deps.backup_before("modification suite");
    if (!rewrite_sequence(deps.db, basis.id, tail, true)) {
        fail(deps.dialogs, "Suite modifiée", "La suite n'a pas pu être mise à jour.");
        return std::nullopt;
    }
    return basis.id;
}

// With 12 users the text gives the total of 12, eight names and then "..."; with exactly eight
// there is no "...".
std::string sequence_users_text(std::string_view sequence_name, const ScenarioList& users) {
    std::string list;
    for (size_t i = 0; i < users.size() && i < kUsersListed; ++i)
        list += "  - " + users[i].second + "\n";
    if (users.size() > kUsersListed) list += "...\n";
    return "La suite « " + std::string(sequence_name) + " » est utilisée par " +
           std::to_string(users.size()) + " scénario(s) :\n" + list +
           "\nOui : supprimer la suite ; ces scénarios en gardent une copie de ses étapes\nNon : "
           "supprimer la suite ET mettre ces scénarios de côté\nAnnuler : ne rien supprimer";
}

DeleteSequenceResult delete_sequence(const ScenarioDeps& deps, std::int64_t selected_id,
                                     SequenceBasis& basis) {
    DeleteSequenceResult result{false, selected_id};
    // The id comes from a list filled earlier, so the sequence is looked up again before anything
    // is asked.
    if (selected_id <= 0 || !sequence_exists(deps.db, selected_id)) {
        warn(deps.dialogs, "Supprimer la suite", "Sélectionnez d'abord une suite dans la liste.");
        return result;
    }
    const std::string name = sequence_name(deps.db, selected_id);
    const ScenarioList users = sequence_users(deps.db, selected_id);

    // Stays false for an unused sequence; with users, only "Non" turns it on.
    bool set_aside = false;
    if (users.empty()) {
        if (!ask_yes_no(deps.dialogs, "Supprimer la suite",
                        "Supprimer la suite « " + name + " » ?\nAucun scénario ne l'utilise.",
                        Icon::Warning, Answer::No))
            return result;
    } else {
        Answer a = deps.dialogs.ask("Supprimer la suite", sequence_users_text(name, users),
                                    Buttons::YesNoCancel, Icon::Warning, Answer::Cancel);
        if (a != Answer::Yes && a != Answer::No) return result;
        set_aside = a == Answer::No;
    }

    deps.backup_before("suppression suite");
    if (!delete_sequence_rows(deps.db, selected_id, users, set_aside)) {
        fail(deps.dialogs, "Supprimer la suite", "La suite n'a pas pu être supprimée.");
        return result;
    }
    // Another basis survives the deletion and is selected again; when the basis itself was
    // deleted, its id is now 0 and the choice falls back to no sequence.
    if (basis.id == selected_id) basis = SequenceBasis{};
    result.deleted = true;
    result.select_id = basis.id;
    return result;
}

} // namespace tempiro
