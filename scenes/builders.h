// The builders of the named scenes, each in its own file, and the names they are registered under.
#pragma once

#include <string_view>

#include "platform/core.h"

namespace citybus::scenes {

inline constexpr std::string_view kSplash = "Splash";
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kMission = "Scene_01";
inline constexpr std::string_view kFreeRoam = "FreeRoam";
// The level series the level selection opens, and the driving sandbox.
inline constexpr std::string_view kLevelSeries = "ZADorav";
inline constexpr std::string_view kSandbox = "DemoCity";

void build_splash(cb::World& world);
void build_main_menu(cb::World& world);
void build_mission(cb::World& world);
void build_free_roam(cb::World& world);
void build_level_series(cb::World& world);
void build_sandbox(cb::World& world);

}  // namespace citybus::scenes
