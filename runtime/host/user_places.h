// Where the game keeps its files, by the XDG base directory rules: the data directory (the
// preference store, the analytics queue) in $XDG_DATA_HOME/citybus, what can be made again (the
// remote settings' last answer, baked navigation meshes) in $XDG_CACHE_HOME/citybus, the played
// runs' logs in $XDG_STATE_HOME/citybus and the window's settings in $XDG_CONFIG_HOME/citybus. A
// variable that is unset, empty or not an absolute path counts as unset: then ~/.local/share,
// ~/.cache, ~/.local/state and ~/.config.
//
// A run given a data directory of its own (--data-dir: the simulator's and the tests' runs)
// keeps all of it there, in the folders cache/, state/ and config/, so that it neither reads
// nor leaves anything in the user's places.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace cb::runtime {

struct UserPlaces {
    std::filesystem::path data;
    std::filesystem::path cache;
    std::filesystem::path state;
    std::filesystem::path config;
};

// Reads an environment variable; empty when unset.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;
[[nodiscard]] std::string environment_variable(const std::string& name);

// The user's places. Without HOME (and without the variables), ./.citybus and its folders.
[[nodiscard]] UserPlaces user_places(const EnvironmentLookup& env = environment_variable);
// Everything under one data directory.
[[nodiscard]] UserPlaces places_under(const std::filesystem::path& data_dir);
// A run's places: under `data_dir` when one was given, else the user's.
[[nodiscard]] UserPlaces places_for(const std::filesystem::path& data_dir);

}  // namespace cb::runtime
