/*
 * Turns lines of text into a CSV file that takes its final name only once it is complete. Lines
 * gather in a buffer and go to a temporary file beside the target; the finishing step syncs,
 * closes and renames it. A write error sets a flag, which that step turns into a failure. An
 * unfinished file removes its temporary file when destroyed, so callers may simply return early.
 * The remaining functions build field texts, dated export folders and the start folder of the
 * choosers.
 */
#include "csv/csv_writer.h"

#include <cstdio>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/quoting.h"
#include "csv/dialect.h"
#include "seams/clock.h"
#include "storage/db.h"

namespace tempiro {

namespace {
constexpr size_t kFlushAt = 64 * 1024;
}

CsvFile::~CsvFile() {
    abandon();
}

CsvFile::CsvFile(CsvFile&& o) noexcept
    : fd_(std::move(o.fd_)), path_(std::move(o.path_)), temp_path_(std::move(o.temp_path_)),
      buffer_(std::move(o.buffer_)), failed_(o.failed_) {
    // A moved-from string may keep its text; cleared, it cannot make the destructor of the old
    // object remove the file the new one is writing.
    o.temp_path_.clear();
}

CsvFile& CsvFile::operator=(CsvFile&& o) noexcept {
    if (this != &o) {
        // The file held so far is dropped first, while its temporary name is still known.
        abandon();
        fd_ = std::move(o.fd_);
        path_ = std::move(o.path_);
        temp_path_ = std::move(o.temp_path_);
        buffer_ = std::move(o.buffer_);
        failed_ = o.failed_;
        o.temp_path_.clear();
    }
    return *this;
}

void CsvFile::abandon() {
    fd_.reset();
    if (!temp_path_.empty()) {
        g_remove(temp_path_.c_str());
        temp_path_.clear();
    }
    buffer_.clear();
}

void CsvFile::flush() {
    if (!fd_ || buffer_.empty()) return;
    // After one failed write nothing more is written, but the buffer is still emptied, so a long
    // export onto a full disk does not pile up in memory.
    if (!failed_ && !write_all(fd_.get(), buffer_)) failed_ = true;
    buffer_.clear();
}

std::optional<CsvFile> create_csv_file(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Same folder as the target, because a rename cannot cross file systems. The call replaces the
    // X's in tmpl, which is why temp_path_ is copied from it afterwards.
    std::string tmpl = path + ".XXXXXX";
    FdOwned fd(g_mkstemp_full(tmpl.data(), O_WRONLY | O_CLOEXEC, 0666));
    if (!fd) return std::nullopt;
    CsvFile f;
    f.fd_ = std::move(fd);
    f.path_ = path;
    f.temp_path_ = tmpl;
    f.buffer_ = "\xEF\xBB\xBF";
    return f;
}

void write_csv_line(CsvFile& f, std::string_view line) {
    if (!f.is_open()) {
        f.failed_ = true;
        return;
    }
    f.buffer_.append(line);
    f.buffer_ += "\r\n";
    if (f.buffer_.size() >= kFlushAt) f.flush();
}

bool finish_csv_file(CsvFile& f) {
    if (!f.is_open()) return false;
    f.flush();
    bool ok = !f.failed_;
    // The bytes must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file. The close runs even after a failure, and its own error counts too.
    if (ok && fsync(f.fd_.get()) != 0) ok = false;
    if (!f.fd_.close()) ok = false;
    if (ok && g_rename(f.temp_path_.c_str(), f.path_.c_str()) == 0) {
        f.temp_path_.clear();
        // The new name reaches the disk with the folder's entry.
        sync_folder_of(f.path_);
        return true;
    }
    f.abandon();
    return false;
}

std::optional<std::int64_t> write_query_file(Db& db, const std::string& path,
                                             std::string_view header, const char* sql,
                                             const std::function<std::string(Stmt&)>& line) {
    auto file = create_csv_file(path);
    if (!file) return std::nullopt;
    write_csv_line(*file, header);
    Stmt rows(db, sql);
    if (!rows.ok()) return std::nullopt;
    std::int64_t lines = 0;
    while (rows.step()) {
        write_csv_line(*file, line(rows));
        ++lines;
    }
    // The statement is checked before the file is finished: a query that breaks off midway would
    // otherwise replace the old file with a shortened one.
    if (rows.failed() || !finish_csv_file(*file)) return std::nullopt;
    return lines;
}

std::string csv_quote(std::string_view value) {
    if (value.find_first_of(";\"\n\r") == std::string_view::npos) return std::string(value);
    return double_quoted(value);
}

std::string csv_text(std::string_view value) {
    if (!needs_formula_guard(value)) return csv_quote(value);
    // Quoted whether or not the value holds a separator: -5 is written as "'-5".
    return double_quoted("'" + std::string(value));
}

std::string format_csv_duration(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return buf;
}

std::string dated_folder_name(std::int64_t wall, std::string_view prefix) {
    const WallParts w = wall_parts(wall);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", w.year, w.month, w.day, w.hour,
                  w.minute, w.second);
    return std::string(prefix) + stamp;
}

std::string make_dated_folder(Clock& clock, const std::string& parent, std::string_view prefix) {
    if (parent.empty()) return {};
    const std::string path = join_path(parent, dated_folder_name(clock.wall(), prefix));
    // mkdir fails on an existing name: two exports in one second do not mix.
    if (g_mkdir(path.c_str(), 0755) != 0) return {};
    return path;
}

std::string dialog_start_folder(const std::string& database, const std::string& home) {
    auto with_slash = [](std::string s) {
        if (s.empty() || s.back() != '/') s += '/';
        return s;
    };
    if (database.empty()) return with_slash(home.empty() ? std::string(g_get_home_dir()) : home);
    std::string folder = folder_of(database);
    // A database path without a folder part is taken relative to the current directory.
    if (folder.empty()) folder = take_gstr(g_get_current_dir());
    return with_slash(folder);
}

} // namespace tempiro
