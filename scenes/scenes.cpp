#include "scenes/scenes.h"

#include <string>

#include "scenes/builders.h"

namespace citybus::scenes {

void register_all(cb::World& world) {
    world.register_scene(std::string(kSplash), build_splash);
    world.register_scene(std::string(kMainMenu), build_main_menu);
    world.register_scene(std::string(kMission), build_mission);
    world.register_scene(std::string(kFreeRoam), build_free_roam);
    world.register_scene(std::string(kLevelSeries), [](cb::World& w) {
        build_stand_in(w, kLevelSeries, "the level series of the level selection, played outside this game");
    });
    world.register_scene(std::string(kSandbox), [](cb::World& w) {
        build_stand_in(w, kSandbox, "the driving sandbox, which lies outside this game");
    });
}

bool is_scene_name(std::string_view name) {
    for (std::string_view known : {kSplash, kMainMenu, kMission, kFreeRoam, kLevelSeries, kSandbox})
        if (name == known) return true;
    return false;
}

}  // namespace citybus::scenes
