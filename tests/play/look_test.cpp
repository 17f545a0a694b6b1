// How the mission looks, checked by pixels at fixed moments of the game: the bus's shadow on the
// road, the lane markings ahead, every bus's rear lit by the sky, the brake lamps, and the flash
// of coins as the mission is won. Every probe is placed where the view projects a point of the world, so a
// moved camera or bus moves the probes with it. The 3D view is drawn without the interface over
// it.
//
// With CITYBUS_SCREENSHOT_DIR naming a folder, the boarding and the drop-off are also saved there
// (at 960x540) for the reference screenshots of docs/ (scripts/make-screenshots.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "play/game_on_screen.h"
#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/content/texture_file.h"
#include "runtime/interface/view.h"
#include "runtime/render/render_fixture.h"
#include "runtime/render/screen.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::Object;
using cb::Vec3;
using cb::render::Pixels;

float brightness(cb::Color c) { return (c.r + c.g + c.b) / 3; }

// The picture at 3/4 of its width and height, each pixel the mean of the ones it covers.
Pixels three_quarters(const Pixels& p) {
    Pixels out;
    out.width = p.width * 3 / 4;
    out.height = p.height * 3 / 4;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int k = 0; k < 4; ++k) {
                int sum = 0, n = 0;
                for (int sy = y * 4 / 3; sy < std::max((y + 1) * 4 / 3, y * 4 / 3 + 1); ++sy)
                    for (int sx = x * 4 / 3; sx < std::max((x + 1) * 4 / 3, x * 4 / 3 + 1); ++sx, ++n)
                        sum += p.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(p.width) +
                                       static_cast<std::size_t>(sx)) *
                                          4 +
                                      static_cast<std::size_t>(k)];
                out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                          static_cast<std::size_t>(x)) *
                             4 +
                         static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum / n);
            }
    return out;
}

struct MissionLook : cb::test::GameOnScreen {
    // The frame as the window draws it, with the interface (`bare`: without it).
    Pixels draw(bool bare = true) {
        std::vector<Object*> hidden;
        if (bare)
            for (Object* o : w.objects())
                if (!o->parent() && o->active_self() && o->get<cb::LayoutRect>()) {
                    o->set_active(false);
                    hidden.push_back(o);
                }
        (void)draw_frame();
        for (Object* o : hidden) o->set_active(true);
        return window->read_pixels();
    }
    // Saves the frame with the interface for the docs when asked to.
    void keep_for_docs(const char* name, bool bare = false) {
        const char* dir = std::getenv("CITYBUS_SCREENSHOT_DIR");
        if (!dir) return;
        std::string error;
        ASSERT_TRUE(cb::render::save_png(three_quarters(draw(bare)), std::filesystem::path(dir) / name, error))
            << error;
    }

    // Where the screen shows a point of the world, in window pixels (+y down), or nothing when it
    // lies behind the eye.
    std::optional<cb::Vec2> project(Vec3 p) {
        const std::optional<cb::render::View> view = cb::render::screen_view(w);
        if (!view) return std::nullopt;
        const Vec3 local = view->rotation.inverse() * (p - view->position);
        if (local.z < 0.5f) return std::nullopt;
        const float tan_half = std::tan(view->field_of_view * 0.5f * cb::kDegToRad);
        const cb::Vec2 size = window->drawable_size();
        const float nx = local.x / (local.z * tan_half * size.x / size.y), ny = local.y / (local.z * tan_half);
        return cb::Vec2{(nx + 1) * 0.5f * size.x, (1 - ny) * 0.5f * size.y};
    }
    // The mean colour of the square of `half` pixels each way round where `p` is seen.
    cb::Color seen_at(const Pixels& pixels, Vec3 p, int half = 2) {
        const std::optional<cb::Vec2> at = project(p);
        EXPECT_TRUE(at.has_value());
        if (!at) return {};
        cb::Color sum{0, 0, 0, 0};
        int n = 0;
        for (int y = static_cast<int>(at->y) - half; y <= static_cast<int>(at->y) + half; ++y)
            for (int x = static_cast<int>(at->x) - half; x <= static_cast<int>(at->x) + half; ++x) {
                if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) continue;
                const cb::Color c = pixels.at(x, y);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
                ++n;
            }
        EXPECT_GT(n, 0) << "on screen";
        return n ? cb::Color{sum.r / static_cast<float>(n), sum.g / static_cast<float>(n),
                             sum.b / static_cast<float>(n), 1}
                 : cb::Color{};
    }

    Object& bus() { return *w.find_with_tag("Player"); }
    cb::VehicleController& vehicle() { return *bus().get<cb::VehicleController>(); }
    Vec3 on_bus(Vec3 local) { return bus().transform_point(local); }

    // The first mission at its start, the bus in its lane and the chase view settled behind it,
    // without traffic (a car passing would cover the probes).
    void start_mission(int bus_index) {
        h.prefs().set_int("Level", 0);
        h.prefs().set_int("WeaponNo", bus_index);
        h.load("Scene_01");
        h.frames(1);
        w.find("TrafficSpawner")->set_active(false);
        for (Object* car : w.find_all_with_tag("TrafficCar")) car->set_active(false);
        h.seconds(2);
    }
    void place_bus_on(const Object& target) {
        const Vec3 p = target.position();
        bus().set_position({p.x, bus().position().y, p.z});
        bus().set_rotation(cb::Quat::euler(0, target.euler_angles().y, 0));
        if (auto* body = bus().get<cb::Rigidbody>()) {
            body->set_velocity({});
            body->set_angular_velocity({});
        }
        h.frames(1);
    }
};

// The road and the bus from the chase view at the mission's start.
TEST_F(MissionLook, TheChaseViewShowsTheBusShadowAndTheLaneMarkingsAhead) {
    ASSERT_NO_FATAL_FAILURE(start_mission(0));
    const Pixels p = draw();

    // The sun's rays, seen from the bus: its shadow falls to the side they travel toward, about
    // 1.4 m past its side; the next lane's road beyond it is in the sun.
    const Object& sun = *w.find("Sun");
    const Vec3 rays = bus().rotation().inverse() * sun.forward();
    const float shadow_side = rays.x < 0 ? -1.0f : 1.0f;
    ASSERT_GT(std::abs(rays.x / rays.y) * 3.0f, 1.5f) << "a 3 m bus throws its shadow well past its side";
    for (const float z : {-3.5f, -2.5f}) {
        SCOPED_TRACE("at " + std::to_string(z) + " m along the bus");
        const float shade = brightness(seen_at(p, on_bus({shadow_side * 2.0f, 0, z}), 2));
        const float sunny = brightness(seen_at(p, on_bus({shadow_side * 4.2f, 0, z}), 2));
        EXPECT_LT(shade, sunny * 0.8f) << "the shadow beside the bus is darker than the road beyond it";
    }

    // Across the road 15 to 30 m ahead: dark asphalt with light lines on it.
    int light = 0, dark = 0, total = 0;
    for (float z = 15; z <= 30; z += 1.5f)
        for (float x = -7; x <= 4; x += 0.1f) {
            const std::optional<cb::Vec2> at = project(on_bus({x, 0, z}));
            ASSERT_TRUE(at.has_value());
            const cb::Color c = p.at(static_cast<int>(at->x), static_cast<int>(at->y));
            const float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
            light += brightness(c) > 0.62f && spread < 0.12f ? 1 : 0;
            dark += brightness(c) < 0.4f ? 1 : 0;
            ++total;
        }
    EXPECT_GT(light, total / 100) << "lane markings on the road ahead";
    EXPECT_LT(light, total / 4);
    EXPECT_GT(dark, total / 2) << "the asphalt";
}

// Every bus's rear from the chase view, from just above its lamps to below its roof: lit by the
// sky where the sun does not reach it, no face black.
class BusRear : public MissionLook, public ::testing::WithParamInterface<int> {};

TEST_P(BusRear, IsLitByTheSkyWithNoBlackFace) {
    ASSERT_NO_FATAL_FAILURE(start_mission(GetParam()));
    const Pixels p = draw();
    const float back = -5.53f;
    float darkest = 1;
    for (float y = 1.1f; y <= 2.9f; y += 0.2f)
        for (float x = -1.1f; x <= 1.1f; x += 0.2f)
            darkest = std::min(darkest, brightness(seen_at(p, on_bus({x, y, back}), 0)));
    EXPECT_GT(darkest, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(EveryBus, BusRear, ::testing::Range(0, 5));

// The brake lamps, seen from behind: lit while the bus brakes, dark while it rolls on.
TEST_F(MissionLook, TheBrakeLampsShineWhileTheBusBrakes) {
    ASSERT_NO_FATAL_FAILURE(start_mission(0));
    cb::VehicleController& vc = vehicle();
    vc.external_input = true;
    vc.input = {};
    vc.input.throttle = 0.6f;
    h.seconds(1.5);
    ASSERT_GT(vc.speed(), 5) << "rolling ahead";
    vc.input = {};
    h.frames(2);
    const float lamp_y = 0.9f, lamp_x = 0.95f, back = -5.53f;
    auto lamps = [&](const Pixels& p) {
        return (brightness(seen_at(p, on_bus({-lamp_x, lamp_y, back}), 1)) +
                brightness(seen_at(p, on_bus({lamp_x, lamp_y, back}), 1))) /
               2;
    };
    const float rolling = lamps(draw());
    vc.input.brake = 1;
    h.frames(2);
    ASSERT_GT(vc.current_gear(), 0) << "braking, not reversing";
    const Pixels braking = draw();
    const cb::Color left = seen_at(braking, on_bus({-lamp_x, lamp_y, back}), 1);
    EXPECT_GT(lamps(braking), rolling + 0.12f) << "brighter while braking";
    EXPECT_GT(left.r, 0.9f);
    EXPECT_LT(left.g, 0.45f) << "and red";
}

// The mission's reward, once the passengers have got off at the drop-off: a flash of gold sparks
// before the bus as the mission is won, before the result panel counts the coins out.
TEST_F(MissionLook, TheCoinsFlashBeforeTheBusWhenTheMissionIsWon) {
    ASSERT_NO_FATAL_FAILURE(start_mission(2));
    PassengerController::CanOutPoint_Enable = false;
    place_bus_on(*w.find_all_with_tag("FrontTrigger").front());
    h.seconds(4);  // the door open, the group on its way in
    ASSERT_NO_FATAL_FAILURE(keep_for_docs("boarding.png"));
    ASSERT_TRUE(h.run_until([] { return PassengerController::CanOutPoint_Enable; }, 25)) << "the group boards";
    std::vector<Object*> drop = w.find_all_with_tag("OutTrigger");
    ASSERT_EQ(drop.size(), 1u);
    place_bus_on(*drop.front());
    h.seconds(3);
    ASSERT_NO_FATAL_FAILURE(keep_for_docs("drop-off.png"));
    const Object* coin_flash = bus().find_child("CoinFlash");
    ASSERT_NE(coin_flash, nullptr);
    const Object& flash = *coin_flash;
    // The frame the last passenger is off in (the burst just born in one spot), and a moment after.
    ASSERT_FALSE(flash.active_self());
    ASSERT_TRUE(h.run_until([] { return GamePlayController::isWin; }, 25)) << "the passengers get off";
    ASSERT_TRUE(flash.active_self()) << "as the mission is won";
    const Pixels before = draw();
    h.seconds(0.3);
    ASSERT_NO_FATAL_FAILURE(keep_for_docs("payout.png"));
    const Pixels after = draw();
    // Round the flash, pixels that turned brighter and gold.
    const std::optional<cb::Vec2> centre = project(flash.position());
    ASSERT_TRUE(centre.has_value());
    int sparks = 0;
    for (int y = std::max(0, static_cast<int>(centre->y) - 200);
         y < std::min(after.height, static_cast<int>(centre->y) + 200); ++y)
        for (int x = std::max(0, static_cast<int>(centre->x) - 200);
             x < std::min(after.width, static_cast<int>(centre->x) + 200); ++x) {
            const cb::Color a = after.at(x, y), b = before.at(x, y);
            sparks += brightness(a) > brightness(b) + 0.2f && a.r > 0.8f && a.r > a.b + 0.25f ? 1 : 0;
        }
    EXPECT_GT(sparks, 400) << "gold sparks round the flash";
}

}  // namespace
