#pragma once
// Where things are: the command line and the folders of a run.
#include <optional>
#include <string>
#include <vector>

#include "base/path_names.h" // the path-name helpers, for this file's users

namespace tempiro {

struct Args {
    std::string database;             // first argument, when it is a path
    std::optional<std::string> scale; // value of "scale=", none when absent
    std::string csv;                  // value of "csv="
    bool help = false;                // --help
    bool version = false;             // --version
    std::vector<std::string> unknown; // other options, reported by --help
};

// The first argument is the database path unless it is an option ("-...")
// or a setting ("name=value"); "scale=" and "csv=" are found anywhere, and
// the first of each counts even when its value is empty.
Args parse_args(const std::vector<std::string>& argv_without_program);

struct Paths {
    std::string home;           // ends with "/"
    std::string data_folder;    // home + ".local/share/Tempiro"
    std::string database;       // the database of the run
    std::string program_folder; // folder of the real executable
    std::string resources;      // program folder + "resources"
};

std::string home_folder();
std::string data_folder(const std::string& home);
// Creates the data folder (and its parents) when it is not a directory.
bool ensure_data_folder(const std::string& folder);
// The folder of the running executable, resolved through links.
std::string program_folder();
Paths resolve_paths(const Args& args);

} // namespace tempiro
