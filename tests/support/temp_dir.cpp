/*
 * Reads and writes whole files byte for byte and builds an imitation of /proc on disk. The
 * constructor lays down the files that hold for the whole system, after which add() makes one
 * folder per process and end() removes it. A write replaces what the file held, so add() can
 * change a pid it already made.
 */
#include "temp_dir.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tempiro::test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

FakeProc::FakeProc(std::string folder) : root(std::move(folder)) {
    g_mkdir_with_parents((root + "/sys/kernel/random").c_str(), 0755);
    write_file(root + "/sys/kernel/random/boot_id", std::string(kBoot) + "\n");
    write_file(root + "/stat", "cpu  1 2 3 4\nbtime " + std::to_string(std::time(nullptr) - 100) +
                                   "\nprocesses 42\n");
}

void FakeProc::add(long pid, const std::string& comm, const std::string& exe, char state) {
    const std::string dir = root + "/" + std::to_string(pid);
    g_mkdir_with_parents(dir.c_str(), 0755);
    write_file(dir + "/stat",
               std::to_string(pid) + " (" + comm + ") " + std::string(1, state) + " 1 1 1 0");
    if (!comm.empty()) write_file(dir + "/comm", comm + "\n");
    if (!exe.empty()) {
        // The target of the link is all that is read; it need not exist.
        g_remove((dir + "/exe").c_str());
        // symlink() fails when the name exists, so a second add() for one pid needs the removal
        // above.
        if (symlink(exe.c_str(), (dir + "/exe").c_str()) != 0) ADD_FAILURE() << "symlink " << dir;
    }
}

void FakeProc::end(long pid) {
    TempDir::remove_tree(root + "/" + std::to_string(pid));
}

} // namespace tempiro::test
