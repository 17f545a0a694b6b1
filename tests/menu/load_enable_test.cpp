#include <gtest/gtest.h>

#include "menu/LoadEnable.h"
#include "promo/CrossPromo.h"
#include "support/harness.h"

namespace cb::test {
namespace {

// The loading panel: the promotion picture with its fallback, the continue button, and the
// enabler that asks for the button each time the panel shows.
struct LoadingPanel {
    CrossPromo* promo = nullptr;
    Object* panel = nullptr;
    Object* button = nullptr;

    void build(World& w) {
        Object& promo_object = w.create("CrossPromo");
        promo = &promo_object.add<CrossPromo>();
        Object& picture = w.create("img");
        promo->img = &picture.add<Image>();
        w.create("Fallback", &picture).set_active(false);
        button = &w.create("TapToContinueBtn");
        button->set_active(false);
        promo->TapToContinueBtn = button;
        panel = &w.create("LoadingPanel");
        panel->set_active(false);
        panel->add<LoadEnable>().load = promo;
    }
};

TEST(LoadEnable, EveryEnablingShowsTheContinueButtonThreeSecondsLater) {
    Harness h(HarnessOptions{.network = Reachability::none});
    LoadingPanel scene;
    h.world().register_scene("Loading", [&](World& w) { scene.build(w); });
    h.load("Loading");
    h.frames(1);
    scene.panel->set_active(true);
    h.seconds(2.9);
    EXPECT_FALSE(scene.button->active_self());
    h.seconds(0.2);
    EXPECT_TRUE(scene.button->active_self());

    // Enabling again schedules another showing; the button stays shown.
    scene.panel->set_active(false);
    scene.panel->set_active(true);
    h.seconds(3.1);
    EXPECT_TRUE(scene.button->active_self());
}

TEST(LoadEnable, WithoutAPromotionEnablingDoesNothing) {
    Harness h;
    h.world().register_scene("Loading", [](World& w) {
        Object& panel = w.create("LoadingPanel");
        panel.add<LoadEnable>();
    });
    h.load("Loading");
    h.seconds(4);
    EXPECT_EQ(h.log().count(LogLevel::error), 0u);
}

}  // namespace
}  // namespace cb::test
