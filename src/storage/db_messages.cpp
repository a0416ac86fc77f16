/*
 * Turns an SQLite failure into the French reason shown to the user, working from the most precise
 * information to the least. The full extended code is tried first, since it tells the kinds of
 * constraint apart; then its low byte, which is the primary code; then the opening words of the
 * message, for failures that share a generic code. Whatever matches nothing is returned with
 * SQLite's own text in brackets. It works on its arguments alone and keeps no state.
 */
#include "storage/db_messages.h"

#include <sqlite3.h>

namespace tempiro {

namespace {

// What follows "...constraint failed: " in SQLite's message: the columns.
std::string_view after(std::string_view message, std::string_view prefix) {
    // The result is a view into the message, so it lives no longer than the message's text. It is
    // empty when the prefix is absent, and callers then leave out the bracketed detail.
    const size_t at = message.find(prefix);
    if (at == std::string_view::npos) return {};
    return message.substr(at + prefix.size());
}

} // namespace

std::string french_sqlite_error(int code, std::string_view message) {
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        const std::string_view columns = after(message, "constraint failed: ");
        return "valeur déjà présente" + (columns.empty()
                                             ? std::string()
                                             : " (" + std::string(columns) + " doit être unique)");
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        // "NOT NULL constraint failed: films.name" becomes "valeur obligatoire manquante
        // (films.name)".
        const std::string_view column = after(message, "constraint failed: ");
        return "valeur obligatoire manquante" +
               (column.empty() ? std::string() : " (" + std::string(column) + ")");
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return "référence à une ligne qui n'existe pas (clé étrangère)";
    case SQLITE_CONSTRAINT_TRIGGER:
        return std::string(message); // the trigger's own words
    case SQLITE_CONSTRAINT_CHECK: {
        const std::string_view rule = after(message, "constraint failed: ");
        return "valeur refusée par une règle de la table" +
               (rule.empty() ? std::string() : " (" + std::string(rule) + ")");
    }
    default:
        break;
    }
    // Extended codes keep the primary code in their low byte, so one case covers a whole family.
    switch (code & 0xFF) {
    case SQLITE_OK:
        return {};
    case SQLITE_FULL:
        return "le disque est plein";
    case SQLITE_READONLY:
        return "la base est en lecture seule";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "la base est occupée par un autre programme";
    case SQLITE_IOERR:
        return "erreur de lecture ou d'écriture sur le disque";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "le fichier de la base est endommagé";
    case SQLITE_NOMEM:
        return "mémoire insuffisante";
    case SQLITE_CANTOPEN:
        return "le fichier de la base ne s'ouvre pas";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "accès refusé";
    case SQLITE_CONSTRAINT:
        return "valeur refusée par une règle de la table (" + std::string(message) + ")";
    default:
        break;
    }
    // These failures have no code of their own, so only SQLite's English wording tells them apart.
    if (message.starts_with("cannot VACUUM from within a transaction"))
        return "le compactage ne peut pas se faire pendant une transaction";
    if (message.starts_with("no such table: "))
        return "table introuvable : " + std::string(after(message, "no such table: "));
    if (message.starts_with("no such column: "))
        return "colonne introuvable : " + std::string(after(message, "no such column: "));
    return "erreur de la base de données (" + std::string(message) + ")";
}

} // namespace tempiro
