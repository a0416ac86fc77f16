#include "scenarios/sequence_pool.h"

#include "app/context.h"
#include "app/dialogs.h"
#include "knowledge/values.h"
#include "storage/backups.h"
#include "storage/db.h"

namespace tempiro {

namespace {

constexpr int kUsersListed = 8;

constexpr const char* kInsertSequenceStep =
    "INSERT INTO sequence_steps (sequence_id, position, label, duration_sec, agit_mode, "
    "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Positions 1, 2, 3 ... in list order. Every insert is checked: a step the
// table refuses must fail the whole transaction, not leave a sequence that
// silently lost it.
bool insert_sequence_steps(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps) {
    Stmt ins(db, kInsertSequenceStep);
    int position = 1;
    for (const auto& s : steps) {
        ins.reset();
        ins.bind(0, sequence_id);
        ins.bind(1, position++);
        bind_step_columns(ins, 2, s);
        if (!ins.run()) return false;
    }
    return true;
}

std::string sequence_name(Db& db, std::int64_t id) {
    Stmt s(db, "SELECT name FROM sequences WHERE id = ?", {id});
    return s.step() ? s.text(0) : std::string();
}

bool sequence_exists(Db& db, std::int64_t id) {
    return db.query_int("SELECT COUNT(*) FROM sequences WHERE id = ?", {id}) > 0;
}

// The deletion's transaction: copies the steps into every user's own steps,
// unlinks it, sets it aside when asked, then deletes the sequence.
bool delete_sequence_rows(Db& db, std::int64_t sequence_id, const ScenarioList& users,
                          bool set_aside) {
    Transaction t(db);
    if (!t.ok()) return false;
    const std::vector<StepDef> own_steps = read_sequence_steps(db, sequence_id);
    Stmt link(db, "SELECT COALESCE(sequence_id, 0) FROM developments WHERE id = ?");
    Stmt last(db, "SELECT COALESCE(MAX(position), 0) FROM steps WHERE development_id = ?");
    Stmt copy(db, "INSERT INTO steps (development_id, position, label, duration_sec, agit_mode, "
                  "agit_init_sec, agit_every_sec, agit_dur_sec, agit_mid_sec, kind) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt unlink(db, "UPDATE developments SET sequence_id = NULL WHERE id = ?");
    Stmt aside(db, "UPDATE developments SET active = ? WHERE id = ?");

    for (const auto& [scenario_id, name] : users) {
        link.reset();
        link.bind(0, scenario_id);
        if (!link.step()) return false;
        const std::int64_t linked = link.int64(0);
        if (linked > 0) {
            last.reset();
            last.bind(0, scenario_id);
            if (!last.step()) return false;
            std::int64_t position = last.int64(0);
            const std::vector<StepDef> steps =
                linked == sequence_id ? own_steps : read_sequence_steps(db, linked);
            for (const auto& s : steps) {
                copy.reset();
                copy.bind(0, scenario_id);
                copy.bind(1, ++position);
                bind_step_columns(copy, 2, s);
                copy.bind(9, static_cast<int>(KindOther));
                if (!copy.run()) return false;
            }
            unlink.reset();
            unlink.bind(0, scenario_id);
            if (!unlink.run()) return false;
        }
        if (set_aside) {
            aside.reset();
            aside.bind_all({0, scenario_id});
            if (!aside.run()) return false;
        }
    }
    // Every statement is checked, not only the last: committing after a
    // failed copy would delete steps that a user no longer has anywhere.
    if (!db.execute("DELETE FROM sequence_steps WHERE sequence_id = ?", {sequence_id}))
        return false;
    if (!db.execute("DELETE FROM sequences WHERE id = ?", {sequence_id})) return false;
    return t.commit();
}

} // namespace

void bind_step_columns(Stmt& stmt, int first, const StepDef& step) {
    // Built again so that a plan that is not scheduled is stored with zeros.
    const AgitationPlan& a = step.Agit;
    const AgitationPlan p = AgitationPlan::make(a.Mode, a.InitSec, a.EverySec, a.DurSec, a.MidSec);
    stmt.bind(first, step.Label);
    stmt.bind(first + 1, step.DurationSec);
    stmt.bind(first + 2, stored_number(p.Mode));
    stmt.bind(first + 3, p.InitSec);
    stmt.bind(first + 4, p.EverySec);
    stmt.bind(first + 5, p.DurSec);
    stmt.bind(first + 6, p.MidSec);
}

ScenarioList list_sequences(Db& db) {
    ScenarioList out;
    Stmt s(db, "SELECT id, name FROM sequences ORDER BY sort_order, name");
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

ScenarioList list_sequences_after_developer(Db& db) {
    ScenarioList out;
    Stmt s(db, "SELECT id, name FROM sequences WHERE proc_kind <> 1 ORDER BY sort_order, name");
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

SequenceChoice sequence_choice(Db& db, std::int64_t sequence_id) {
    SequenceChoice c;
    c.items.emplace_back(0, kNoSequenceItem);
    for (auto& item : list_sequences(db))
        c.items.push_back(std::move(item));
    if (sequence_id == 0) return c;
    for (size_t i = 1; i < c.items.size(); ++i) {
        if (c.items[i].first == sequence_id) {
            c.selected = static_cast<int>(i);
            return c;
        }
    }
    c.selected = c.items.size() > 1 ? 1 : 0;
    return c;
}

ScenarioList sequence_users(Db& db, std::int64_t sequence_id) {
    ScenarioList out;
    Stmt s(db, "SELECT id, name FROM developments WHERE sequence_id = ? ORDER BY name",
           {sequence_id});
    while (s.step())
        out.emplace_back(s.int64(0), s.text(1));
    return out;
}

std::int64_t create_sequence(Db& db, std::string_view name, const std::vector<StepDef>& steps,
                             bool user_modified) {
    Transaction t(db);
    if (!t.ok()) return 0;
    std::int64_t order = db.query_int("SELECT COALESCE(MAX(sort_order), 0) + 1 FROM sequences");
    if (!db.execute("INSERT INTO sequences (name, sort_order) VALUES (?, ?)", {name, order}))
        return 0;
    const std::int64_t id = db.last_insert_id();
    if (id < 1) return 0;
    if (!db.execute("UPDATE sequences SET user_modified = ? WHERE id = ?",
                    {user_modified ? 1 : 0, id}))
        return 0;
    if (!insert_sequence_steps(db, id, steps)) return 0;
    return t.commit() ? id : 0;
}

bool rewrite_sequence(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps,
                      bool user_modified) {
    Transaction t(db);
    if (!t.ok()) return false;
    std::int64_t changed = 0;
    // A sequence that is gone cannot be rewritten.
    if (!db.execute_checked("UPDATE sequences SET user_modified = ? WHERE id = ?",
                            {user_modified ? 1 : 0, sequence_id}, &changed) ||
        changed == 0)
        return false;
    if (!db.execute("DELETE FROM sequence_steps WHERE sequence_id = ?", {sequence_id}))
        return false;
    if (!insert_sequence_steps(db, sequence_id, steps)) return false;
    return t.commit();
}

std::vector<StepDef> post_development_steps(const std::vector<StepDef>& steps) {
    std::vector<StepDef> out;
    for (const auto& s : steps)
        if (s.Kind == KindOther) out.push_back(s);
    return out;
}

bool same_steps(const std::vector<StepDef>& a, const std::vector<StepDef>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Label != b[i].Label || a[i].DurationSec != b[i].DurationSec ||
            !(a[i].Agit == b[i].Agit))
            return false;
    }
    return true;
}

SaveSequenceResult save_steps_as_sequence(AppContext& ctx, const std::vector<StepDef>& steps,
                                          SequenceBasis& basis, std::int64_t selected_id,
                                          SaveSequenceForm form) {
    SaveSequenceResult result{false, selected_id};
    const std::vector<StepDef> tail = post_development_steps(steps);
    if (tail.empty()) {
        warn(ctx.dialogs, "Enregistrer la suite",
             "La séquence ne contient aucune étape de suite.\nChoisissez une suite du pool ou "
             "ajoutez des étapes (bouton « Ajouter après »).");
        return result;
    }

    std::int64_t saved_id = 0;
    std::string new_name;
    if (basis.id > 0) {
        Answer a = ctx.dialogs.message(
            "Enregistrer la suite",
            "Cette séquence repose sur la suite « " + basis.name +
                " ».\n\nOui : mettre à jour cette suite avec les étapes actuelles\nNon : "
                "enregistrer sous un nouveau nom\nAnnuler : ne rien enregistrer",
            Buttons::YesNoCancel, Icon::None);
        if (a == Answer::Cancel) return result;
        if (a == Answer::Yes) {
            if (!rewrite_sequence(ctx.db, basis.id, tail, true)) {
                fail(ctx.dialogs, "Enregistrer la suite", "La suite n'a pas pu être mise à jour.");
                return result;
            }
            saved_id = basis.id;
        }
    }
    if (saved_id == 0) {
        auto answer = ctx.dialogs.prompt("Enregistrer la suite",
                                         "Nom de la nouvelle suite :", "Personnalisée");
        if (!answer) return result;
        new_name = trim(*answer);
        if (new_name.empty()) return result;
        saved_id = create_sequence(ctx.db, new_name, tail, true);
        if (saved_id == 0) {
            fail(ctx.dialogs, "Enregistrer la suite",
                 "La suite n'a pas pu être créée : ce nom existe peut-être déjà.");
            return result;
        }
    }

    result.saved = true;
    if (form == SaveSequenceForm::Button) {
        basis.id = saved_id;
        if (!new_name.empty()) basis.name = new_name;
        result.select_id = saved_id;
    }
    // The warning form keeps the user's new choice: the caller recomposes from it.
    return result;
}

std::optional<std::int64_t> sequence_decision_at_save(AppContext& ctx,
                                                      const std::vector<StepDef>& steps,
                                                      const SequenceBasis& basis) {
    const std::vector<StepDef> tail = post_development_steps(steps);
    if (basis.id <= 0 || tail.empty()) return 0;
    if (same_steps(tail, read_sequence_steps(ctx.db, basis.id))) return basis.id;

    const std::size_t users = sequence_users(ctx.db, basis.id).size();
    Answer a = ctx.dialogs.ask(
        "Suite modifiée",
        "Vous avez retouché les étapes de la suite « " + basis.name +
            " ».\nCette suite est utilisée par " + std::to_string(users) +
            " scénario(s).\n\nOui : modifier la suite PARTOUT (tous les scénarios qui la "
            "référencent)\nNon : garder ces étapes pour CE scénario seulement (copie "
            "autonome)\nAnnuler : revenir à la fenêtre",
        Buttons::YesNoCancel, Icon::Warning, Answer::Cancel);
    if (a == Answer::No) return 0;
    if (a != Answer::Yes) return std::nullopt;
    automatic_backup(ctx, "modification suite");
    if (!rewrite_sequence(ctx.db, basis.id, tail, true)) {
        fail(ctx.dialogs, "Suite modifiée", "La suite n'a pas pu être mise à jour.");
        return std::nullopt;
    }
    return basis.id;
}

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

DeleteSequenceResult delete_sequence(AppContext& ctx, std::int64_t selected_id,
                                     SequenceBasis& basis) {
    DeleteSequenceResult result{false, selected_id};
    if (selected_id <= 0 || !sequence_exists(ctx.db, selected_id)) {
        warn(ctx.dialogs, "Supprimer la suite", "Sélectionnez d'abord une suite dans la liste.");
        return result;
    }
    const std::string name = sequence_name(ctx.db, selected_id);
    const ScenarioList users = sequence_users(ctx.db, selected_id);

    bool set_aside = false;
    if (users.empty()) {
        if (!ask_yes_no(ctx.dialogs, "Supprimer la suite",
                        "Supprimer la suite « " + name + " » ?\nAucun scénario ne l'utilise.",
                        Icon::Warning, Answer::No))
            return result;
    } else {
        Answer a = ctx.dialogs.ask("Supprimer la suite", sequence_users_text(name, users),
                                   Buttons::YesNoCancel, Icon::Warning, Answer::Cancel);
        if (a != Answer::Yes && a != Answer::No) return result;
        set_aside = a == Answer::No;
    }

    automatic_backup(ctx, "suppression suite");
    if (!delete_sequence_rows(ctx.db, selected_id, users, set_aside)) {
        fail(ctx.dialogs, "Supprimer la suite", "La suite n'a pas pu être supprimée.");
        return result;
    }
    if (basis.id == selected_id) basis = SequenceBasis{};
    result.deleted = true;
    result.select_id = basis.id;
    return result;
}

} // namespace tempiro
