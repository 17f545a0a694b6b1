// The builders of the named scenes, each in its own file, and the names they are registered under.
#pragma once

#include <string_view>

#include "platform/core.h"

namespace citybus::scenes {

inline constexpr std::string_view kSplash = "Splash";
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kMission = "Scene_01";
inline constexpr std::string_view kFreeRoam = "FreeRoam";
// The two scenes outside the game, present as small stand-ins that lead back to the menu.
inline constexpr std::string_view kLevelSeries = "ZADorav";
inline constexpr std::string_view kSandbox = "DemoCity";

void build_splash(cb::World& world);
void build_main_menu(cb::World& world);
void build_mission(cb::World& world);
void build_free_roam(cb::World& world);
// A stand-in for a scene outside the game: a text saying which scene it stands for, and a button
// "BackToMenu" that opens the main menu.
void build_stand_in(cb::World& world, std::string_view scene, std::string_view what);

}  // namespace citybus::scenes
