// The sounds of a mission on the real engine: the bus's engine sound follows the engine and the
// road speed, falls silent while the game is paused and when the tank runs dry; the mission's
// music, completion jingle and nitro sound each have their source and clip.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "mission/GamePlayController.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::Object;

struct MissionSound : ::testing::Test {
    cb::test::Harness h{cb::test::HarnessOptions{.platform = cb::DevicePlatform::desktop}};
    cb::World& w = h.world();
    Object* bus = nullptr;
    cb::VehicleController* vehicle = nullptr;
    cb::AudioSource* engine = nullptr;

    void SetUp() override {
        citybus::scenes::register_all(w);
        h.prefs().set_int("Level", 0);
        h.prefs().set_int("WeaponNo", 0);
        h.load("Scene_01");
        h.seconds(1);
        bus = w.find_with_tag("Player");
        ASSERT_NE(bus, nullptr);
        vehicle = bus->get<cb::VehicleController>();
        ASSERT_NE(vehicle, nullptr);
        for (Object* child : bus->children())
            if (child->name() == "EngineSound") engine = child->get<cb::AudioSource>();
        ASSERT_NE(engine, nullptr) << "the bus carries its engine sound";
        // Driven as the simulator's autopilot does, through the bus's own input, on a road without
        // the pick-up marker (its door would open and hold the bus there).
        vehicle->external_input = true;
        for (Object* marker : w.find_all_with_tag("FrontTrigger")) marker->set_active(false);
    }
    cb::AudioSource& source(std::string_view name) {
        for (Object* o : w.objects())
            if (o->name() == name)
                if (auto* s = o->get<cb::AudioSource>()) return *s;
        throw std::runtime_error("no sound on " + std::string(name));
    }
};

TEST_F(MissionSound, TheEngineIdlesThenRisesInPitchAndVolumeAsTheBusPullsAway) {
    EXPECT_TRUE(engine->playing());
    EXPECT_TRUE(engine->loop);
    EXPECT_EQ(engine->clip, "engine");
    const float idle_pitch = engine->pitch, idle_volume = engine->volume;
    EXPECT_GT(idle_volume, 0);
    vehicle->input = {.throttle = 1};
    float highest_pitch = idle_pitch;
    for (int i = 0; i < 6 * 60; ++i) {
        h.frames(1);
        highest_pitch = std::max(highest_pitch, engine->pitch);
    }
    ASSERT_GT(vehicle->speed(), 20) << "the bus is under way";
    EXPECT_GT(highest_pitch, idle_pitch * 1.3f) << "the revs are heard";
    EXPECT_GT(engine->volume, idle_volume * 1.5f);
}

TEST_F(MissionSound, TheEngineIsSilentWhilePausedAndWithAnEmptyTank) {
    ASSERT_GT(engine->volume, 0);
    w.set_time_scale(0);
    h.frames(2);
    EXPECT_EQ(engine->volume, 0) << "paused";
    w.set_time_scale(1);
    h.frames(2);
    EXPECT_GT(engine->volume, 0);
    vehicle->fuelTank = 0;
    h.seconds(0.2);
    ASSERT_FALSE(vehicle->engine_running());
    EXPECT_EQ(engine->volume, 0) << "the engine is cut";
}

TEST_F(MissionSound, TheMissionsOtherSoundsHaveTheirClips) {
    const GamePlayController* mission = GamePlayController::instance.get();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->BGmusic.get(), nullptr);
    EXPECT_EQ(mission->BGmusic.get()->clip, "background_music");
    EXPECT_TRUE(mission->BGmusic.get()->playing()) << "the music plays with the music switch on";
    ASSERT_NE(mission->LevelCompleteSound.get(), nullptr);
    EXPECT_EQ(mission->LevelCompleteSound.get()->clip, "level_complete");
    EXPECT_EQ(source("NitroBtn").clip, "nitro");
}

}  // namespace
