#pragma once
// Which program wrote a file, and whether it still runs: the lock file and
// the saved running state both name their writer by process id and boot id,
// so that a new run sees at once that a crashed one is gone.
#include <cstdint>
#include <string>

namespace tempiro {

// Who wrote a lock file, or a saved running state: process id (0 when not
// recorded, as in a three-line lock) and boot id; the program's path when
// known.
struct Writer {
    long pid = 0;
    std::string boot_id;
    std::string program;
};
enum class WriterState {
    Gone,    // provably not running any more
    Live,    // this program, running now on this machine
    Unknown, // cannot tell: another program, another machine, no /proc
};

// proc_root is the kernel's process view ("/proc"; a folder of files in tests).
std::string read_boot_id(const std::string& proc_root);
// "pid boot-id" as stored with a saved running state.
Writer parse_instance_id(const std::string& text);
// written_epoch: when the writer last wrote (real epoch seconds), so that a
// lock written before this machine started counts as a past boot's; -1 when
// unknown, and then any other boot counts as gone.
WriterState writer_state(const std::string& proc_root, const Writer& w, std::int64_t written_epoch);

// The whole of a small file (a /proc entry, a lock), "" when unreadable.
std::string read_small_file(const std::string& path);
// The text up to its first line end, without trailing spaces or CR.
std::string first_line(const std::string& text);

} // namespace tempiro
