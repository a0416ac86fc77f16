/*
 * Owns POSIX descriptors and builds file reading and durable replacement on them. Opening, reading
 * and writing start again when a signal interrupts them. A replacement goes through a temporary
 * file that is written, flushed and closed before the rename, so a reader of the path sees the old
 * content or the new.
 */
#include "base/file_descriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempiro {

void FdOwned::reset(int fd) noexcept {
    // Resetting to the descriptor already held must not close it.
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

bool FdOwned::close() noexcept {
    if (fd_ < 0) return false;
    // Linux frees the descriptor even when close() fails: never retried.
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

FdOwned open_regular_file(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    FdOwned file(fd);
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the one returned.
    if (!file || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return file;
}

ssize_t read_some(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may be partial: 4 bytes taken out of 10 leave 6 for the next turn.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace tempiro

namespace tempiro {

bool sync_folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    // "a.db" gives ".", "/a.db" gives "/", "/x/a.db" gives "/x".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const FdOwned dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir && ::fsync(dir.get()) == 0;
}

bool replace_file_durably(const std::string& path, std::string_view bytes) {
    // Same folder, hence same filesystem, as rename requires.
    std::string temporary = path + ".XXXXXX";
    FdOwned fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    // close() comes first so that it runs even after a failed write.
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder_of(path);
    return true;
}

} // namespace tempiro
