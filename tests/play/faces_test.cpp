// The three faces press a named button the same way: the simulator's `click`, the window's
// `--click` and the test harness all press where the button is drawn, so the main menu's
// settings button cannot be pressed while the loading overlay covers it (its first two seconds)
// and can be once the overlay is gone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/play.h"
#include "app/sim.h"
#include "scenes/scenes.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace {

struct PressCase {
    double at_seconds;
    bool pressed;
};

class ThreeFaces : public ::testing::TestWithParam<PressCase> {
protected:
    ThreeFaces() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    cb::test::TempDir dir;
};

constexpr const char* kCover = "\"Loading1\"";

TEST_P(ThreeFaces, AgreeOnTheSettingsButtonUnderAndAfterTheLoadingOverlay) {
    const PressCase c = GetParam();

    cb::test::Harness h{cb::test::HarnessOptions{.platform = cb::DevicePlatform::desktop}};
    citybus::scenes::register_all(h.world());
    h.load("MainMenu");
    h.seconds(c.at_seconds);
    const cb::render::PressResult harness = h.press("SettingsBtn");
    EXPECT_EQ(harness.clicked, c.pressed) << harness.error;
    if (!c.pressed) {
        EXPECT_NE(harness.error.find(kCover), std::string::npos) << harness.error;
    }

    const auto script = dir.path() / "press.script";
    std::ofstream(script) << "wait " << c.at_seconds << "\nclick SettingsBtn\n";
    citybus::app::SimOptions sim;
    sim.data_dir = dir.path() / "sim";
    sim.scene = "MainMenu";
    sim.script = script;
    std::ostringstream sim_out;
    EXPECT_EQ(citybus::app::run_sim(sim, sim_out), c.pressed ? 0 : 1) << sim_out.str();
    if (!c.pressed) {
        EXPECT_NE(sim_out.str().find("covered by \\\"Loading1\\\""), std::string::npos) << sim_out.str();
    }

    citybus::app::PlayOptions play;
    play.data_dir = dir.path() / "play";
    play.scene = "MainMenu";
    play.network = cb::Reachability::none;
    play.screenshot = dir.path() / "shot.png";
    play.after_seconds = c.at_seconds + 0.5;
    play.clicks.push_back({"SettingsBtn", c.at_seconds});
    std::ostringstream play_err;
    EXPECT_EQ(citybus::app::run_play(play, play_err), c.pressed ? 0 : 1) << play_err.str();
    if (!c.pressed) {
        EXPECT_NE(play_err.str().find(kCover), std::string::npos) << play_err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ThreeFaces, ::testing::Values(PressCase{0.5, false}, PressCase{3, true}),
                         [](const auto& param_info) { return param_info.param.pressed ? "Uncovered" : "Covered"; });

}  // namespace
