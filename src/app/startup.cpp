#include "app/startup.h"

#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>

#include "app/context.h"
#include "app/lock_file.h"
#include "base/file_descriptor.h"
#include "base/values.h"
#include "csv/resources_import.h"
#include "display/night_mode.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/keep_awake.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "storage/backups.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/settings.h"
#include "timer/engine.h"
#include "timer/pending_writes.h"
#include "timer/run_stage.h"
#include "timer/run_state.h"
#include "timer/sound_levels.h"

namespace tempiro {

std::string archive_path(const std::string& database, std::int64_t wall) {
    WallParts p = wall_parts(wall);
    char stamp[32];
    // Zero padding keeps archive names in time order: "labo.db" archived at 7:05:09 gets a name
    // ending in "_070509.db".
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return folder_of(database) + stem_of(database) + "_ancienne_" + stamp + ".db";
}

namespace {

// "15/03/2024 à 14:25", local time of a file's last change.
std::string file_date(const std::string& path) {
    GStatBuf st;
    if (g_stat(path.c_str(), &st) != 0) return {};
    const WallParts p = wall_parts(static_cast<std::int64_t>(st.st_mtime));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d à %02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute);
    return buf;
}

// The base is missing where one was used before (its backups, or writes
// kept for it, are there): said, and its latest backup offered,
// before an empty base is made in its place. False: end the program now.
bool offer_vanished_base(AppContext& ctx) {
    const std::string& path = ctx.places.database;
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return true;
    const std::string backup = latest_backup(path);
    const bool kept = g_file_test(journal_path(path).c_str(), G_FILE_TEST_EXISTS);
    if (backup.empty() && !kept) return true; // a first start
    g_warning("the database %s is missing; latest backup: %s", path.c_str(),
              backup.empty() ? "none" : backup.c_str());
    std::string text = "La base est introuvable :\n" + path +
                       "\n\nUne base était pourtant utilisée à cet endroit.";
    if (kept)
        text += "\nDes écritures qu'elle avait refusées sont gardées à part ; elles seront "
                "ajoutées à la base choisie.";
    if (backup.empty()) {
        text += "\n\nAucune sauvegarde n'a été trouvée dans le dossier « backups ».\n\nCréer une "
                "base neuve et vide ?";
        return ctx.sv.dialogs.ask(kMainTitle, text, Buttons::YesNo, Icon::Warning, Answer::No) ==
               Answer::Yes;
    }
    text += "\n\nSa dernière sauvegarde, du " + file_date(backup) + " :\n" + backup +
            "\n\nOui : remettre cette sauvegarde en place (elle est copiée, et reste aussi dans "
            "les sauvegardes).\nNon : créer une base neuve et vide.\nAnnuler : quitter sans rien "
            "créer.";
    switch (
        ctx.sv.dialogs.ask(kMainTitle, text, Buttons::YesNoCancel, Icon::Warning, Answer::Yes)) {
    case Answer::Yes:
        if (copy_database_file(ctx.sv.db, backup, path)) return true;
        fail(ctx.sv.dialogs, kMainTitle,
             "La sauvegarde n'a pas pu être remise en place :\n" + backup + "\n\nLa base " + path +
                 " n'a pas été créée.");
        return false;
    case Answer::No:
        return true;
    default:
        return false;
    }
}

} // namespace

bool startup_open_database(AppContext& ctx) {
    const std::string& path = ctx.places.database;
    if (!offer_vanished_base(ctx)) return false;
    OpenResult r = open_database(ctx.sv.db, path);
    if (!r.ok && r.older_file) {
        std::string archive = archive_path(path, ctx.sv.clock.wall());
        std::string q = "Cette base date d'une version précédente (sans agitation par étape) :\n" +
                        path + "\n\nL'archiver sous :\n" + archive + "\net créer une base neuve ?";
        if (ctx.sv.dialogs.message(kMainTitle, q, Buttons::YesNo, Icon::Warning) == Answer::Yes &&
            !g_file_test(archive.c_str(), G_FILE_TEST_EXISTS) &&
            g_rename(path.c_str(), archive.c_str()) == 0) {
            sync_folder_of(path);
            r = open_database(ctx.sv.db, path);
        }
    }
    if (!r.ok) {
        std::string text = "Impossible d'ouvrir ou de créer la base SQLite :\n" + path;
        if (!r.reason.empty())
            text += "\n\n" + r.reason + (r.file_changed ? "" : "\nLe fichier n'a pas été modifié.");
        fail(ctx.sv.dialogs, kMainTitle, text);
        return false;
    }
    // By night, the question below is already red.
    load_night_mode(ctx.sv.db, ctx.display);
    // A lock whose writer is provably gone (a crash) is taken over without a
    // word: after a crash the only question is the resume.
    if (const LockCheck held = lock_acquire(ctx); held != LockCheck::Free) {
        const std::string q =
            held == LockCheck::HeldByTempiro
                ? "Cette base est déjà ouverte par un autre Tempiro en cours d'exécution :\n" +
                      path +
                      "\n\nFermez d'abord l'autre fenêtre de Tempiro, sous peine de perdre des "
                      "données.\n\nContinuer quand même ?"
                : "Cette base semble déjà utilisée par un autre programme :\n" + path +
                      "\n\nSi Tempiro s'est arrêté brutalement, vous pouvez continuer.\nSinon, "
                      "fermez d'abord l'autre programme, sous peine de perdre des "
                      "données.\n\nContinuer quand même ?";
        if (ctx.sv.dialogs.message(kMainTitle, q, Buttons::YesNo, Icon::Warning) != Answer::Yes) {
            ctx.sv.db.close();
            return false;
        }
        lock_take(ctx, true);
    }
    // What a previous run could not write goes in before anything else.
    if (load_journal(path, ctx.timer.pending)) {
        g_message("writes kept by a previous run: %s", pending_summary(ctx.timer.pending).c_str());
        write_pending(ctx.sv, ctx.timer);
    } else if (ctx.sv.db.query_int("SELECT COUNT(*) FROM replayed_journals") > 0) {
        ctx.sv.db.execute("DELETE FROM replayed_journals"); // no journal can come back
    }
    return true;
}

void startup_load(AppContext& ctx) {
    ctx.display.ui_scale_setting = read_setting(ctx.sv.db, settings::ui_scale);
    ctx.timer.flags.muted = read_setting(ctx.sv.db, settings::mute_melody);
    load_night_mode(ctx.sv.db, ctx.display);
    apply_sound_levels(ctx.sv);

    // Resource files that are new or changed since their last import; the
    // user's own changes to coefficients and sequences are kept.
    ResourceImportResult imported;
    import_resources(ctx.sv.db, ctx.sv.clock, {ctx.args.csv, ctx.places.resources}, false, true,
                     imported);
    std::string pending = resources_summary(imported, true);
    // Kept for "Dernier import..." whenever a file was read; shown after
    // the disclaimer when something was refused or is missing.
    ctx.import_report.clear();
    const bool needs_report = import_needs_report(imported);
    if (imported.Tally.Files > 0 || needs_report) {
        const std::string report = import_report(imported);
        write_setting(ctx.sv.db, settings::last_import_report, "Import au démarrage\n\n" + report);
        if (needs_report) ctx.import_report = report;
    }
    if (pending.empty() && needs_report && !imported.FolderExists)
        pending = "Dossier CSV introuvable : " + imported.Folder;

    ctx.timer.flags.resume_pending = read_pending_run_state(ctx.sv, ctx.timer);
    if (!select_stored_scenario(ctx.sv, ctx.timer)) {
        ctx.timer.steps.clear();
        ctx.timer.scenarios.clear();
        clear_run_state(ctx.sv, ctx.timer);
        ctx.timer.title = "Aucun scénario actif";
        ctx.timer.flags.resume_pending = false;
        pending = "Aucun scénario actif : G pour gérer les scénarios, N pour en créer un.";
    }
    ctx.timer.status.text.clear();
    if (!pending.empty()) ctx.timer.status.text = pending;
}

void startup_after_window(AppContext& ctx) {
    if (!ctx.timer.status.text.empty()) show_status(ctx.sv, ctx.timer, ctx.timer.status.text);
    if (!read_setting(ctx.sv.db, settings::disclaimer_ack)) {
        // The first start is also when a darkroom user needs the red display.
        bool night =
            ask_yes_no(ctx.sv.dialogs, kMainTitle, std::string(kDisclaimer) + kNightModeOffer,
                       Icon::Information, Answer::No);
        write_setting(ctx.sv.db, settings::disclaimer_ack, true);
        if (night) set_night_mode(ctx.sv, ctx.timer, ctx.display, true);
    }
    if (!ctx.import_report.empty()) {
        warn(ctx.sv.dialogs, kImportReportTitle, ctx.import_report);
        ctx.import_report.clear();
    }
    if (ctx.timer.flags.resume_pending) resume_prompt(ctx.sv, ctx.timer);
    ctx.timer.flags.persistence_enabled = true;
    save_run_state(ctx.sv, ctx.timer);
}

void timer_pass(AppContext& ctx) {
    countdown_pass(ctx.sv, ctx.timer);
    lock_refresh(ctx);
    retry_pending(ctx.sv, ctx.timer);
    report_sleep(ctx.sv, ctx.timer);
}

std::string quit_question(AppContext& ctx) {
    TimerState& t = ctx.timer;
    const PendingWrites& p = t.pending;
    const bool counting = t.counting_down();
    // A last try for what waits, and, with the base gone, the countdown
    // kept beside it now: the question then says what the next start finds.
    write_pending(ctx.sv, t);
    if (counting && p.base_gone && !p.run_state) save_run_state(ctx.sv, t);
    // A run held (a step paused, steps done with others to go): only a
    // countdown is kept for the next start.
    const bool held = !counting && run_stage(t) == RunStage::Held;
    if (!counting && !held && p.empty() && !p.base_gone) return {};
    std::string q =
        counting ? "Un décompte est en cours. Quitter quand même ?"
        : held   ? "Une séance est en cours : " + held_run_text(t) + ".\n\nQuitter quand même ?"
                 : std::string("Quitter quand même ?");
    if (p.base_gone)
        q += "\n\nLa base a disparu ou a été remplacée :\n" + ctx.places.database.string() +
             "\nPlus rien n'y est enregistré.";
    if (!p.empty())
        q += "\n\nPas encore enregistré (" + p.reason + ") : " + pending_summary(p) + ".\n" +
             (p.journal_written
                  ? "C'est gardé à part, dans :\n" + journal_path(ctx.places.database.string()) +
                        "\net sera enregistré au prochain lancement."
                  : std::string("Rien n'a pu en être gardé à part : ce sera perdu."));
    if (counting) {
        const bool resumable = p.base_gone ? p.journal_written : (p.empty() || p.journal_written);
        q += resumable ? "\n\nIl pourra être repris au prochain lancement."
                       : "\n\nIl ne pourra pas être repris au prochain lancement.";
    } else if (held && p.empty() && !p.base_gone) {
        q += "\n\nElle ne sera pas reprise au prochain lancement.";
    }
    return q;
}

void shutdown(AppContext& ctx) {
    ctx.sv.awake.follow(false);
    ctx.sv.sounds.stop_melody();
    ctx.timer.melody_playing = false;
    // A last try for what waits; what the base still refuses stays in the
    // journal for the next start.
    write_pending(ctx.sv, ctx.timer);
    final_save(ctx.sv, ctx.timer);
    ctx.sv.db.close();
    lock_release(ctx);
}

} // namespace tempiro
