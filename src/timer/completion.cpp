#include "timer/completion.h"

#include <glib.h>

#include "app/clock.h"
#include "app/context.h"
#include "knowledge/values.h"
#include "storage/db.h"

namespace tempiro {

namespace {

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

// The accented letters a French label may carry, as their base letter.
char base_letter(gunichar c) {
    switch (c) {
    case 0xE9:
    case 0xE8:
    case 0xEA:
    case 0xEB:
        return 'e'; // é è ê ë
    case 0xE0:
    case 0xE2:
    case 0xE4:
        return 'a'; // à â ä
    case 0xEE:
    case 0xEF:
        return 'i'; // î ï
    case 0xF4:
    case 0xF6:
        return 'o'; // ô ö
    case 0xF9:
    case 0xFB:
    case 0xFC:
        return 'u'; // ù û ü
    case 0xE7:
        return 'c'; // ç
    default:
        return 0;
    }
}

// The temperature a finished step ran at.
double step_temperature(const ScenarioRecord& sc, const RunStep& step) {
    if (sc.proc_kind == ProcKind::Process) return sc.target_temp;
    if (step.SessionCorrected && step.CorrectedTempC != 0.0) return step.CorrectedTempC;
    return sc.temperature_c;
}

} // namespace

std::string fold_label(std::string_view text) {
    std::string t = trim(text);
    if (!g_utf8_validate(t.data(), static_cast<gssize>(t.size()), nullptr))
        return ascii_lower(t); // not UTF-8: at least the plain letters match
    std::string out;
    out.reserve(t.size());
    const char* p = t.data();
    const char* end = p + t.size();
    while (p < end) {
        gunichar c = g_unichar_tolower(g_utf8_get_char(p));
        if (char b = base_letter(c)) {
            out += b;
        } else {
            char buf[6];
            out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
        }
        p = g_utf8_next_char(p);
    }
    return out;
}

std::string chemical_kind(std::string_view label, int kind) {
    if (kind == KindDeveloper) return "developer";
    if (kind == KindPrewash) return "prewash";
    const std::string f = fold_label(label);
    if (contains(f, "blix") || contains(f, "blanchiment-fix")) return "blix";
    if (contains(f, "blanch") || contains(f, "bleach")) return "bleach";
    if (contains(f, "fix")) return "fixer";
    if (contains(f, "arret") || contains(f, "stop")) return "stop";
    if (contains(f, "rincage") || contains(f, "lavage") || contains(f, "wash")) return "wash";
    if (contains(f, "mouillant") || contains(f, "wetting")) return "wetting";
    return "other";
}

bool record_completion(AppContext& ctx, int index) {
    return record_completion(ctx, index, ctx.clock.wall());
}

bool record_completion(AppContext& ctx, int index, std::int64_t now) {
    TimerEngine& t = ctx.timer;
    if (t.scenario_id == 0 || !t.has_step(index)) return true;
    const RunStep& step = t.steps[static_cast<size_t>(index)];
    const ScenarioRecord& sc = t.scenario;
    const double temp = step_temperature(sc, step);

    int last_sec = 0, nominal_sec = 0;
    double memo_temp = 0.0;
    bool counts_a_film = false;
    if (sc.proc_kind == ProcKind::Process) {
        // A process counts its film when its last bath is done.
        counts_a_film = index == static_cast<int>(t.steps.size()) - 1;
        memo_temp = sc.target_temp;
    } else {
        counts_a_film = step.Kind == KindDeveloper;
        last_sec = step.DurationSec;
        nominal_sec = step.NominalSec;
        memo_temp = temp;
    }

    // The log row and the film it counts go in together.
    Transaction tx(ctx.db);
    const bool ok =
        tx.ok() &&
        ctx.db.execute("INSERT INTO run_log (finished_at, scenario_id, scenario_name, step_label, "
                       "chem_kind, duration_sec, temp_c, developer, film, dilution, corrected) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {now, t.scenario_id, t.title, step.Label,
                        chemical_kind(step.Label, step.Kind), step.DurationSec, temp, sc.developer,
                        sc.film, sc.dilution, step.SessionCorrected ? 1 : 0}) &&
        (!counts_a_film ||
         ctx.db.execute("UPDATE developments SET memo_last_sec = ?, memo_last_temp = ?, "
                        "memo_last_date = ?, memo_films = memo_films + 1, "
                        "memo_stock_films = memo_stock_films + 1, "
                        "memo_orig_sec = CASE WHEN memo_orig_sec = 0 THEN ? ELSE memo_orig_sec "
                        "END WHERE id = ?",
                        {last_sec, memo_temp, now, nominal_sec, t.scenario_id})) &&
        tx.commit();
    if (!ok) g_warning("step end not recorded: %s", ctx.db.last_error().c_str());
    if (counts_a_film) reload_scenario_record(ctx);
    return ok;
}

} // namespace tempiro
