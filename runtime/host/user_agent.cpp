#include "runtime/host/user_agent.h"

namespace cb::runtime {

DevicePlatform platform_from_user_agent(std::string_view user_agent, int touch_points) {
    const auto has = [user_agent](std::string_view word) { return user_agent.find(word) != std::string_view::npos; };
    if (has("Android")) return DevicePlatform::android;
    if (has("iPhone") || has("iPad") || has("iPod")) return DevicePlatform::ios;
    // iPadOS asks for desktop pages by default and names itself a Mac; only its touch screen
    // tells it apart.
    if (has("Macintosh") && touch_points > 1) return DevicePlatform::ios;
    return DevicePlatform::desktop;
}

}  // namespace cb::runtime
