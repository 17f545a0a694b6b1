// The bus extras: nitro button, driver hands, direction lights and the traffic collision watcher.
#include <gtest/gtest.h>

#include "mission/DirectionDetector.h"
#include "mission/Driver.h"
#include "mission/NitroControler.h"
#include "mission/PlayerController.h"
#include "mission_scene.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/render.h"

using namespace mission_test;
using cb::test::Harness;

namespace {

// Nitro ---------------------------------------------------------------------------------------

struct Nitro : ::testing::Test {
    Harness h;
    cb::World& w = h.world();
    // Builds and loads a small cockpit, then runs one frame so that start-up work is done before a
    // test looks. The bus is not assigned to the controller; it carries the Player tag, and a test
    // below expects the controller to have found it by itself.
    void SetUp() override {
        w.register_scene("Cockpit", [](cb::World& sw) {
            cb::Object& bus = sw.create("Bus");
            bus.set_tag("Player");
            auto& v = bus.add<cb::VehicleController>();
            // 15000 and 150 differ from both the boosted pair (25000, 200) and the released pair
            // (10000, 120), so a test can tell overwriting a value from restoring it.
            v.maxEngineTorque = 15000;
            v.maxspeed = 150;
            cb::Object& racer = sw.create("Accelerator");
            racer.add<cb::DriveButton>().role = cb::DriveButton::Role::throttle;
            sw.create("NosPartical");
            cb::Object& gauge = sw.create("NitroGauge");
            auto& fill = gauge.add<cb::Image>();
            cb::Object& button = sw.create("Nitro");
            button.add<cb::AudioSource>().clip = "nitro";
            auto& n = button.add<NitroControler>();
            n.racer = &racer;
            n.fillBg = &fill;
            n.nosPartical = sw.find("NosPartical");
        });
        h.load("Cockpit");
        h.frames(1);
    }
    cb::VehicleController& bus() { return *object(w, "Bus").get<cb::VehicleController>(); }
    cb::Object& button() { return object(w, "Nitro"); }
};

TEST_F(Nitro, TheLastButtonCreatedIsRegistered) {
    EXPECT_EQ(NitroControler::instance.get(), button().get<NitroControler>());
    // No frame runs between the add and the check, so registration has to happen while the
    // component is being added.
    auto& second = w.create("SecondNitro").add<NitroControler>();
    EXPECT_EQ(NitroControler::instance.get(), &second);
}

TEST_F(Nitro, StartFindsTheBusAndHidesTheParticlesAndGauge) {
    const NitroControler& n = *button().get<NitroControler>();
    EXPECT_EQ(n.playerCar.get(), &object(w, "Bus"));
    EXPECT_EQ(n.nosPartical.get(), &object(w, "NosPartical"));
    EXPECT_FALSE(object(w, "NosPartical").active_self());
    EXPECT_FALSE(object(w, "NitroGauge").active_self());
    EXPECT_TRUE(n.is_Accelarator);
    EXPECT_TRUE(h.log().contains(cb::LogLevel::info, "Nos Particals=NosPartical (object)"));
}

TEST_F(Nitro, HoldingBoostsAndReleasingLeavesTheNormalValues) {
    w.send_pointer_down(button(), {});
    EXPECT_EQ(bus().maxEngineTorque, 25000);
    EXPECT_EQ(bus().maxspeed, 200);
    EXPECT_TRUE(object(w, "NosPartical").active_self());
    EXPECT_TRUE(button().get<cb::AudioSource>()->playing());
    EXPECT_FALSE(button().get<NitroControler>()->is_Accelarator);

    // Set by hand so that the false expected after the release can only come from the nitro button
    // letting go of the throttle.
    object(w, "Accelerator").get<cb::DriveButton>()->pressed = true;
    w.send_pointer_up(button(), {});
    EXPECT_EQ(bus().maxspeed, 120) << "not the 150 the bus had";
    EXPECT_EQ(bus().maxEngineTorque, 10000) << "not the 15000 the bus had";
    EXPECT_FALSE(object(w, "NosPartical").active_self());
    EXPECT_FALSE(button().get<cb::AudioSource>()->playing());
    EXPECT_FALSE(object(w, "Accelerator").get<cb::DriveButton>()->pressed);
    EXPECT_TRUE(button().get<NitroControler>()->is_Accelarator);
}

TEST_F(Nitro, ASecondPressWithoutReleaseSetsOnlyTheTopSpeed) {
    w.send_pointer_down(button(), {});
    // Marker values that neither a press nor a release writes: torque staying at 12345 shows that
    // the second press skips it, while 99 going back to 200 shows that the top speed is written
    // again.
    bus().maxEngineTorque = 12345;
    bus().maxspeed = 99;
    w.send_pointer_down(button(), {});
    EXPECT_EQ(bus().maxEngineTorque, 12345);
    EXPECT_EQ(bus().maxspeed, 200);
}

// Driver --------------------------------------------------------------------------------------

TEST(DriverHands, HoldTheWheelTargetsInEveryPass) {
    Harness h;
    h.world().register_scene("Cab", [](cb::World& w) {
        cb::Object& figure = w.create("Driver");
        figure.add<cb::Animator>();
        auto& d = figure.add<Driver>();
        // The grips mirror one another in x and in roll (0.4 and 30 against -0.4 and -30), so
        // swapped hands would fail the checks.
        cb::Object& right = w.create("RightGrip");
        right.set_position({0.4f, 1.2f, 2});
        right.set_rotation(cb::Quat::euler(0, 0, 30));
        cb::Object& left = w.create("LeftGrip");
        left.set_position({-0.4f, 1.2f, 2});
        left.set_rotation(cb::Quat::euler(0, 0, -30));
        d.rightHandIKPostion = &right;
        d.leftHandIKPostion = &left;
    });
    h.load("Cab");
    h.frames(2);
    cb::World& w = h.world();
    const cb::Animator& a = *object(w, "Driver").get<cb::Animator>();
    for (auto [goal, grip] :
         {std::pair{cb::IkGoal::right_hand, "RightGrip"}, std::pair{cb::IkGoal::left_hand, "LeftGrip"}}) {
        const auto& ik = a.ik(goal);
        EXPECT_EQ(ik.position_weight, 1) << grip;
        EXPECT_EQ(ik.rotation_weight, 1) << grip;
        EXPECT_EQ(ik.position, object(w, grip).position()) << grip;
        EXPECT_EQ(ik.rotation, object(w, grip).rotation()) << grip;
    }
    EXPECT_EQ(a.ik(cb::IkGoal::left_foot).position_weight, 0);

    // Moving the grip after the scene has run shows that its pose is read again for a later pass
    // and not kept from the start.
    object(w, "RightGrip").set_position({1, 2, 3});
    h.frames(1);
    EXPECT_EQ(a.ik(cb::IkGoal::right_hand).position, (cb::Vec3{1, 2, 3}));
}

// Direction lights ----------------------------------------------------------------------------

TEST(DirectionLights, TurnOverAbove95Degrees) {
    Harness h;
    h.world().register_scene("Lights", [](cb::World& w) {
        auto& d = w.create("Indicator").add<DirectionDetector>();
        d.TargetObject = &w.create("Reference");
        d.DirectionLight_1 = &w.create("Light1").add<cb::Light>();
        d.DirectionLight_2 = &w.create("Light2").add<cb::Light>();
    });
    h.load("Lights");
    h.frames(1);
    cb::World& w = h.world();
    struct Case {
        float yaw;
        bool light_2;
    };
    // The indicator is never turned, so the angle is the reference's yaw without its sign. The
    // limit is exclusive: 95 still lights the first lamp and 95.1 the second. The side does not
    // matter either, so -95.1 counts as 95.1.
    for (const Case c : {Case{0, false}, Case{45, false}, Case{94.9f, false}, Case{95, false}, Case{95.1f, true},
                         Case{135, true}, Case{180, true}, Case{-95.1f, true}, Case{-60, false}}) {
        object(w, "Reference").set_rotation(cb::Quat::euler(0, c.yaw, 0));
        h.frames(1);
        const float measured = object(w, "Indicator").get<DirectionDetector>()->angle;
        EXPECT_NEAR(measured, std::abs(c.yaw), 1e-3) << c.yaw;
        EXPECT_EQ(object(w, "Light1").active_self(), !c.light_2) << c.yaw;
        EXPECT_EQ(object(w, "Light2").active_self(), c.light_2) << c.yaw;
    }
}

TEST(DirectionLights, UnsignedAngleBetweenDirections) {
    EXPECT_FLOAT_EQ(unsigned_angle({0, 0, 1}, {0, 0, 1}), 0);
    EXPECT_FLOAT_EQ(unsigned_angle({0, 0, 1}, {1, 0, 0}), 90);
    // Lengths 2 and 5 must not influence the result; the directions alone decide it.
    EXPECT_FLOAT_EQ(unsigned_angle({0, 0, 2}, {0, 0, -5}), 180);
    // A zero vector has no direction; the function answers 0 here instead of the NaN that dividing
    // by its length would give.
    EXPECT_FLOAT_EQ(unsigned_angle({0, 0, 0}, {1, 0, 0}), 0);
}

// Collision watcher ---------------------------------------------------------------------------

struct Watcher : ::testing::Test {
    Harness h;
    cb::World& w = h.world();
    cb::Object* traffic = nullptr;
    cb::Object* wall = nullptr;
    // The watcher joins the bus after the mission has started. Traffic car and wall get the same
    // kind of collider, so the tag is what sets them apart.
    void SetUp() override {
        register_mission_scene(w);
        start_mission(h);
        object(w, "Bus0").add<PlayerController>();
        traffic = &w.create("TrafficCar1");
        traffic->set_tag("TrafficCar");
        traffic->add<cb::BoxCollider>();
        wall = &w.create("Wall");
        wall->add<cb::BoxCollider>();
        h.frames(1);
    }
    // Hands a collision straight to the bus's handlers instead of waiting for physics, so a test
    // decides the exact moment of a hit.
    void hit(cb::Object& other) {
        cb::Collision c;
        c.other = &other;
        c.collider = other.get<cb::BoxCollider>();
        w.send_collision_enter(object(w, "Bus0"), c);
    }
};

TEST_F(Watcher, CountsOneTrafficHitPerThreeSeconds) {
    ASSERT_TRUE(PlayerController::instance);
    hit(*traffic);
    h.seconds(1);
    // The hits fall at 0, 1, 1.9 and 3.1 s. Ignored hits must not renew the cool-down: counted
    // from 1.9 s, the one at 3.1 s would come after 1.2 s and be ignored too.
    hit(*traffic);
    h.seconds(0.9);
    hit(*traffic);
    EXPECT_EQ(mission().Palenty, 50) << "three hits within 2 s";
    h.seconds(1.2);  // 3.1 s after the first
    hit(*traffic);
    EXPECT_EQ(mission().Palenty, 100);
}

TEST_F(Watcher, OtherObjectsDoNotCount) {
    hit(*wall);
    EXPECT_EQ(mission().Palenty, 0);
    // The flag is true after a wall hit as well, so it does not tell whether a penalty was
    // charged.
    EXPECT_TRUE(PlayerController::instance->isCollision);
}

TEST_F(Watcher, TheCoolDownIsGameTime) {
    hit(*traffic);
    ASSERT_TRUE(h.click("Paus"));
    // Five seconds of real time would outlast the 3 s cool-down, but game time stands still during
    // the pause, so the next hit is ignored. After Resume, 3.1 s of game time let it run out.
    h.seconds(5);
    hit(*traffic);
    EXPECT_EQ(mission().Palenty, 50) << "paused, the watcher is still cooling down";
    ASSERT_TRUE(h.click("Resume"));
    h.seconds(3.1);
    hit(*traffic);
    EXPECT_EQ(mission().Palenty, 100);
}

}  // namespace
