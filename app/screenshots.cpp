/*
 * Finds the folder for saved pictures and a file name that is not yet taken. `pictures_dir` tries
 * the environment, then the user-dirs file, then a folder under home, moving on when a candidate
 * is missing or unusable. `moment_path` names the file after the local time; creating the folder
 * and the file is left to the caller.
 */
#include "app/screenshots.h"

#include <fstream>

namespace citybus::app {

namespace {

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file ("$HOME/..." or an absolute path).
std::optional<std::filesystem::path> from_user_dirs(const std::filesystem::path& file, const std::string& home) {
    std::ifstream in(file);
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The key must open the line, so commented-out entries are passed over. The first match
        // decides, even if its value turns out unusable.
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t end = line.find('"', key.size());
        if (end == std::string::npos) return std::nullopt;
        std::string value = line.substr(key.size(), end - key.size());
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return std::nullopt;
            // Replaces the five characters of "$HOME": with home "/home/u", "$HOME/Pics" becomes
            // "/home/u/Pics".
            value.replace(0, 5, home);
        }
        // Only an absolute path: anything else would land wherever the game was started.
        if (value.empty() || value[0] != '/') return std::nullopt;
        return std::filesystem::path(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> pictures_dir(const EnvLookup& env) {
    if (const std::string dir = env("XDG_PICTURES_DIR"); !dir.empty() && dir[0] == '/') return dir;
    const std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset.
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (!config.empty())
        if (auto dir = from_user_dirs(std::filesystem::path(config) / "user-dirs.dirs", home)) return dir;
    if (home.empty()) return std::nullopt;
    return std::filesystem::path(home) / "Pictures";
}

std::filesystem::path moment_path(const std::filesystem::path& dir, const std::string& prefix,
                                  const std::string& extension, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    const std::string stem = prefix + stamp;
    std::filesystem::path path = dir / (stem + extension);
    std::error_code ec;
    // Each try starts again from the bare stem, so a third picture in the same second ends in
    // "-3", not "-2-3".
    for (int n = 2; std::filesystem::exists(path, ec); ++n) {
        std::string name = stem;
        name += "-";
        name += std::to_string(n);
        name += extension;
        path = dir / name;
    }
    return path;
}

std::filesystem::path screenshot_path(const std::filesystem::path& dir, std::time_t when) {
    return moment_path(dir, "citybus", ".png", when);
}

}  // namespace citybus::app
