#include "app/startup.h"

#include <cstdio>
#include <glib.h>
#include <glib/gstdio.h>

#include "app/context.h"
#include "app/lock_file.h"
#include "base/values.h"
#include "csv/resources_import.h"
#include "display/night_mode.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "seams/keep_awake.h"
#include "seams/services.h"
#include "seams/sounds.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/settings.h"
#include "timer/engine.h"
#include "timer/run_state.h"
#include "timer/sound_levels.h"

namespace tempiro {

std::string archive_path(const std::string& database, std::int64_t wall) {
    WallParts p = wall_parts(wall);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return folder_of(database) + stem_of(database) + "_ancienne_" + stamp + ".db";
}

bool startup_open_database(AppContext& ctx) {
    const std::string& path = ctx.places.database;
    OpenResult r = open_database(ctx.sv.db, path);
    if (!r.ok && r.older_file) {
        std::string archive = archive_path(path, ctx.sv.clock.wall());
        std::string q = "Cette base date d'une version précédente (sans agitation par étape) :\n" +
                        path + "\n\nL'archiver sous :\n" + archive + "\net créer une base neuve ?";
        if (ctx.sv.dialogs.message(kMainTitle, q, Buttons::YesNo, Icon::Warning) == Answer::Yes &&
            !g_file_test(archive.c_str(), G_FILE_TEST_EXISTS) &&
            g_rename(path.c_str(), archive.c_str()) == 0) {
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
    if (const LockCheck held = lock_check(ctx); held != LockCheck::Free) {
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
    }
    lock_take(ctx, true);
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
    report_sleep(ctx.sv, ctx.timer);
}

void shutdown(AppContext& ctx) {
    ctx.sv.awake.follow(false);
    ctx.sv.sounds.stop_melody();
    ctx.timer.melody_playing = false;
    final_save(ctx.sv, ctx.timer);
    ctx.sv.db.close();
    lock_release(ctx);
}

} // namespace tempiro
