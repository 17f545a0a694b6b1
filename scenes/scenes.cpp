#include "scenes/scenes.h"

#include <string>

#include "scenes/builders.h"

namespace citybus::scenes {

void register_all(cb::World& world) {
    world.register_scene(std::string(kSplash), build_splash);
    world.register_scene(std::string(kMainMenu), build_main_menu);
    world.register_scene(std::string(kMission), build_mission);
    world.register_scene(std::string(kFreeRoam), build_free_roam);
    world.register_scene(std::string(kLevelSeries), build_level_series);
    world.register_scene(std::string(kSandbox), build_sandbox);
}

bool is_scene_name(std::string_view name) {
    for (std::string_view known : {kSplash, kMainMenu, kMission, kFreeRoam, kLevelSeries, kSandbox})
        if (name == known) return true;
    return false;
}

}  // namespace citybus::scenes
