/*
 * Works out paths only and creates no directories. places_for picks the source: an empty data
 * directory means the user's places from the environment, any other path holds everything itself.
 * The environment is read through a lookup argument, so a caller can supply its own values.
 */
#include "runtime/host/user_places.h"

#include <cstdlib>

namespace cb::runtime {

std::string environment_variable(const std::string& name) {
    // getenv gives null for an unset variable, which must not reach std::string's constructor.
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

UserPlaces user_places(const EnvironmentLookup& env) {
    const std::string home = env("HOME");
    // One base directory: the variable when it is an absolute path, else its place in the home.
    const auto base = [&](const char* variable, const char* in_home) -> std::filesystem::path {
        const std::string value = env(variable);
        // XDG_DATA_HOME=/srv/data gives /srv/data/citybus; a relative "data" is ignored and HOME
        // decides.
        if (!value.empty() && value.front() == '/') return std::filesystem::path(value) / "citybus";
        if (home.empty()) return {};
        return std::filesystem::path(home) / in_home / "citybus";
    };
    UserPlaces places{base("XDG_DATA_HOME", ".local/share"), base("XDG_CACHE_HOME", ".cache"),
                      base("XDG_STATE_HOME", ".local/state"), base("XDG_CONFIG_HOME", ".config")};
    // The fallback fills each empty place separately: with no HOME and only XDG_CACHE_HOME=/c set,
    // the cache is /c/citybus while the data directory is .citybus.
    const UserPlaces fallback = places_under(".citybus");
    if (places.data.empty()) places.data = fallback.data;
    if (places.cache.empty()) places.cache = fallback.cache;
    if (places.state.empty()) places.state = fallback.state;
    if (places.config.empty()) places.config = fallback.config;
    return places;
}

UserPlaces places_under(const std::filesystem::path& data_dir) {
    return {data_dir, data_dir / "cache", data_dir / "state", data_dir / "config"};
}

UserPlaces places_for(const std::filesystem::path& data_dir) {
    return data_dir.empty() ? user_places() : places_under(data_dir);
}

}  // namespace cb::runtime
