// What the page's address asks of the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace citybus::web {

// What the page's address asks for: ?scene=NAME&seed=N&device=android|ios|desktop&
// remote-settings=URL&ads=ready|none&script=URL (a simulator script, run in the page).
struct PageOptions {
    std::string scene = "Splash";
    std::uint64_t seed = 1;
    std::string device;  // empty: read from the browser's user agent
    std::string remote_settings_url;
    bool ads_ready = true;
    std::string script_url;
};

// Reads the page address's query ("?a=1&b=two", the leading '?' optional); unknown names and
// unreadable values are left at their defaults.
[[nodiscard]] PageOptions parse_query(std::string_view query);

}  // namespace citybus::web
