// The city holds its bus: driven flat out from any start it stays inside the border, and a bus
// stuck off the roads is put back on the nearest lane, by the HUD's button or by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "mission/FreeRoamController.h"
#include "mission/GamePlayController.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/vehicle.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::Object;
using cb::Vec3;

// The ground under the city reaches 110 m from its middle each way.
constexpr float kCityHalfExtent = 110;

struct SealedCity : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    SealedCity() { citybus::scenes::register_all(w); }

    void open(const std::string& scene) {
        GamePlayController::isWin = false;
        h.prefs().set_int("Level", 0);
        h.load(scene);
        h.frames(1);
    }
    Object& bus() {
        Object* b = w.find_with_tag("Player");
        if (!b) throw std::runtime_error("no active bus");
        return *b;
    }
    void put_bus(Vec3 at, float heading) {
        Object& b = bus();
        b.set_position(at);
        b.set_rotation(cb::Quat::euler(0, heading, 0));
        if (auto* body = b.get<cb::Rigidbody>()) {
            body->set_velocity({});
            body->set_angular_velocity({});
        }
    }
    // The bus's distance to the nearest lane of plain road, and how far its heading is off that
    // lane's direction there, in degrees.
    std::pair<float, float> lane_fit() {
        const auto* graph = w.find_component<cb::LaneGraph>();
        if (!graph) throw std::runtime_error("no lanes");
        const Vec3 p = bus().position();
        float best = 1e9f;
        Vec3 direction;
        for (const auto& lane : graph->lanes) {
            if (lane.junction >= 0) continue;
            for (float s = 0; s <= cb::lane_length(lane); s += 0.5f)
                if (const float d = cb::distance(cb::lane_point(lane, s), p); d < best) {
                    best = d;
                    direction = cb::lane_direction(lane, s);
                }
        }
        const Vec3 ahead = bus().transform_direction({0, 0, 1});
        const float off = std::atan2(ahead.x, ahead.z) - std::atan2(direction.x, direction.z);
        return {best, std::abs(std::remainder(off, 2 * std::numbers::pi_v<float>)) * cb::kRadToDeg};
    }
    // Drives with the throttle held and the wheel straight for `seconds`; false as soon as the
    // bus is outside the city or below its ground.
    bool flat_out_stays_inside(double seconds) {
        auto& vc = *bus().get<cb::VehicleController>();
        vc.external_input = true;
        for (double t = 0; t < seconds; t += 0.25) {
            vc.input = {};
            vc.input.throttle = 1;
            h.seconds(0.25);
            const Vec3 p = bus().position();
            if (std::abs(p.x) > kCityHalfExtent || std::abs(p.z) > kCityHalfExtent || p.y < -1) return false;
        }
        return true;
    }
    std::vector<Object*> poses(const std::string& prefix) {
        std::vector<Object*> out;
        for (Object* o : w.objects())
            if (o->name().starts_with(prefix)) out.push_back(o);
        return out;
    }
};

TEST_F(SealedCity, FlatOutFromEveryStartTheBusStaysInTheCity) {
    struct Case {
        const char* scene;
        const char* poses;
    };
    for (const Case& c : {Case{"Scene_01", "SpawnPoint"}, Case{"FreeRoam", "revive_Position_"}}) {
        open(c.scene);
        const std::size_t count = poses(c.poses).size();
        ASSERT_GE(count, 4u) << c.scene;
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(c.scene) + " start " + std::to_string(i));
            open(c.scene);
            const Object& pose = *poses(c.poses)[i];
            put_bus(pose.position(), pose.euler_angles().y);
            EXPECT_TRUE(flat_out_stays_inside(60))
                << "the bus left the city at " << bus().position().x << ", " << bus().position().z;
        }
    }
}

TEST_F(SealedCity, TheRescueButtonPutsTheBusOnTheNearestLaneAtRest) {
    open("Scene_01");
    // On the grass by the border, turned across the roads.
    put_bus({-107, 0.2f, 12}, 90);
    h.frames(2);
    ASSERT_TRUE(h.click("RescueBtn"));
    h.frames(1);
    const auto [distance, heading_off] = lane_fit();
    EXPECT_LT(distance, 0.5f);
    EXPECT_LT(heading_off, 2.0f);
    EXPECT_LT(bus().get<cb::VehicleController>()->speed(), 1.0f);
    EXPECT_TRUE(h.log().contains("The bus is back on the road"));
}

TEST_F(SealedCity, ABusStuckOffOrAcrossTheRoadsIsPutBackByItselfAndOneOnItsLaneIsLeftAlone) {
    struct Case {
        const char* what;
        Vec3 at;
        float heading;
        bool pushing;
    };
    const Case cases[] = {
        // Nosed into the border wall across the road, the engine pushing.
        {"against the wall", {-25, 0.2f, -102}, 180, true},
        // On the pavement by a building, off every lane, standing.
        {"on the pavement", {-93.5f, 0.2f, -75}, 0, false},
    };
    for (const char* scene : {"Scene_01", "FreeRoam"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + ", " + c.what);
            open(scene);
            put_bus(c.at, c.heading);
            auto& vc = *bus().get<cb::VehicleController>();
            vc.external_input = true;
            vc.input = {};
            vc.input.throttle = c.pushing ? 1.0f : 0.0f;
            h.seconds(4);
            const auto [early_distance, early_heading] = lane_fit();
            EXPECT_TRUE(early_distance > 3 || early_heading > 45) << "not yet: the wait has not run out";
            h.seconds(4);
            const auto [distance, heading_off] = lane_fit();
            EXPECT_LT(distance, 0.5f) << "back on a lane";
            EXPECT_LT(heading_off, 2.0f);
        }
    // Standing still on its lane, or pushing along it, is no reason to move it.
    open("Scene_01");
    h.log().clear();
    const Vec3 before = bus().position();
    h.seconds(15);
    EXPECT_LT(cb::distance(bus().position(), before), 1.0f);
    EXPECT_FALSE(h.log().contains("The bus is back on the road"));
}

}  // namespace
