// The platform a browser runs on, read from its user agent text.
#pragma once

#include <string_view>

#include "platform/device.h"

namespace cb::runtime {

// android for Android, ios for iPhone, iPad and iPod (and an iPad that calls itself a Mac but
// has a touch screen), desktop for anything else.
[[nodiscard]] DevicePlatform platform_from_user_agent(std::string_view user_agent, int touch_points = 0);

}  // namespace cb::runtime
