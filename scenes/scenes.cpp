#include "scenes/scenes.h"

#include <string>
#include <utility>

#include "scenes/builders.h"
#include "scenes/save_warning.h"

namespace citybus::scenes {

void register_all(cb::World& world) {
    const std::pair<std::string_view, void (*)(cb::World&)> scenes[] = {
        {kSplash, build_splash},      {kMainMenu, build_main_menu},       {kMission, build_mission},
        {kFreeRoam, build_free_roam}, {kLevelSeries, build_level_series}, {kSandbox, build_sandbox},
    };
    for (const auto& scene : scenes) {
        // Every scene can be the first, so each holds the warning that progress is not kept.
        world.register_scene(std::string(scene.first), [build = scene.second](cb::World& w) {
            build(w);
            build_save_warning(w);
        });
    }
}

bool is_scene_name(std::string_view name) {
    for (std::string_view known : {kSplash, kMainMenu, kMission, kFreeRoam, kLevelSeries, kSandbox})
        if (name == known) return true;
    return false;
}

}  // namespace citybus::scenes
