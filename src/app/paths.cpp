/*
 * Turns the arguments into an Args, then that and the environment into the Places of a run.
 * resolve_places builds the data folder's path from the home folder and finds the program's folder
 * through /proc. The home and program folders come back ending in a slash, which data_folder needs
 * because it simply appends to home.
 */
#include "app/paths.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempiro {

static bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

Args parse_args(const std::vector<std::string>& argv) {
    Args a;
    for (const auto& arg : argv) {
        if (arg == "--help" || arg == "-h")
            a.help = true;
        else if (arg == "--version")
            a.version = true;
        else if (starts_with(arg, "-"))
            a.unknown.push_back(arg);
    }
    // An empty csv looks the same as an absent one, so a flag marks the first: "csv= csv=a" keeps
    // the empty value. The optional scale needs none.
    bool csv_found = false;
    for (const auto& arg : argv) {
        if (!a.scale && starts_with(arg, "scale=")) a.scale = arg.substr(6);
        if (!csv_found && starts_with(arg, "csv=")) {
            a.csv = arg.substr(4);
            csv_found = true;
        }
    }
    // Only the first argument names the database, and never when it is an
    // option or a setting.
    if (!argv.empty()) {
        const std::string& first = argv.front();
        if (!first.empty() && !starts_with(first, "-") && first.find('=') == std::string::npos)
            a.database = first;
    }
    return a;
}

std::string home_folder() {
    const char* env = g_getenv("HOME");
    // An empty HOME counts as unset and falls back to GLib's answer.
    std::string h = env && *env ? env : g_get_home_dir();
    if (h.empty() || h.back() != '/') h += '/';
    return h;
}

std::string data_folder(const std::string& home) {
    return home + ".local/share/Tempiro";
}

bool ensure_data_folder(const std::string& folder) {
    if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return true;
    // The parents too: a fresh account may have no ~/.local/share yet, and a
    // timer that cannot start on it would be no use.
    return g_mkdir_with_parents(folder.c_str(), 0700) == 0;
}

std::string program_folder() {
    char buf[4096];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    buf[n] = '\0';
    std::string p(buf);
    auto slash = p.rfind('/');
    // The slash is kept: "/opt/t/tempiro" gives "/opt/t/".
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}

Places resolve_places(const Args& args) {
    Places p;
    const std::string home = home_folder();
    const std::string data = data_folder(home);
    const std::string program = program_folder();
    p.home = home;
    p.data_folder = data;
    p.program_folder = program;
    p.resources = join_path(program, "resources");
    // A given path is used unchanged, and the data folder is then not created.
    if (!args.database.empty()) {
        p.database = args.database;
    } else {
        ensure_data_folder(data);
        p.database = join_path(data, "Tempiro.db");
    }
    return p;
}

} // namespace tempiro
