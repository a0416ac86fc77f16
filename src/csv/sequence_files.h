#pragma once
// The sequence file ("Suites.csv"): one line per step, the lines of a
// sequence sharing its name. Its import, merged by sequence name, and its
// writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/import_tally.h"
#include "domain/records.h"

namespace tempiro {

class Db;

// "Procédé" marks, with 1 on any of its lines, a sequence that starts with a
// developer of its own (C-41, E-6...). A file without that column marks
// nothing and leaves the stored marks as they are.
inline constexpr const char* kSequencesHeader =
    "Suite;Ordre;Étape;Durée;Agitation;Début;Toutes;Pendant;Milieu;Procédé";

// The plan of the agitation columns: the kind word ("Continue",
// "Programmée" ... compared folded) and the four second fields. A scheduled
// plan without any agitation it could give is no agitation. Negative
// seconds read as 0.
AgitationPlan read_agitation_words(std::string_view kind, std::string_view initial,
                                   std::string_view every, std::string_view for_sec,
                                   std::string_view mid);
// The word the writer puts for a plan: "Continue", "Programmée" or "Aucune".
const char* agitation_word(const AgitationPlan& plan);

// The stored steps of the sequence equal the list: same length, and index by
// index the same label (exact text), duration and plan.
bool same_sequence_steps(Db& db, std::int64_t sequence_id, const std::vector<StepDef>& steps);

// Imports a decoded sequence file (line ends not yet normalised). Lines of
// one name, whatever its letter case and wherever they stand in the file,
// form one sequence named as first met; steps follow the order column, file
// order for equal keys. A line whose name holds a NUL byte is refused like
// one without a name. Each creation and rewrite is a transaction of its own.
void import_sequences_text(Db& db, std::string_view text, bool keep, ImportTally& tally);

// Every step of every sequence, in list order. The number of data lines, or
// nothing when the file cannot be written.
std::optional<std::int64_t> write_sequences_file(Db& db, const std::string& path);

} // namespace tempiro
