#pragma once
// Every database operation on dev-time lines. Lines travel as DevTimeLine
// records with developer and film names; names are resolved to ids when a
// line is written and back when it is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "knowledge/correction.h"
#include "storage/db.h"

namespace tempiro {

// The id of the name in developers or films, the row created when missing
// (names are case-insensitive). 0 on failure or for any other table.
std::int64_t get_or_create_name_id(Db& db, std::string_view table, std::string_view name);

std::optional<DevTimeLine> load_line(Db& db, std::int64_t id);
// id 0 inserts a new line, the user's own (no source); otherwise updates
// line id, and a change of any field marks it as the user's, its source
// becoming user_source of the old one. The line id, 0 on failure. Names
// left without a line are removed afterwards either way.
std::int64_t save_line(Db& db, std::int64_t id, const DevTimeLine& line);
// A copy whose dilution is suffixed " (copie)", " (copie 2)" ... " (copie 50)";
// the copy's id, 0 when the line is missing or every copy name is taken.
std::int64_t duplicate_line(Db& db, std::int64_t id);
// The line and the names it leaves without a line, all or nothing; false
// when nothing was deleted.
bool delete_line(Db& db, std::int64_t id);
// Same film, developer, dilution and ISO, temperature within 0.001 °C.
std::int64_t find_line_id(Db& db, double temperature_c, std::string_view film,
                          std::string_view developer, std::string_view dilution,
                          std::string_view iso);
// A new duration marks the line as the user's, as save_line does.
void update_line_duration(Db& db, std::int64_t id, std::int64_t seconds);
// Removes developers (with their coefficients) and films that no line uses.
bool purge_orphan_names(Db& db);
// The lines whose film, developer or ISO the filter finds the way people
// type names (name_search: "trix", "hp5+", "id11", "xtol hp5"), the best
// found first, then by developer, film, dilution (stock first, then by its
// share of water), ISO and temperature, in the order people count. An empty
// filter lists every line.
std::vector<DevTimeLine> list_lines(Db& db, std::string_view filter);

// The other lines of a base line: same film, developer and ISO, temperature
// within 0.001 °C, the base itself excluded, in dilution order. They feed
// published_time_at and table_dilution_exponent, so only the makers' lines
// are among them: a line the user typed or changed never moves another
// proposal.
std::vector<DevTimeLine> other_lines(Db& db, const DevTimeLine& base);

// Where a line's time comes from. `text` names the maker's sheet for a
// published line, reads "modifié par vous, d'après : <sheet>" once the user
// changed a published time, and is empty for a line the user typed or one
// from a file that named no source. `user` marks the user's own figures
// (typed or changed): the imports leave those lines as they are.
struct LineSource {
    std::string text;
    bool user = false;
    bool operator==(const LineSource&) const = default;
};
// The file a line was last imported from and the day of that import
// (local wall time): empty and 0 for a line never imported.
struct LineOrigin {
    std::string file;
    std::int64_t imported_on = 0;
    bool operator==(const LineOrigin&) const = default;
};
// A line with its source and origin, as one read of it gives them; none
// when the line does not exist.
struct StoredLine {
    DevTimeLine line;
    LineSource source;
    LineOrigin origin;
};
std::optional<StoredLine> load_stored_line(Db& db, std::int64_t id);
inline constexpr const char* kTypedSource = "saisi par vous";
inline constexpr const char* kUnknownSource = "non indiquée";
inline constexpr const char* kUserSourcePrefix = "modifié par vous, d'après : ";

// An empty source when the line does not exist.
LineSource load_line_source(Db& db, std::int64_t id);
void set_line_source(Db& db, std::int64_t id, const LineSource& source);
// What the windows show: the text, else "saisi par vous" for the user's own
// line, else "non indiquée".
std::string source_label(const LineSource& source);
// The same with where an imported line came from: "Kodak F-4017 (fichier
// « Kodak D-76.csv », importé le 15/01/2024)", or, the file naming no
// source, "fichier « Kodak D-76.csv », importé le 15/01/2024". The user's
// own lines (typed or changed) name no file.
std::string source_label(const LineSource& source, const LineOrigin& origin);
LineOrigin load_line_origin(Db& db, std::int64_t id);
// The source of a time the user derived from, or changed on, a line of that
// source: the maker's sheet is still named, never as the maker's own time.
LineSource user_source(const LineSource& basis);
// The Source field of the CSV files, and back: a typed line is written
// "saisi par vous" and a field saying so, or "modifié par vous...", reads
// as the user's own line, so that an export imported again keeps the marks.
std::string source_for_file(const LineSource& source);
LineSource source_from_file(std::string_view field);

// A line as a maker's file publishes it: the developer and the film by id,
// the key texts, the time, and the source when the file has that column.
struct PublishedLine {
    std::int64_t film_id = 0;
    std::int64_t developer_id = 0;
    std::string_view dilution;
    std::string_view iso;
    double temperature_c = 0;
    std::int64_t duration_sec = 0;
    std::optional<LineSource> source; // nothing: the file names no source
    std::string_view file;            // the file's name, with extension
    std::int64_t imported_on = 0;     // the day of the import, local wall time
};

// What writing a published line did.
enum class PublishedWrite {
    Added,     // a new line
    Updated,   // the stored line took the file's time or source
    Unchanged, // stored already with this time and source
    Kept,      // the user's own line of the same key, left as it is
    Refused,   // a rule of the base (a constraint, a trigger) turned it away
    Failed,    // the base failed: the caller should not commit
};

// The statements of upsert_published_line, prepared once for the lines of
// a file.
class PublishedLineWriter {
  public:
    explicit PublishedLineWriter(Db& db);
    bool ok() const { return add_.ok() && stored_.ok() && update_.ok(); }

  private:
    friend PublishedWrite upsert_published_line(PublishedLineWriter& writer,
                                                const PublishedLine& line);
    Db& db_;
    Stmt add_, stored_, update_;
};

// Writes the line by its key (film, developer, dilution, ISO, temperature).
// A new key is added with the file's source. A stored line of the user's
// (typed or changed) is kept, unless the file marks its line as the user's
// too (an export of the user's own lines). Otherwise the stored line takes
// the file's time and source; from a file without sources, a line whose
// time did not change keeps the source it had. An added or updated line
// takes the file's name and day; an unchanged one keeps its own.
PublishedWrite upsert_published_line(PublishedLineWriter& writer, const PublishedLine& line);

// Every line of one developer, in the order they were stored, with the
// source of each in the same order.
std::vector<DevTimeLine> developer_lines(Db& db, std::string_view developer,
                                         std::vector<LineSource>& sources);
// list_lines with the source of each line, in the same order, and its
// origin when asked.
std::vector<DevTimeLine> list_lines(Db& db, std::string_view filter,
                                    std::vector<LineSource>& sources,
                                    std::vector<LineOrigin>* origins = nullptr);

// id and name of every row of developers or films, in name order (the
// drop-down lists of the time manager). Empty for any other table.
std::vector<std::pair<std::int64_t, std::string>> list_names(Db& db, std::string_view table);

// The dev-time line chooser of the scenario editor and the wizard: a
// developer choice, a film filter, and the lines of the chosen developer
// the filter finds, as list_lines finds and orders them ("xtol hp5" finds
// the HP5 lines of XTOL), with the cells as shown.
struct LineChooserRow {
    std::int64_t id = 0; // item data
    std::string film;
    std::string dilution;
    std::string iso;
    std::string temperature; // "20 °C"
    std::string duration;    // "06:30"
    std::string source;      // source_label of the line
    // Every field: a view that shows any of them must show a change of it.
    bool operator==(const LineChooserRow&) const = default;
};
struct LineChooser {
    std::vector<std::pair<std::int64_t, std::string>> developers; // "Révélateur :"
    int developer_index = -1;
    std::string film_filter;
    std::vector<LineChooserRow> rows;
    int selected = -1; // row index, -1 when nothing is selected
};
// The rows alone, for one developer and filter, the line select_id selected.
LineChooser fill_line_chooser(Db& db, std::int64_t developer_id, std::string_view filter,
                              std::int64_t select_id);

// The chosen developer's id, and the selected row's line id; 0 for none.
std::int64_t chosen_developer_id(const LineChooser& chooser);
std::int64_t chosen_line_id(const LineChooser& chooser);
// The developer choice read again with developer_id chosen, the first
// developer when it is not listed (none when there is none).
void refill_line_developers(Db& db, LineChooser& chooser, std::int64_t developer_id);
// The rows read again for the chosen developer and the filter, the line
// select_id selected when it is listed.
void refill_line_rows(Db& db, LineChooser& chooser, std::int64_t select_id);

} // namespace tempiro
