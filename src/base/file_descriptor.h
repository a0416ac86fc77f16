#pragma once
// A POSIX file descriptor with one owner, and the read and write loops that
// retry what a signal interrupted.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tempiro {

// Closed when the owner goes, unless close() was called first: a file being
// written checks what close() says, since a write may fail only there.
class FdOwned {
  public:
    FdOwned() = default;
    explicit FdOwned(int fd) noexcept : fd_(fd) {}
    ~FdOwned() { reset(); }
    FdOwned(FdOwned&& other) noexcept : fd_(other.release()) {}
    FdOwned& operator=(FdOwned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    FdOwned(const FdOwned&) = delete;
    FdOwned& operator=(const FdOwned&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held (its error ignored) and holds fd instead.
    void reset(int fd = -1) noexcept;
    // Closes now; false when there was nothing to close or close() failed.
    bool close() noexcept;

  private:
    int fd_ = -1;
};

// The file opened for reading when it is a regular file; an empty owner
// otherwise. It never blocks on a pipe or a device named like a file.
FdOwned open_regular_file(const std::string& path);
// Up to size bytes; 0 at the end, -1 on an error.
ssize_t read_some(int fd, char* buffer, std::size_t size);
// Every byte, or false.
bool write_all(int fd, std::string_view bytes);
// Flushes the folder holding `path` to the disk, so that a file created,
// renamed or removed there stays so after a power cut. False when it could
// not be done.
bool sync_folder_of(const std::string& path);
// Puts `bytes` at `path` whole or not at all: written beside it, flushed,
// renamed over it, the folder flushed. False (and the old file, if any, as
// it was) when any of it failed.
bool replace_file_durably(const std::string& path, std::string_view bytes);

} // namespace tempiro
