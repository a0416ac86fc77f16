/*
 * Turns rows of the bottles, bottle_uses, step_baths and bath_rules tables into records and back,
 * and keeps the film equivalents held in a setting. What a bottle has processed is not stored in
 * its row: reading a bottle sums its uses that are not undone, so undoing a use shows at the next
 * read. A step end goes through count_step_bath and tank_equivalent, which turns the tank into
 * 135-36 films, and ends as one row in bottle_uses. Failed writes return false or 0, and renewing
 * a bottle or recording a clearing test is done whole or not at all.
 */
#include "storage/bottles.h"

#include <cmath>
#include <glib.h>

#include "base/text_fold.h"
#include "base/values.h"
#include "storage/db.h"
#include "storage/settings.h"

namespace tempiro {

namespace {

// The column order is that of the fields in bottle_from, so both change together. The text ends
// with a space because callers append their WHERE or ORDER BY. The COALESCEs give 0 for a bottle
// without uses. A clearing test has films 0 and therefore does not move the last use time.
const char* const kBottleColumns =
    "SELECT b.id, b.name, b.chem_kind, b.product, b.dilution, b.volume_ml, b.mixed_at, "
    "b.storage, b.capacity_films, b.fresh_clear_sec, b.last_clear_sec, b.spent, b.retired_at, "
    "b.notes, COALESCE((SELECT SUM(u.films) FROM bottle_uses u WHERE u.bottle_id = b.id AND "
    "u.undone = 0), 0), EXISTS (SELECT 1 FROM bottle_uses u WHERE u.bottle_id = b.id AND "
    "u.undone = 0 AND u.pushed <> 0), COALESCE((SELECT MAX(u.used_at) FROM bottle_uses u WHERE "
    "u.bottle_id = b.id AND u.undone = 0 AND u.films > 0), 0) FROM bottles b ";

Bottle bottle_from(Stmt& s) {
    Bottle b;
    // The storage number passes through bottle_storage_from, so a number this program does not
    // know becomes a full capped bottle.
    s.read_into(b.id, b.name, b.chem_kind, b.product, b.dilution, b.volume_ml, b.mixed_at,
                read_as(b.storage, bottle_storage_from), b.capacity_films, b.fresh_clear_sec,
                b.last_clear_sec, b.spent, b.retired_at, b.notes, b.films, b.pushed,
                b.last_used_at);
    return b;
}

// "plan-film 4x5=0.25;220=2" as pairs.
std::vector<std::pair<std::string, double>> equivalents(Db& db) {
    std::vector<std::pair<std::string, double>> out;
    const std::string text = read_setting(db, settings::film_equivalents);
    size_t start = 0;
    // An empty setting or a final ";" yields one empty item, which has no "=" and is skipped. The
    // last item ends at text.size(), and start then moves past it and stops the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        // The last "=" separates the value, so a format name may contain one itself.
        const size_t eq = item.rfind('=');
        if (eq != std::string::npos) {
            const std::string value = trim(item.substr(eq + 1));
            char* stop = nullptr;
            // This conversion expects "." as decimal sign whatever the locale; plain strtod under
            // a French locale would stop at the "." of "0.25".
            const double films = g_ascii_strtod(value.c_str(), &stop);
            // The whole value must be a number: "2x" is skipped, and so are "inf" and "nan", which
            // the conversion accepts.
            if (stop && *stop == '\0' && !value.empty() && std::isfinite(films) && films > 0)
                out.emplace_back(trim(item.substr(0, eq)), films);
        }
        start = end + 1;
    }
    return out;
}

} // namespace

// Cases instead of a cast, because the number comes from the database: a cast of 7 would give a
// value that no enumerator has.
BottleStorage bottle_storage_from(std::int64_t stored) {
    switch (stored) {
    case 1:
        return BottleStorage::HalfFull;
    case 2:
        return BottleStorage::FloatingLid;
    case 3:
        return BottleStorage::OpenDish;
    default:
        return BottleStorage::FullCapped;
    }
}

const char* bottle_storage_text(BottleStorage storage) {
    switch (storage) {
    case BottleStorage::HalfFull:
        return "bouteille à moitié pleine";
    case BottleStorage::FloatingLid:
        return "couvercle flottant";
    case BottleStorage::OpenDish:
        return "cuvette ouverte";
    case BottleStorage::FullCapped:
        break;
    }
    return "bouteille pleine bouchée";
}

// Counts through the enumerators by number, so they must stay consecutive from 0, and
// kBottleStorageCount must grow with a new one.
int bottle_storage_from_text(std::string_view text) {
    const std::string folded = fold_text(trim(text));
    for (int i = 0; i < kBottleStorageCount; ++i)
        if (folded == fold_text(bottle_storage_text(static_cast<BottleStorage>(i)))) return i;
    return -1;
}

const char* bottle_kind_text(std::string_view chem_kind) {
    if (chem_kind == "developer") return "Révélateur";
    if (chem_kind == "stop") return "Bain d'arrêt";
    if (chem_kind == "fixer") return "Fixateur";
    if (chem_kind == "wetting") return "Mouillant";
    return "Autre";
}

// Nothing is returned both for an unknown id and for a failed query, since step() is false in
// either case.
std::optional<Bottle> read_bottle(Db& db, std::int64_t id) {
    Stmt s(db, std::string(kBottleColumns) + "WHERE b.id = ?", {id});
    if (!s.step()) return std::nullopt;
    return bottle_from(s);
}

std::vector<Bottle> read_bottles(Db& db, bool with_retired) {
    std::vector<Bottle> out;
    // "retired_at <> 0" is 0 for a bottle in use and 1 for a retired one, which puts the retired
    // last; the id settles equal names.
    Stmt s(db, std::string(kBottleColumns) +
                   (with_retired ? "ORDER BY b.retired_at <> 0, b.name, b.id"
                                 : "WHERE b.retired_at = 0 ORDER BY b.name, b.id"));
    while (s.step())
        out.push_back(bottle_from(s));
    return out;
}

std::vector<BottleUse> read_bottle_uses(Db& db, std::int64_t bottle_id) {
    std::vector<BottleUse> out;
    // Uses with the same time come in reverse order of insertion, thanks to the id. A use without
    // a scenario holds NULL there and reads as 0.
    Stmt s(db,
           "SELECT id, bottle_id, used_at, films, COALESCE(scenario_id, 0), scenario_name, "
           "step_label, origin, pushed, clear_sec, undone FROM bottle_uses WHERE bottle_id = ? "
           "ORDER BY used_at DESC, id DESC",
           {bottle_id});
    while (s.step()) {
        BottleUse u;
        s.read_into(u.id, u.bottle_id, u.used_at, u.films, u.scenario_id, u.scenario_name,
                    u.step_label, u.origin, u.pushed, u.clear_sec, u.undone);
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<BathRule> read_bath_rules(Db& db) {
    std::vector<BathRule> out;
    Stmt s(db, "SELECT product, dilution, rule, storage, from_film, to_film, value, unit, per_ml, "
               "source FROM bath_rules ORDER BY product, dilution, rule, storage, from_film");
    while (s.step()) {
        BathRule r;
        s.read_into(r.product, r.dilution, r.rule, r.storage, r.from_film, r.to_film, r.value,
                    r.unit, r.per_ml, r.source);
        out.push_back(std::move(r));
    }
    return out;
}

std::int64_t write_bottle(Db& db, const Bottle& b) {
    // These values stand in the order of the columns in both statements below. films, pushed and
    // last_used_at are left out because they are worked out from bottle_uses.
    const Params values = {b.name,
                           b.chem_kind,
                           b.product,
                           b.dilution,
                           b.volume_ml,
                           b.mixed_at,
                           static_cast<int>(b.storage),
                           b.capacity_films,
                           b.fresh_clear_sec,
                           b.last_clear_sec,
                           b.spent,
                           b.retired_at,
                           b.notes};
    if (b.id <= 0) {
        if (!db.execute("INSERT INTO bottles (name, chem_kind, product, dilution, volume_ml, "
                        "mixed_at, storage, capacity_films, fresh_clear_sec, last_clear_sec, "
                        "spent, retired_at, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        values))
            return 0;
        // Must follow the INSERT directly: another insert on this connection would change the
        // answer.
        const std::int64_t id = db.last_insert_id();
        return id > 0 ? id : 0;
    }
    Params with_id = values;
    with_id.push_back(b.id);
    std::int64_t changed = 0;
    // SQLite counts the rows matched, even when no value differs, so saving an unchanged bottle
    // succeeds and 0 means that the id does not exist.
    if (!db.execute_checked("UPDATE bottles SET name = ?, chem_kind = ?, product = ?, dilution = "
                            "?, volume_ml = ?, mixed_at = ?, storage = ?, capacity_films = ?, "
                            "fresh_clear_sec = ?, last_clear_sec = ?, spent = ?, retired_at = ?, "
                            "notes = ? WHERE id = ?",
                            with_id, &changed) ||
        changed == 0)
        return 0;
    return b.id;
}

// The row and its uses stay; a retired_at other than 0 is what takes the bottle off the shelf
// list. Retiring it again replaces the time.
bool retire_bottle(Db& db, std::int64_t id, std::int64_t now) {
    std::int64_t changed = 0;
    return db.execute_checked("UPDATE bottles SET retired_at = ? WHERE id = ?", {now, id},
                              &changed) &&
           changed == 1;
}

// No total needs correcting here, as the sums in kBottleColumns skip undone uses. Setting the
// state a use already has still returns true.
bool set_use_undone(Db& db, std::int64_t use_id, bool undone) {
    std::int64_t changed = 0;
    return db.execute_checked("UPDATE bottle_uses SET undone = ? WHERE id = ?", {undone, use_id},
                              &changed) &&
           changed == 1;
}

// Stores u.films as given, so the caller converts to 135-36 films first. u.id is ignored, and a
// scenario id of 0 is stored as NULL.
bool add_bottle_use(Db& db, const BottleUse& u) {
    return db.execute("INSERT INTO bottle_uses (bottle_id, used_at, films, scenario_id, "
                      "scenario_name, step_label, origin, pushed, clear_sec, undone) VALUES (?, "
                      "?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {u.bottle_id, u.used_at, u.films,
                       u.scenario_id > 0 ? Param(u.scenario_id) : Param(nullptr), u.scenario_name,
                       u.step_label, u.origin, u.pushed, u.clear_sec, u.undone});
}

// A first test of 60 s sets both times to 60; a later one of 90 s sets last_clear_sec to 90 and
// leaves fresh_clear_sec at 60. The test also enters the history with films 0, so it adds nothing
// to the bottle's count.
bool record_clearing_test(Db& db, std::int64_t bottle_id, int seconds, std::int64_t now) {
    if (seconds < 1) return false;
    Transaction tx(db);
    std::int64_t changed = 0;
    BottleUse test;
    test.bottle_id = bottle_id;
    test.used_at = now;
    test.origin = "clearing";
    test.clear_sec = seconds;
    // The chain stops at the first failure, an unknown bottle included, and tx then rolls back as
    // it goes out of scope. The commit has to stay last.
    return tx.ok() &&
           db.execute_checked("UPDATE bottles SET last_clear_sec = ?, fresh_clear_sec = CASE "
                              "WHEN fresh_clear_sec > 0 THEN fresh_clear_sec ELSE ? END WHERE id "
                              "= ?",
                              {seconds, seconds, bottle_id}, &changed) &&
           changed == 1 && add_bottle_use(db, test) && tx.commit();
}

std::int64_t renew_bottle(Db& db, std::int64_t id, std::int64_t now) {
    auto old = read_bottle(db, id);
    if (!old) return 0;
    Bottle fresh = *old;
    // Id 0 makes write_bottle insert a new row instead of updating the old one.
    fresh.id = 0;
    fresh.mixed_at = now;
    // With both times at 0, the next clearing test becomes the reference of the new bath.
    fresh.fresh_clear_sec = fresh.last_clear_sec = 0;
    fresh.spent = false;
    fresh.retired_at = 0;
    Transaction tx(db);
    if (!tx.ok()) return 0;
    const std::int64_t made = write_bottle(db, fresh);
    // The steps move to the new bottle while the recorded uses stay with the old one, so the new
    // one starts at 0 films. A return before the commit undoes the insert too.
    if (made == 0 || !retire_bottle(db, id, now) ||
        !db.execute("UPDATE step_baths SET bottle_id = ? WHERE bottle_id = ?", {made, id}) ||
        !tx.commit())
        return 0;
    return made;
}

// Changes only the steps that have a matching row; the others keep the Bath they came with, so
// pass steps whose baths are still unset.
void read_step_baths(Db& db, std::int64_t scenario_id, std::vector<StepDef>& steps) {
    Stmt s(db,
           "SELECT position, step_label, COALESCE(bottle_id, 0), one_shot, one_shot_ml FROM "
           "step_baths WHERE development_id = ?",
           {scenario_id});
    while (s.step()) {
        const std::int64_t at = s.int64(0);
        // The range is checked before the cast to size_t, which would turn a negative position
        // into a huge index.
        if (at < 0 || at >= static_cast<std::int64_t>(steps.size())) continue;
        StepDef& step = steps[static_cast<size_t>(at)];
        if (step.Label != s.text(1)) continue;
        step.Bath.bottle_id = s.int64(2);
        // A bottle takes precedence over one-shot use, as it does in write_step_baths.
        step.Bath.one_shot = s.int64(3) != 0 && step.Bath.bottle_id == 0;
        step.Bath.one_shot_ml = s.real(4);
    }
}

// Replaces all the rows of the scenario. It opens no transaction, so the caller's own must bring
// the old rows back after a false.
bool write_step_baths(Db& db, std::int64_t scenario_id, const std::vector<StepDef>& steps) {
    if (!db.execute("DELETE FROM step_baths WHERE development_id = ?", {scenario_id})) return false;
    Stmt ins(db, "INSERT INTO step_baths (development_id, position, step_label, bottle_id, "
                 "one_shot, one_shot_ml) VALUES (?, ?, ?, ?, ?, ?)");
    if (!ins.ok()) return false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const StepBath& b = steps[i].Bath;
        // A step without a choice gets no row, but i still counts it: a choice on the third step
        // alone is stored at position 2, where read_step_baths looks for it.
        if (!b.said()) continue;
        // SQLite refuses new values on a statement that has run until it is reset.
        ins.reset();
        ins.bind_all({scenario_id, static_cast<std::int64_t>(i), steps[i].Label,
                      b.bottle_id > 0 ? Param(b.bottle_id) : Param(nullptr),
                      b.bottle_id == 0 && b.one_shot, b.one_shot_ml});
        if (!ins.run()) return false;
    }
    return true;
}

// The fixed formats are answered before the setting is read, so an entry for "120" there has no
// effect. An empty format counts as 1. Names must match exactly once trimmed, letter case
// included.
std::optional<double> film_equivalent(Db& db, std::string_view format) {
    const std::string f = trim(format);
    if (f.empty() || f == "135-36" || f == "120") return 1.0;
    for (const auto& [name, films] : equivalents(db))
        if (name == f) return films;
    return std::nullopt;
}

// Rewrites the whole setting: the other entries are copied, and the format's new value goes last.
// Setting 220 to 1.5 in "220=2;plan-film 4x5=0.25" gives "plan-film 4x5=0.25;220=1.5". Entries
// that equivalents() skips are lost in the rewrite.
bool write_film_equivalent(Db& db, std::string_view format, double films) {
    if (!(std::isfinite(films) && films > 0)) return false;
    std::string text;
    const std::string f = trim(format);
    for (const auto& [name, value] : equivalents(db))
        if (name != f) text += name + "=" + format_trimmed(value, 4) + ";";
    text += f + "=" + format_trimmed(films, 4);
    return write_setting(db, settings::film_equivalents, text);
}

double tank_equivalent(Db& db, double tank_films, std::string_view film_format) {
    // A tank whose film count is not given counts as one film. Four sheets at 0.25 each make 4 *
    // 0.25 = 1.0.
    const double films = tank_films > 0 ? tank_films : 1.0;
    // A format whose equivalent was never given counts film for film rather
    // than not at all.
    return films * film_equivalent(db, film_format).value_or(1.0);
}

double tank_equivalent(Db& db, const ScenarioRecord& sc) {
    return tank_equivalent(db, sc.tank_films, sc.film_format);
}

// Looks for "push" anywhere in the text, in any letter case, so "800 Push" counts as pushed and a
// bare "800" does not.
bool pushed_line(std::string_view iso) {
    return ascii_lower(iso).find("push") != std::string::npos;
}

// The INSERT selects from bottles, so it adds one row when the bottle exists and none when it is
// gone, and succeeds either way. The bottle id is therefore the last parameter, after the values
// of the row.
bool count_bath_use(Db& db, const BathUse& u) {
    if (u.bottle_id < 1) return true;
    // A bottle deleted since the scenario was loaded counts nothing, and the
    // step end is still recorded.
    return db.execute("INSERT INTO bottle_uses (bottle_id, used_at, films, scenario_id, "
                      "scenario_name, step_label, origin, pushed) SELECT id, ?, ?, ?, ?, ?, "
                      "'timer', ? FROM bottles WHERE id = ?",
                      {u.used_at, tank_equivalent(db, u.tank_films, u.film_format), u.scenario_id,
                       u.scenario_name, u.step_label, u.pushed, u.bottle_id});
}

bool count_step_bath(Db& db, const ScenarioRecord& sc, const StepBath& bath, std::string_view label,
                     std::int64_t now) {
    // The scenario's name and whether it was pushed are stored with the use, so later edits to the
    // scenario do not alter the history.
    return count_bath_use(db, BathUse{bath.bottle_id, sc.tank_films, sc.film_format, sc.id, sc.name,
                                      std::string(label), pushed_line(sc.iso), now});
}

} // namespace tempiro
