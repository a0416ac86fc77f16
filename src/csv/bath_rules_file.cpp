/*
 * Turns a decoded rules text into rows of bath_rules. The header fixes where each column stands,
 * then each record that is not blank becomes either a BathRule or a refused line in the tally, and
 * the accepted rows wait in memory while the folded names of their products gather in a set. The
 * database is touched only once the whole text is read: one transaction deletes the stored rules
 * of those products, then inserts the new rows. That order matters, since a deletion after the
 * insertions would take the new rows too.
 */
#include "csv/bath_rules_file.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/text_fold.h"
#include "base/values.h"
#include "csv/dialect.h"
#include "storage/bottles.h"
#include "storage/db.h"

namespace tempiro {

namespace {

// The rules the program knows what to do with, as the file writes them.
constexpr const char* kRules[] = {"temps",         "capacité", "usage unique", "conservation",
                                  "après poussée", "fixage",   "épuisement"};

// Matches on folded text but returns the table's own spelling, so that the later tests against
// "temps" and "conservation" hold however the field was written. Empty when the rule is unknown.
std::string known_rule(std::string_view field) {
    const std::string folded = fold_text(trim(field));
    for (const char* r : kRules)
        if (folded == fold_text(r)) return r;
    return {};
}

// "1 L", "500 mL", "1 gallon" (the US gallon of Kodak's sheets, exactly
// 3785.411784 mL); 0 for an empty field, -1 for one that is not a volume.
double volume_ml(std::string_view field) {
    const std::string text = fold_text(trim(field));
    if (text.empty()) return 0;
    const double n = read_csv_number(text);
    if (n == kMissingNumber || !(n > 0)) return -1;
    // "500 ml" also ends in "l", so testing the litre before the millilitre would give 500000
    // instead of 500. A bare number has no unit, falls through to -1 and has its row refused.
    if (text.find("gallon") != std::string::npos) return n * 3785.411784;
    if (text.find("ml") != std::string::npos) return n;
    if (text.back() == 'l') return n * 1000;
    return -1;
}

double optional_number(std::string_view field) {
    const double n = read_csv_number(field);
    return n == kMissingNumber ? 0 : n;
}

} // namespace

bool is_bath_rules_header(bool product, bool rule) {
    return product && rule;
}

int import_bath_rules_text(Db& db, std::string_view text, ImportTally& tally) {
    CsvReader reader = make_csv_reader(normalise_line_ends(text));
    CsvRecord header;
    if (!read_csv_record(reader, header)) return -1;
    const int c_product = find_column(header, "produit|product");
    const int c_dilution = find_column(header, "dilution");
    const int c_rule = find_column(header, "regle|rule");
    const int c_storage = find_column(header, "conservation|stockage|storage");
    const int c_from = find_column(header, "de|from");
    const int c_to = find_column(header, "a|to");
    const int c_value = find_column(header, "valeur|value");
    const int c_unit = find_column(header, "unite|unit");
    const int c_per = find_column(header, "pour|per");
    const int c_source = find_column(header, "source");
    if (c_product < 0 || c_rule < 0 || c_value < 0) {
        add_tally_error(tally, "colonnes Produit, Règle et Valeur attendues.");
        return -1;
    }

    std::vector<BathRule> rows;
    std::set<std::string> products;
    CsvRecord rec;
    while (read_csv_record(reader, rec)) {
        if (is_blank_record(rec)) continue;
        const std::string line = record_text(rec, reader.Sep);
        BathRule r;
        r.product = trim(field_at(rec, c_product));
        r.dilution = trim(field_at(rec, c_dilution));
        r.rule = known_rule(field_at(rec, c_rule));
        const double value = read_csv_number(field_at(rec, c_value));
        const std::string storage = trim(field_at(rec, c_storage));
        r.storage = storage.empty() ? -1 : bottle_storage_from_text(storage);
        // An absent bound becomes 0, which a "temps" row does not pass below, because its first
        // count must be at least 1.
        r.from_film = optional_number(field_at(rec, c_from));
        r.to_film = optional_number(field_at(rec, c_to));
        r.unit = trim(field_at(rec, c_unit));
        r.per_ml = volume_ml(field_at(rec, c_per));
        r.source = trim(field_at(rec, c_source));
        std::string refusal;
        if (r.product.empty())
            refusal = "produit manquant";
        else if (r.rule.empty())
            refusal = "règle inconnue « " + trim(field_at(rec, c_rule)) + " »";
        else if (value == kMissingNumber || !std::isfinite(value) || value < 0)
            refusal = "valeur illisible";
        else if (r.per_ml < 0)
            refusal = "volume illisible (ex. 1 L, 500 mL, 1 gallon)";
        else if (!storage.empty() && r.storage < 0)
            refusal = "conservation inconnue « " + storage + " »";
        else if (r.rule == "conservation" && r.storage < 0)
            refusal = "conservation sans stockage";
        else if (r.rule == "temps" && !(r.from_film >= 1 && r.to_film >= r.from_film))
            refusal = "films De et À attendus";
        if (!refusal.empty()) {
            add_refused_line(tally, "Ligne refusée (" + refusal + ")", line);
            continue;
        }
        r.value = value;
        // Only an accepted row names its product here. A product whose rows were all refused
        // therefore keeps its stored rules, while a single accepted row is enough to have all its
        // former ones replaced.
        products.insert(fold_text(r.product));
        rows.push_back(std::move(r));
    }

    Transaction tx(db);
    if (!tx.ok()) return -1;
    // A product's rules are the file's: those it no longer prints go.
    {
        // The names are read out in full before the first deletion, so the SELECT is not walking
        // the table while it changes. The comparison is folded but the DELETE takes the stored
        // spelling, so rules kept under another spelling that folds alike go too.
        std::vector<std::string> stored;
        Stmt s(db, "SELECT DISTINCT product FROM bath_rules");
        while (s.step())
            stored.push_back(s.text(0));
        for (const auto& p : stored)
            if (products.count(fold_text(p)) &&
                !db.execute("DELETE FROM bath_rules WHERE product = ?", {p}))
                return -1;
    }
    Stmt ins(db, "INSERT OR REPLACE INTO bath_rules (product, dilution, rule, storage, "
                 "from_film, to_film, value, unit, per_ml, source) VALUES (?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?)");
    for (const BathRule& r : rows) {
        ins.reset();
        ins.bind_all({r.product, r.dilution, r.rule, r.storage, r.from_film, r.to_film, r.value,
                      r.unit, r.per_ml, r.source});
        if (!ins.run()) return -1;
    }
    if (!tx.commit()) return -1;
    return static_cast<int>(rows.size());
}

} // namespace tempiro
