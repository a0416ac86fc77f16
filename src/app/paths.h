#pragma once
// Where things are: the command line and the folders of a run.
#include <optional>
#include <string>
#include <vector>

#include "base/path_names.h" // the path-name helpers, for this file's users
#include "seams/services.h"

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

std::string home_folder();
std::string data_folder(const std::string& home);
// Creates the data folder (and its parents) when it is not a directory.
bool ensure_data_folder(const std::string& folder);
// The folder of the running executable, resolved through links.
std::string program_folder();
// The run's places: home (ends with "/"), its data folder, the database
// (the argument, or Tempiro.db in the data folder, created), the program's
// folder and its resources.
Places resolve_places(const Args& args);

} // namespace tempiro
