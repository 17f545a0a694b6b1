// Where the window's screenshot key (F12) saves its pictures: the user's pictures directory
// ($XDG_PICTURES_DIR, else the one named in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures),
// under a name of the moment that never overwrites an older picture.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace citybus::app {

// Reads an environment variable; empty when unset.
using EnvLookup = std::function<std::string(const std::string& name)>;

// The user's pictures directory, or nothing when there is no home to put it in.
[[nodiscard]] std::optional<std::filesystem::path> pictures_dir(const EnvLookup& env);

// "PREFIX-YYYYMMDD-HHMMSS.EXT" in `dir` for the local time `when`, with "-2", "-3", ... added
// before the extension while a file of that name is already there.
[[nodiscard]] std::filesystem::path moment_path(const std::filesystem::path& dir, const std::string& prefix,
                                                const std::string& extension, std::time_t when);

// "citybus-YYYYMMDD-HHMMSS.png" in `dir` (moment_path).
[[nodiscard]] std::filesystem::path screenshot_path(const std::filesystem::path& dir, std::time_t when);

}  // namespace citybus::app
