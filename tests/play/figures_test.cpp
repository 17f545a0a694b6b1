// The mission's people on the real engine: the stride cycle that swings a passenger's limbs with
// its walking speed, a standing figure drawn on the ground rather than half under it, and the
// run-over figure drawn lying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "mission/PassengerWalker.h"
#include "platform/character.h"
#include "platform/render.h"
#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/render/render_fixture.h"
#include "scenes/mission_figures.h"
#include "support/harness.h"

namespace {

using cb::Object;
using cb::Vec3;
using cb::render::Pixels;
using cb::render::ScreenRect;
using cb::test::share;

// Keeps a figure's mover walking straight ahead at `velocity` (called before the stride cycle,
// as the passenger's walker is, since it is created first).
class keep_walking : public cb::Component {
    CB_COMPONENT(keep_walking)
public:
    Vec3 velocity{};

protected:
    void on_frame() override {
        if (auto* mover = object().get<cb::CharacterMover>()) mover->Move(velocity, false, false);
    }
};

struct Figures : ::testing::Test {
    cb::test::Harness h{cb::test::HarnessOptions{.platform = cb::DevicePlatform::desktop}};
    cb::World& w = h.world();
    Object& group = w.create("Passengers");

    // A waiting passenger at the origin facing +Z, active, its walk driven by the test.
    Object& passenger() {
        Object& figure = citybus::scenes::build_waiting_passenger(w, group, {}, 0, 0);
        figure.get<PassengerWalker>()->set_enabled(false);
        figure.add<keep_walking>();
        figure.set_active(true);
        return figure;
    }
    static float pitch(const Object& limb) {
        float x = limb.local_euler_angles().x;
        return x > 180 ? x - 360 : x;
    }
};

TEST_F(Figures, LimbsSwingInTurnWhileWalkingAndHangStillOnceStopped) {
    Object& figure = passenger();
    auto& cycle = *figure.get<citybus::scenes::walk_cycle>();
    Object& left_leg = *cycle.left_leg.get();
    Object& right_leg = *cycle.right_leg.get();
    Object& left_arm = *cycle.left_arm.get();
    figure.get<keep_walking>()->velocity = {0, 0, 1.5f};
    h.seconds(0.5);  // into its stride
    float lowest = 0, highest = 0;
    for (int i = 0; i < 90; ++i) {
        h.frames(1);
        lowest = std::min(lowest, pitch(left_leg));
        highest = std::max(highest, pitch(left_leg));
        EXPECT_NEAR(pitch(right_leg), -pitch(left_leg), 0.5f) << "the legs step in turn";
        if (std::abs(pitch(left_leg)) > 5) {
            EXPECT_LT(pitch(left_arm) * pitch(left_leg), 0) << "an arm swings against its leg";
        }
    }
    EXPECT_GT(highest, 20);
    EXPECT_LT(lowest, -20);

    figure.get<keep_walking>()->velocity = {};
    h.seconds(1.5);
    for (const auto& limb : {cycle.left_leg, cycle.right_leg, cycle.left_arm, cycle.right_arm}) {
        EXPECT_NEAR(pitch(*limb.get()), 0, 0.5f) << limb.get()->name();
    }
}

// How far the left leg's stride has gone round after a second at each speed.
struct PaceCase {
    float speed;  // m/s asked of the mover
    float min_cycles;
    float max_cycles;
};

class PaceTest : public Figures, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PaceTest, TheStrideRunsWithTheWalkingSpeed) {
    const PaceCase c = GetParam();
    Object& figure = passenger();
    figure.get<keep_walking>()->velocity = {0, 0, c.speed};
    auto& cycle = *figure.get<citybus::scenes::walk_cycle>();
    int crossings = 0;
    float before = 0;
    h.frames(1);
    for (int i = 0; i < 120; ++i) {
        h.frames(1);
        const float now = std::sin(cycle.phase_);
        crossings += (before < 0) != (now < 0) ? 1 : 0;
        before = now;
    }
    // Two crossings of the middle a cycle, over two seconds.
    const float cycles = static_cast<float>(crossings) / 4;
    EXPECT_GE(cycles, c.min_cycles);
    EXPECT_LE(cycles, c.max_cycles);
    if (c.speed == 0) {
        EXPECT_EQ(cycle.amount_, 0) << "a standing figure does not sway";
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PaceTest,
                         ::testing::Values(PaceCase{0, 0, 0},             // standing
                                           PaceCase{0.75f, 0.5f, 0.75f},  // a stroll: 0.58 cycles a second
                                           PaceCase{1.5f, 1.0f, 1.4f}));  // walking: 1.15 cycles a second

// --- on screen ---------------------------------------------------------------------------------

struct FiguresOnScreen : Figures {
    cb::render::Window* window = nullptr;
    std::unique_ptr<cb::render::Screen> screen;
    std::unique_ptr<cb::content::ModelLoader> models;

    void SetUp() override {
        window = cb::test::TestWindow::get();
        ASSERT_NE(window, nullptr) << "no GL window can be opened here: " << cb::test::TestWindow::error();
        screen = std::make_unique<cb::render::Screen>(*window, h.log());
        // The figures' models of assets/, as the window loads them.
        models = std::make_unique<cb::content::ModelLoader>(cb::content::find_assets_dir("") + "/models",
                                                            screen->meshes(), &h.log());
        // From the figure's left, level with its middle, lit from the camera's side.
        cb::test::add_camera(w, "Eye", {-6, 0.9f, 0}, {0, 0.9f, 0});
        Object& sun = w.create("Sun");
        sun.set_rotation(cb::Quat::look_rotation({1, -0.3f, 0}));
        sun.add<cb::Light>().kind = cb::Light::Kind::directional;
        empty = draw();
    }
    Pixels draw() {
        h.frames(1);
        models->load_named(w);
        (void)screen->draw(w);
        return window->read_pixels();
    }
    // The share of `r` where the picture differs from the view without the figure.
    [[nodiscard]] float figure_share(const Pixels& p, const ScreenRect& r) const {
        int hits = 0, total = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
                ++total;
                hits += cb::test::near(p.at(x, y), empty.at(x, y), 0.03f) ? 0 : 1;
            }
        return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
    }
    Pixels empty;  // the sky alone
};

// 6 m away at 60 degrees: 720 pixels show 6.93 m, 104 pixels a metre; height 0.9 m is row 360.
constexpr float kPixelsPerMetre = 720 / 6.928f;
float row_of(float height) { return 360 - (height - 0.9f) * kPixelsPerMetre; }

TEST_F(FiguresOnScreen, AStandingFigureStandsOnTheGroundWithItsHeadAtHeadHeight) {
    passenger();
    const Pixels p = draw();
    const auto band = [&](float top, float bottom) {
        return ScreenRect{560, row_of(top), 160, row_of(bottom) - row_of(top)};
    };
    EXPECT_EQ(figure_share(p, band(-0.05f, -1.5f)), 0.0f) << "nothing of it below the ground";
    EXPECT_GT(figure_share(p, band(0.3f, 0.05f)), 0.1f) << "its legs down to its feet";
    EXPECT_GT(figure_share(p, band(1.7f, 1.55f)), 0.1f) << "its head";
    EXPECT_EQ(figure_share(p, band(2.4f, 1.85f)), 0.0f);
}

TEST_F(FiguresOnScreen, TheRunOverFigureLiesOnTheGround) {
    Object& figure = passenger();
    // As the bus's hit does: the ragdoll left where the figure was, the figure gone.
    Object* ragdoll = nullptr;
    for (Object* child : figure.children())
        if (child->name() == "Regdoll") ragdoll = child;
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->detach();
    figure.set_active(false);
    ragdoll->set_active(true);
    const Pixels p = draw();
    const float length = 1.4f * kPixelsPerMetre;
    EXPECT_EQ(figure_share(p, {0, row_of(2.5f), 1280, row_of(0.6f) - row_of(2.5f)}), 0.0f) << "nothing of it stands up";
    // Along the ground (on one side of where it stood, whichever way the camera sees it), over
    // most of its height.
    const float top = row_of(0.35f), height = row_of(0.05f) - row_of(0.35f);
    EXPECT_GT(
        std::max(figure_share(p, {640, top, length, height}), figure_share(p, {640 - length, top, length, height})),
        0.5f);
    EXPECT_EQ(figure_share(p, {0, row_of(-0.05f), 1280, 720 - row_of(-0.05f)}), 0.0f) << "nor under the ground";
}

}  // namespace
