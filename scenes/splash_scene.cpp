// "Splash": the first scene. It shows the title for the one frame it lives, reports the start of
// the game, and opens the main menu as soon as it starts.
#include "menu/splash.h"
#include "promo/MyAnalytics.h"
#include "scenes/builders.h"
#include "scenes/interface.h"
#include "scenes/scene_parts.h"

namespace citybus::scenes {

void build_splash(cb::World& w) {
    cb::Object& screen = ui::panel(w, "SplashScreen", nullptr, ui::kFullScreen, {0.05f, 0.08f, 0.16f, 1}, true);
    ui::text(w, "SplashTitle", &screen, {{0, 40}, {900, 120}}, "CITY BUS", 96, ui::colour::gold);
    ui::text(w, "SplashSubtitle", &screen, {{0, -60}, {900, 50}}, "drive the bus, carry the passengers", 30);

    cb::Object& analytics = w.create("MyAnalytics");
    auto& events = analytics.add<MyAnalytics>();
    auto& game_start = analytics.add<call_on_start>();
    game_start.target = &events;
    game_start.operation = "Analytics_GameStart";

    w.create("splash").add<splash>();
}

}  // namespace citybus::scenes
