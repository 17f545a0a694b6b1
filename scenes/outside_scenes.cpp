// Stand-ins for the scenes that lie outside the game: the level-series scene the level selection
// opens ("ZADorav") and the driving sandbox ("DemoCity"). Each says which scene it stands for and
// leads back to the main menu.
#include <string>

#include "platform/render.h"
#include "scenes/builders.h"
#include "scenes/interface.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes {

void build_stand_in(cb::World& w, std::string_view scene, std::string_view what) {
    w.create("StandInCamera").add<cb::Camera>();
    cb::Object& screen = ui::panel(w, "StandIn", nullptr, ui::kFullScreen, {0.08f, 0.10f, 0.14f, 1}, true);
    ui::text(w, "StandInTitle", &screen, {{0, 120}, {1000, 90}}, std::string(scene), 72, ui::colour::gold);
    ui::text(w, "StandInText", &screen, {{0, 20}, {1100, 60}},
             "The scene \"" + std::string(scene) + "\" stands here: " + std::string(what), 28);
    bind_launch(ui::button(w, "BackToMenu", &screen, {{0, -140}, {320, 70}}, "MAIN MENU"), std::string(kMainMenu));
}

}  // namespace citybus::scenes
