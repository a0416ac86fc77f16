#pragma once
// A temporary folder removed with everything in it at the end of the test,
// and a folder laid out as the kernel's /proc.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>

namespace tempiro::test {

struct TempDir {
    std::string path; // ends with "/"
    // Under $TMPDIR (ctest points it at /dev/shm where there is one: the
    // suite syncs every transaction and a memory file system makes that free).
    TempDir() {
        std::string tmpl = std::string(g_get_tmp_dir()) + "/tempiro-test-XXXXXX";
        char* p = g_mkdtemp(tmpl.data());
        path = p ? std::string(p) + "/" : std::string("/tmp/");
    }
    ~TempDir() { remove_tree(path); }
    std::string file(const std::string& name) const { return path + name; }

    static void remove_tree(const std::string& dir) {
        GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
        if (d) {
            while (const char* n = g_dir_read_name(d)) {
                std::string child = dir + (dir.back() == '/' ? "" : "/") + n;
                if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
                    !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
                    g_chmod(child.c_str(), 0755);
                    remove_tree(child);
                } else {
                    g_remove(child.c_str());
                }
            }
            g_dir_close(d);
        }
        g_rmdir(dir.c_str());
    }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// A folder laid out as the kernel's /proc, for RunFlags::proc_root: the
// boot id, the boot time (100 s ago) and the processes a test adds.
struct FakeProc {
    static constexpr const char* kBoot = "6a1e2c9e-0b55-4d0e-9d7f-2f4c5b6a7d8e";
    std::string root;
    explicit FakeProc(std::string folder);
    // exe "" leaves the executable unreadable (another user's process);
    // comm "" leaves the name unreadable too.
    void add(long pid, const std::string& comm, const std::string& exe, char state = 'S');
    void end(long pid); // the process is gone
};

} // namespace tempiro::test
