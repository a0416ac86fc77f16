#include "storage/backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/file_descriptor.h"
#include "base/glib_handles.h"
#include "base/path_names.h"
#include "base/values.h"
#include "base/wall_time.h"
#include "storage/db.h"

namespace tempiro {

namespace {

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool copy_bytes(int in, int out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!write_all(out, std::string_view(buffer.data(), static_cast<size_t>(n)))) return false;
    }
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the content of `in` under a temporary name beside the destination,
// flushes it to the disk and only then renames it over the destination: a
// copy that fails half-way (disk full, read error) leaves neither a truncated
// file under the backup's name nor a damaged older backup of that name.
bool copy_into_place(int in, mode_t mode, const std::string& destination) {
    remove_abandoned_copies(folder_of(destination));
    std::string pattern = folder_of(destination) + "." + base_name(destination) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FdOwned out(::mkstemp(name.data()));
    if (!out) {
        g_warning("backup: cannot create a file beside %s: %s", destination.c_str(),
                  g_strerror(errno));
        return false;
    }
    // Held while it is written: a copy that nobody holds was abandoned by a
    // run that died, and the next copy into this folder removes it.
    ::flock(out.get(), LOCK_EX | LOCK_NB);
    const std::string temporary(name.data());
    const char* failed_at = nullptr;
    if (!copy_bytes(in, out.get())) failed_at = "copy";
    // mkstemp gives 0600; a backup keeps the database's mode.
    if (!failed_at) ::fchmod(out.get(), mode);
    if (!failed_at && ::fsync(out.get()) != 0) failed_at = "fsync";
    int saved_errno = errno;
    if (!out.close() && !failed_at) {
        failed_at = "close";
        saved_errno = errno;
    }
    if (!failed_at && ::rename(temporary.c_str(), destination.c_str()) != 0) {
        failed_at = "rename";
        saved_errno = errno;
    }
    if (failed_at) {
        ::unlink(temporary.c_str());
        g_warning("backup: %s to %s failed: %s", failed_at, destination.c_str(),
                  g_strerror(saved_errno));
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    sync_folder_of(destination);
    return true;
}

// ".<name>.db.XXXXXX": the temporary name of a copy being written.
bool is_copy_temporary(std::string_view name) {
    if (name.size() < 1 + 3 + 7 || name[0] != '.') return false;
    const std::string_view suffix = name.substr(name.size() - 7);
    return suffix[0] == '.' && name.substr(name.size() - 10, 3) == ".db";
}

bool is_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// stem + "_auto_" + yyyymmdd_hhmmss + "_" + reason + ".db": only what this
// program wrote for this database. A bare "*_auto_*.db" would also take the
// backups of another database sharing the folder.
bool is_own_automatic_backup(std::string_view name, const std::string& stem) {
    const std::string prefix = stem + "_auto_";
    const std::string_view suffix = ".db";
    const size_t stamp_len = 15; // 20240315_142530
    if (name.size() < prefix.size() + stamp_len + 1 + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    if (name.substr(name.size() - suffix.size()) != suffix) return false;
    std::string_view stamp = name.substr(prefix.size(), stamp_len + 1);
    return is_digits(stamp.substr(0, 8)) && stamp[8] == '_' && is_digits(stamp.substr(9, 6)) &&
           stamp[15] == '_';
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::size_t remove_abandoned_copies(const std::string& folder) {
    std::vector<std::string> names;
    {
        const GDirOwned dir(g_dir_open(folder.empty() ? "." : folder.c_str(), 0, nullptr));
        if (!dir) return 0;
        while (const char* name = g_dir_read_name(dir.get()))
            if (is_copy_temporary(name)) names.emplace_back(name);
    }
    std::size_t removed = 0;
    for (const auto& name : names) {
        const std::string path = join_path(folder.empty() ? "." : folder, name);
        const FdOwned fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        // One that is held is being written right now by another run.
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (g_remove(path.c_str()) == 0) ++removed;
    }
    if (removed > 0) sync_folder_of(join_path(folder.empty() ? "." : folder, names.front()));
    return removed;
}

std::string backup_stamp(std::int64_t wall) {
    WallParts p = wall_parts(wall);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
}

std::string backup_reason_text(std::string_view reason) {
    constexpr std::string_view kReplaced = " /\\:*?\"<>|";
    std::string out;
    out.reserve(reason.size());
    for (char c : reason) {
        // A NUL would cut the path short in every system call.
        out += (c == '\0' || kReplaced.find(c) != std::string_view::npos) ? '_' : c;
    }
    out = trim(out);
    return out.empty() ? std::string("sans_nom") : out;
}

bool copy_database_file(Db& db, const std::string& source, const std::string& destination) {
    if (source.empty() || !g_file_test(source.c_str(), G_FILE_TEST_EXISTS)) return false;
    if (destination.empty() || same_file(source, destination)) return false;

    // The database stays in rollback-journal mode, so between transactions
    // the file itself is the whole committed database and a byte copy is a
    // consistent one. To keep it so while the bytes are read, the copy holds
    // a read transaction on the run's connection: its SHARED lock stops any
    // other program from committing into the file meanwhile (and makes
    // SQLite roll back a hot journal left by a crash before we read).
    // We prefer this to the online backup API because the result is the
    // exact file, which is what a user restores by hand. With our own
    // transaction open the file may hold uncommitted pages: refuse.
    const bool live = db.is_open() && same_file(db.path(), source);
    if (live && db.in_transaction()) {
        g_warning("backup: refused while a transaction is open");
        return false;
    }

    // Declared before the lock on purpose: closing any descriptor of the
    // database file drops every POSIX lock this process holds on it,
    // SQLite's included, so the source is closed only after the read
    // transaction has ended.
    FdOwned in;
    std::optional<Transaction> read_lock;
    if (live) {
        read_lock.emplace(db);
        Stmt probe(db, "SELECT COUNT(*) FROM sqlite_master");
        if (!read_lock->ok() || !probe.step()) return false;
    }
    in.reset(::open(source.c_str(), O_RDONLY));
    if (!in) {
        g_warning("backup: cannot read %s: %s", source.c_str(), g_strerror(errno));
        return false;
    }
    struct stat st {};
    mode_t mode = ::fstat(in.get(), &st) == 0 ? (st.st_mode & 0666) : 0644;
    bool ok = copy_into_place(in.get(), mode, destination);
    if (read_lock) read_lock->rollback();
    return ok;
}

std::string automatic_backup(Db& db, const std::string& database, std::int64_t wall,
                             std::string_view reason) {
    if (database.empty() || !g_file_test(database.c_str(), G_FILE_TEST_EXISTS)) return {};
    const std::string folder = folder_of(database) + "backups";
    if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) && g_mkdir(folder.c_str(), 0755) != 0) {
        g_warning("backup: cannot create %s: %s", folder.c_str(), g_strerror(errno));
        return {};
    }
    const std::string stem = stem_of(database);
    const std::string path = folder + "/" + stem + "_auto_" + backup_stamp(wall) + "_" +
                             backup_reason_text(reason) + ".db";
    if (!copy_database_file(db, database, path)) return {};
    prune_automatic_backups(folder, stem);
    return path;
}

std::size_t prune_automatic_backups(const std::string& folder, const std::string& stem,
                                    std::size_t keep) {
    std::vector<std::string> names;
    {
        const GDirOwned dir(g_dir_open(folder.c_str(), 0, nullptr));
        if (!dir) return 0;
        while (const char* name = g_dir_read_name(dir.get())) {
            if (is_own_automatic_backup(name, stem) && is_regular_file(join_path(folder, name)))
                names.emplace_back(name);
        }
    }
    if (names.size() <= keep) return 0;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = g_ascii_strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    std::size_t removed = 0;
    for (std::size_t i = 0; i < names.size() - keep; ++i) {
        if (g_remove(join_path(folder, names[i]).c_str()) == 0) ++removed;
    }
    return removed;
}

std::string latest_backup(const std::string& database) {
    const std::string stem = stem_of(database);
    const std::string folder = folder_of(database);
    std::string best;
    std::int64_t best_time = -1;
    const auto consider = [&](const std::string& dir, const std::string& name) {
        const std::string path = join_path(dir.empty() ? "." : dir, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
        const std::int64_t t = static_cast<std::int64_t>(st.st_mtime);
        if (t > best_time || (t == best_time && path > best)) {
            best_time = t;
            best = path;
        }
    };
    const auto starts_ends = [](const std::string& name, const std::string& prefix) {
        return name.size() > prefix.size() + 3 && name.compare(0, prefix.size(), prefix) == 0 &&
               name.compare(name.size() - 3, 3, ".db") == 0;
    };
    if (const GDirOwned dir(g_dir_open((folder + "backups").c_str(), 0, nullptr)); dir) {
        while (const char* n = g_dir_read_name(dir.get())) {
            const std::string name = n;
            if (is_own_automatic_backup(name, stem) ||
                starts_ends(name, stem + "_avant_mise_a_jour_"))
                consider(folder + "backups", name);
        }
    }
    if (const GDirOwned dir(g_dir_open(folder.empty() ? "." : folder.c_str(), 0, nullptr)); dir) {
        while (const char* n = g_dir_read_name(dir.get())) {
            const std::string name = n;
            if (starts_ends(name, stem + "_backup_")) consider(folder, name);
        }
    }
    return best;
}

std::string operation_backup_path(const std::string& database, std::int64_t wall) {
    return folder_of(database) + stem_of(database) + "_backup_" + backup_stamp(wall) + ".db";
}

} // namespace tempiro
