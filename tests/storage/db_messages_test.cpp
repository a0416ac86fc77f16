// What the user reads of a failing statement is French, whatever SQLite said.
#include "storage/db_messages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tempiro {
namespace {

// The code selects the sentence and the English text supplies the detail: from "UNIQUE constraint
// failed: films.name" the part after the colon is carried into the French message.
TEST(DbMessages, SqliteErrorsInFrench) {
    struct Case {
        int code;
        const char* english;
        const char* french;
    };
    // SQLITE_ERROR covers many faults, so there the text has to decide: "no such table" has its
    // own translation, while an unknown message is quoted inside a general French sentence. The
    // constraint and write errors use extended codes, which tell apart cases that share one
    // primary code.
    const Case cases[] = {
        {SQLITE_FULL, "database or disk is full", "le disque est plein"},
        {SQLITE_IOERR_WRITE, "disk I/O error", "erreur de lecture ou d'écriture sur le disque"},
        {SQLITE_READONLY, "attempt to write a readonly database", "la base est en lecture seule"},
        {SQLITE_BUSY, "database is locked", "la base est occupée par un autre programme"},
        {SQLITE_CORRUPT, "database disk image is malformed", "le fichier de la base est endommagé"},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: films.name",
         "valeur déjà présente (films.name doit être unique)"},
        {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: t.n",
         "valeur obligatoire manquante (t.n)"},
        {SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed",
         "référence à une ligne qui n'existe pas (clé étrangère)"},
        {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: duration_sec > 0",
         "valeur refusée par une règle de la table (duration_sec > 0)"},
        {SQLITE_CONSTRAINT_TRIGGER, "films protégés", "films protégés"}, // a trigger's own words
        {SQLITE_ERROR, "no such table: numbers", "table introuvable : numbers"},
        {SQLITE_ERROR, "near \"x\": syntax error",
         "erreur de la base de données (near \"x\": syntax error)"},
    };
    // The English text is printed on a mismatch, to show which row of the table failed.
    for (const Case& c : cases)
        EXPECT_EQ(french_sqlite_error(c.code, c.english), c.french) << c.english;
}

} // namespace
} // namespace tempiro
