// What starts a game, the same for both faces (`citybus sim` and `citybus play`), and the one
// conversion of it into the engine's options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/log.h"
#include "runtime/engine/engine.h"

namespace citybus::app {

struct GameOptions {
    std::filesystem::path data_dir;               // everything of the run under it; empty: the user's places
    cb::LogLevel log_level = cb::LogLevel::info;  // the least level of log line shown
    std::optional<std::uint64_t> seed;            // each face has its own default
    std::optional<std::filesystem::path> remote_settings;
    std::string remote_settings_url;
    std::string analytics_url;  // where the analytics queue is sent; empty: nowhere
    cb::DevicePlatform device = cb::DevicePlatform::desktop;
    std::optional<cb::Reachability> network;  // each face has its own default
    std::optional<std::filesystem::path> ad_inventory;
    std::string scene = "Splash";
};

// The engine's options for a game: its data and cache places (runtime/host/user_places.h), the
// seed (1 when not given), the device, the network (the local network when not given), the
// remote settings, the analytics collector and the ad inventory, which the engine reads before it touches the data
// directory.
[[nodiscard]] cb::runtime::EngineOptions engine_options(const GameOptions& options);

}  // namespace citybus::app
