// Passengers: the pick-up group's draw, the walkers, the door trigger, the drop-off release and
// the run-over check, each on the least scene it needs, built in code on the real engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "mission/PassengerDeath.h"
#include "mission/PassengerDisabler.h"
#include "mission/PassengerWalker.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/character.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/vehicle.h"
#include "support/harness.h"
#include "support/testing/vehicle.h"
#include "world/AgentPath.h"
#include "world/RayCastControllerScript.h"

namespace {

using cb::Object;
using cb::Vec3;

// Matching lines keep their log order and full text, so comparing the result with an expected
// vector checks count, order and wording at once. A search limited to position 0 leaves out lines
// that merely contain the prefix further on.
std::vector<std::string> lines_starting(const cb::runtime::RecordingLog& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
    return out;
}

// Counts a line just when it has error level and contains the text anywhere; the same text logged
// at another level adds 0.
int error_lines_with(const cb::runtime::RecordingLog& log, const std::string& part) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == cb::LogLevel::error && l.text.find(part) != std::string::npos;
    return n;
}

// The world reference is bound to the harness during construction, so h has to stay declared
// before w.
struct PassengersTest : ::testing::Test {
    cb::test::Harness h;
    cb::World& w = h.world();

    void SetUp() override {
        // Both flags are static and outlive a test's world. Without this reset, a test that ended
        // in a win would hand isWin = true to the next one in the same process.
        GamePlayController::isWin = false;
        PassengerController::CanOutPoint_Enable = false;
    }

    // A pick-up group with `candidates` inactive candidate figures, each with its own agent.
    struct Group {
        // figures[i] is the object that carries Passenger_Array[i], so a number taken from
        // DumyArray can index either list.
        PassengerController* controller = nullptr;
        std::vector<Object*> figures;
    };
    // The figures are switched off before the controller runs, so one found active later must have
    // been drawn. Nothing is drawn here: the caller has to run a frame before reading DumyArray,
    // and may still set OutPoint, OpeningGate or other fields until then.
    Group make_group(int candidates, int start_number = 0, const std::string& name = "PickPoint") {
        Group g;
        Object& point = w.create(name);
        for (int i = 0; i < candidates; ++i) {
            Object& figure = w.create(name + "_Passenger" + std::to_string(i), &point);
            figure.add<cb::NavAgent>();
            figure.set_active(false);
            g.figures.push_back(&figure);
        }
        g.controller = &point.add<PassengerController>();
        for (Object* f : g.figures) g.controller->Passenger_Array.emplace_back(f->get<cb::NavAgent>());
        g.controller->startNumber = start_number;
        return g;
    }

    // A mission controller that never starts: it only receives the reports.
    GamePlayController& mission() {
        // An inactive object gets no start, so the instance slot is filled by hand below. Tests
        // that expect a group to take over the mission's OutPoint call this and set the point
        // before the frame in which the group starts.
        Object& o = w.create("GamePlayController");
        o.set_active(false);
        auto& gpc = o.add<GamePlayController>();
        Object& fail = w.create("failPanel");
        fail.set_active(false);
        gpc.failPanel = &fail;
        GamePlayController::instance = &gpc;
        return gpc;
    }
};

// ---------------------------------------------------------------------------------------------
// The draw

TEST_F(PassengersTest, GroupSizeIsTwoToFourWithEvenOddsAndDrawsDistinctCandidatesInLoggedOrder) {
    // 25 seeds with 20 groups give 500 draws. The seeds are fixed, so the spread of sizes checked
    // at the end is the same on each run.
    std::map<int, int> sizes;
    int groups = 0;
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        cb::test::Harness run({.seed = seed});
        cb::World& world = run.world();
        std::vector<PassengerController*> controllers;
        std::vector<std::vector<Object*>> figures;
        // All twenty groups share one world, and with it one random sequence and one log, so the
        // log check further down also covers the order in which the groups start.
        for (int g = 0; g < 20; ++g) {
            Object& point = world.create("Pick" + std::to_string(g));
            auto& pc = point.add<PassengerController>();
            figures.emplace_back();
            for (int i = 0; i < 6; ++i) {
                Object& f = world.create("P" + std::to_string(i), &point);
                f.add<cb::NavAgent>();
                f.set_active(false);
                figures.back().push_back(&f);
                pc.Passenger_Array.emplace_back(f.get<cb::NavAgent>());
            }
            controllers.push_back(&pc);
        }
        run.frames(1);

        std::vector<std::string> expected_lines;
        for (std::size_t g = 0; g < controllers.size(); ++g) {
            const PassengerController& pc = *controllers[g];
            ++groups;
            ++sizes[pc.Passenger_Count];
            ASSERT_GE(pc.Passenger_Count, 2);
            ASSERT_LE(pc.Passenger_Count, 4);
            EXPECT_EQ(pc.TotolPassenger, pc.Passenger_Count);
            EXPECT_EQ(pc.DummyIndex, pc.Passenger_Count);
            ASSERT_EQ(pc.DumyArray.size(), static_cast<std::size_t>(pc.Passenger_Count));
            // The pot holds what is left after drawing: with six candidates and a group of three,
            // three numbers remain. Together with the checks below, this shows that a drawn number
            // leaves the pot and that no undrawn one is lost.
            EXPECT_EQ(pc.numberPot.size(), static_cast<std::size_t>(6 - pc.Passenger_Count));
            // A set drops duplicates, so its size equals that of DumyArray just when no candidate
            // was drawn twice.
            const std::set<int> drawn(pc.DumyArray.begin(), pc.DumyArray.end());
            EXPECT_EQ(drawn.size(), pc.DumyArray.size()) << "drawn twice";
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(figures[g][static_cast<std::size_t>(i)]->active_self(), drawn.count(i) == 1)
                    << "candidate " << i;
            for (int a : pc.numberPot) EXPECT_EQ(drawn.count(a), 0u);
            ASSERT_EQ(pc.agent.size(), pc.Passenger_Array.size());
            for (std::size_t i = 0; i < pc.agent.size(); ++i) EXPECT_EQ(pc.agent[i].get(), pc.Passenger_Array[i].get());
            // Lines are collected group by group in creation order and, within a group, in draw
            // order; a draw of 4, 0 gives "randomNumber4" and then "randomNumber0".
            for (int a : pc.DumyArray) expected_lines.push_back("randomNumber" + std::to_string(a));
        }
        EXPECT_EQ(lines_starting(run.log(), "randomNumber"), expected_lines) << "seed " << seed;
        EXPECT_EQ(PassengerController::instance.get(), controllers.front()) << "the first group keeps the slot";
    }
    EXPECT_EQ(sizes.size(), 3u);
    // Even odds would put about 167 of the 500 groups at each size. The integer bounds are 500 / 4
    // = 125 and 2500 / 12 = 208, both exclusive, so counts from 126 to 207 pass.
    for (auto [size, count] : sizes) {
        EXPECT_GT(count, groups / 4) << "size " << size;
        EXPECT_LT(count, groups * 5 / 12) << "size " << size;
    }
}

TEST_F(PassengersTest, StartNumberTwoWithSixCandidatesDrawsOnlyCandidatesTwoToFive) {
    std::set<int> seen;
    std::vector<Group> groups;
    groups.reserve(40);
    // Forty groups of at least two make 80 draws or more from four candidates, enough to expect
    // each of the four to turn up in the set compared at the end.
    for (int g = 0; g < 40; ++g) groups.push_back(make_group(6, 2, "Pick" + std::to_string(g)));
    h.frames(1);
    for (const Group& g : groups) {
        for (int a : g.controller->DumyArray) {
            EXPECT_GE(a, 2);
            EXPECT_LE(a, 5);
            seen.insert(a);
        }
        EXPECT_FALSE(g.figures[0]->active_self());
        EXPECT_FALSE(g.figures[1]->active_self());
        // With start number 2 the pot begins as 2, 3, 4, 5. A group of three therefore leaves one
        // number, and candidates 0 and 1 never enter the draw.
        EXPECT_EQ(g.controller->numberPot.size(), static_cast<std::size_t>(4 - g.controller->Passenger_Count));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
}

// A pool smaller than the drawn group boards the whole pool, with one error line, instead of
// reading past the candidates.
TEST_F(PassengersTest, PoolSmallerThanTheGroupDrawsTheWholePool) {
    struct Case {
        int candidates;
        int start;
        std::vector<int> pool;
    };
    // Each pool has at most one entry, while the smallest group is two, so the pool is too small
    // whatever size is drawn and the result does not depend on the seed. Start 5 of six leaves
    // candidate 5; start 6 is past the last one and leaves nothing.
    for (const Case& c : {Case{6, 5, {5}}, Case{6, 6, {}}, Case{1, 0, {0}}, Case{0, 0, {}}}) {
        cb::test::Harness run;
        cb::World& world = run.world();
        Object& point = world.create("PickPoint");
        auto& pc = point.add<PassengerController>();
        std::vector<Object*> figures;
        for (int i = 0; i < c.candidates; ++i) {
            Object& f = world.create("P" + std::to_string(i), &point);
            f.add<cb::NavAgent>();
            f.set_active(false);
            figures.push_back(&f);
            pc.Passenger_Array.emplace_back(f.get<cb::NavAgent>());
        }
        // With both lists empty the controller would count its children instead of drawing. One
        // entry in agent keeps it on the drawing path, where the empty candidate list gives an
        // empty pool.
        if (c.candidates == 0) {  // the group's figures given as agents only
            Object& f = world.create("Loose", &point);
            pc.agent.emplace_back(&f.add<cb::NavAgent>());
        }
        pc.startNumber = c.start;
        // The second frame shows that the error belongs to the start: a line repeated on each
        // frame would raise the count below to two.
        run.frames(2);

        SCOPED_TRACE("candidates " + std::to_string(c.candidates) + " start " + std::to_string(c.start));
        EXPECT_EQ(error_lines_with(run.log(), "PassengerController"), 1);
        EXPECT_EQ(pc.DumyArray, c.pool);
        EXPECT_EQ(pc.TotolPassenger, static_cast<int>(c.pool.size()));
        EXPECT_EQ(pc.Passenger_Count, static_cast<int>(c.pool.size()));
        EXPECT_TRUE(pc.numberPot.empty());
        for (int a : c.pool) EXPECT_TRUE(figures[static_cast<std::size_t>(a)]->active_self());
        std::vector<std::string> expected;
        for (int a : c.pool) expected.push_back("randomNumber" + std::to_string(a));
        EXPECT_EQ(lines_starting(run.log(), "randomNumber"), expected);
    }
    // A pool just large enough for every size says nothing.
    Group g = make_group(4, 0);
    h.frames(1);
    EXPECT_EQ(error_lines_with(h.log(), "PassengerController"), 0);
    EXPECT_EQ(g.controller->DumyArray.size(), static_cast<std::size_t>(g.controller->Passenger_Count));
}

TEST_F(PassengersTest, WithoutCandidateListsTheGroupIsItsChildren) {
    Object& point = w.create("FixedGroup");
    auto& pc = point.add<PassengerController>();
    std::vector<cb::NavAgent*> agents;
    for (int i = 0; i < 3; ++i) {
        Object& f = w.create("Figure" + std::to_string(i), &point);
        agents.push_back(&f.add<cb::NavAgent>());
    }
    // The holder is a direct child without an agent, and its agent sits one level deeper. This
    // separates the two ways of counting: TotolPassenger counts direct children, while the agent
    // list is gathered from the whole subtree. Both come to four here.
    Object& nested = w.create("Nested", &w.create("Holder", &point));
    agents.push_back(&nested.add<cb::NavAgent>());
    h.frames(1);

    EXPECT_EQ(pc.TotolPassenger, 4) << "three figures and a holder: four direct children";
    ASSERT_EQ(pc.agent.size(), agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(pc.agent[i].get(), agents[i]);
    // No candidates are drawn on this path. DumyArray still gets one entry per counted passenger,
    // but they are all 0 and do not tell which figures belong to the group.
    EXPECT_EQ(pc.DumyArray, std::vector<int>(static_cast<std::size_t>(pc.Passenger_Count), 0));
    EXPECT_TRUE(lines_starting(h.log(), "randomNumber").empty());
}

TEST_F(PassengersTest, AfterBoardingTheDropOffPointGateAndGuideAreSwitchedOnOnce) {
    GamePlayController& gpc = mission();
    Object& drop = w.create("DropPoint");
    drop.set_active(false);
    gpc.OutPoint = &drop;

    Object& gate = w.create("OpeningGate");
    auto& box = gate.add<cb::BoxCollider>();
    box.trigger = true;

    Object& guide = w.create("RouteAgent");
    auto& nav = guide.add<cb::NavAgent>();
    auto& path = guide.add<AgentPath>();
    path.DestinationPointTag = "Finish";
    Object& bus = w.create("Bus");
    bus.set_tag("Player");
    // The goal hangs under the inactive drop-off point, so it comes into play together with it.
    // The check on path.goal below shows that the guide has found it once boarding is over.
    Object& finish = w.create("Finish", &drop);
    finish.set_tag("Finish");

    Group g = make_group(6);
    g.controller->OpeningGate = &gate;
    h.frames(1);
    EXPECT_EQ(g.controller->OutPoint.get(), &drop) << "taken from the mission controller";
    EXPECT_FALSE(box.enabled());
    EXPECT_FALSE(nav.enabled());
    EXPECT_FALSE(PassengerController::CanOutPoint_Enable);

    // Without the boarding flag, further frames change nothing; UpdateDisabler staying true means
    // the group is still waiting to do its after-boarding step.
    h.frames(5);
    EXPECT_FALSE(drop.active_self());
    EXPECT_TRUE(g.controller->UpdateDisabler);

    // Set by hand in place of the door trigger, which raises this flag when the last passenger is
    // aboard. The next frame has to do the whole step.
    PassengerController::CanOutPoint_Enable = true;
    h.frames(1);
    EXPECT_TRUE(drop.active_self());
    EXPECT_TRUE(box.enabled());
    EXPECT_TRUE(nav.enabled());
    EXPECT_EQ(path.goal.get(), &finish);
    EXPECT_EQ(path.Player.get(), &bus);
    EXPECT_FALSE(g.controller->UpdateDisabler);

    // The boarding flag is still true at this point. If the step were repeated while the flag is
    // up, the next three frames would switch the point and the collider back on.
    drop.set_active(false);
    box.set_enabled(false);
    h.frames(3);
    EXPECT_FALSE(drop.active_self()) << "the after-boarding step runs once";
    EXPECT_FALSE(box.enabled());
}

TEST_F(PassengersTest, AGroupWithItsOwnDropOffPointKeepsIt) {
    GamePlayController& gpc = mission();
    Object& random_drop = w.create("RandomDrop");
    gpc.OutPoint = &random_drop;
    Object& own = w.create("OwnDrop");
    Group g = make_group(6);
    // Assigned before the group's first frame, while the mission controller also offers a point.
    // The group takes the mission's point just when its own is empty.
    g.controller->OutPoint = &own;
    h.frames(1);
    EXPECT_EQ(g.controller->OutPoint.get(), &own);
}

// ---------------------------------------------------------------------------------------------
// Walking and boarding

TEST_F(PassengersTest, FiguresStandStillUntilTheBoardingFlagThenWalkToTheirTarget) {
    Object& ground = w.create("Terminal");
    // The surface is 1 high and centred at -0.5, so its top lies at y = 0, where the figures and
    // their targets stand. It reaches 20 to each side and so covers every position used here.
    ground.set_position({0, -0.5f, 0});
    ground.add<cb::NavSurface>().size = {40, 1, 40};

    Object& door = w.create("Bus");
    auto& detector = door.add<RayCastControllerScript>();
    Object& target = w.create("Target");
    target.set_tag("Target");
    target.set_position({8, 0, 3});
    struct Figure {
        Object* object;
        cb::NavAgent* nav;
        cb::CharacterMover* mover;
        PassengerWalker* walker;
    };
    std::vector<Figure> figures;
    for (int i = 0; i < 3; ++i) {
        Object& figure = w.create("Passenger" + std::to_string(i));
        figure.set_position({-6.0f + static_cast<float>(i), 0, -4.0f - static_cast<float>(i)});
        figure.add<cb::Animator>();
        auto& nav = figure.add<cb::NavAgent>();
        auto& mover = figure.add<cb::CharacterMover>();
        auto& walker = figure.add<PassengerWalker>();
        figures.push_back({&figure, &nav, &mover, &walker});
    }
    Object& other_target = w.create("OwnTarget");
    other_target.set_position({-8, 0, 6});
    // Set before the first frame, so the walker finds a target already in place and does not look
    // for the tagged one.
    figures[2].walker->target = &other_target;
    const Vec3 start0 = figures[0].nav->object().position();
    h.seconds(2);

    for (const Figure& f : figures) {
        EXPECT_EQ(f.walker->agent.get(), f.nav);
        EXPECT_EQ(f.walker->character.get(), f.mover);
        EXPECT_TRUE(f.nav->update_position);
        EXPECT_FALSE(f.nav->update_rotation);
        EXPECT_FALSE(f.nav->has_path());
        EXPECT_EQ(f.mover->forward_amount(), 0.0f);
        EXPECT_EQ(f.object->get<cb::Animator>()->get_float("Forward"), 0.0f);
    }
    EXPECT_EQ(figures[0].walker->target.get(), &target) << "the \"Target\" object when none is set";
    EXPECT_EQ(figures[2].walker->target.get(), &other_target) << "a target from the scene is kept";
    EXPECT_EQ(figures[0].nav->object().position(), start0) << "standing still before the door opens";

    // Raised by hand in place of a bus that has stopped and opened its door. Twenty frames are a
    // third of a second: long enough to be under way, too short to arrive.
    detector.PassengerCanMove = true;
    h.frames(20);
    EXPECT_TRUE(figures[0].nav->has_path());
    EXPECT_GT(figures[0].mover->forward_amount(), 0.0f) << "walking";
    EXPECT_GT(distance(figures[0].nav->object().position(), start0), 0.1f);

    // The longest walk is that of figure 0, from (-6, -4) to (8, 3), about 15.7 units. Arriving in
    // time takes an average speed of roughly 1.3 units a second.
    h.seconds(12);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Vec3 goal = i == 2 ? other_target.position() : target.position();
        const Vec3 at = figures[i].nav->object().position();
        // An agent halts at its stopping distance and not on the goal itself, so that distance
        // plus a small margin is the limit. Height is left out of the measure.
        EXPECT_LT(std::hypot(at.x - goal.x, at.z - goal.z), figures[i].nav->stopping_distance + 0.05f) << i;
        EXPECT_EQ(figures[i].mover->forward_amount(), 0.0f) << "arrived and standing: " << i;
    }

    // The agent may also sit on a child of the figure.
    Object& nested = w.create("NestedPassenger");
    auto& nested_nav = w.create("Body", &nested).add<cb::NavAgent>();
    auto& nested_walker = nested.add<PassengerWalker>();
    h.frames(1);
    EXPECT_EQ(nested_walker.agent.get(), &nested_nav);
    EXPECT_FALSE(nested_walker.character) << "a figure without a mover only keeps its agent going";

    // The target moves (it rides on the bus): the figures follow it.
    target.set_position({8, 0, 9});
    // The boarding flag is still up, so a figure that had already arrived must set off again for
    // the 6 units from z = 3 to z = 9.
    h.seconds(6);
    const Vec3 at = figures[0].nav->object().position();
    EXPECT_LT(std::hypot(at.x - 8, at.z - 9), figures[0].nav->stopping_distance + 0.05f);
}

// Brings a test to the moment when the door is open and a drawn group is about to board. Trigger
// events are then sent by hand, so no figure has to walk.
struct DoorFixture : PassengersTest {
    Object* bus = nullptr;
    cb::VehicleController* vehicle = nullptr;
    cb::Animator* door_anim = nullptr;
    cb::VehicleCamera* camera = nullptr;
    Object* controls = nullptr;
    Object* trigger = nullptr;
    PassengerDisabler* disabler = nullptr;
    Group group;

    void SetUp() override {
        PassengersTest::SetUp();
        bus = &w.create("Bus");
        bus->set_tag("Player");
        vehicle = &w.create("Chassis", bus).add<cb::VehicleController>();
        // Switched off as it is while passengers board, so that finding it enabled later proves
        // the last passenger gave the bus back.
        vehicle->set_enabled(false);
        door_anim = &w.create("Door", bus).add<cb::Animator>();
        auto& detector = bus->add<RayCastControllerScript>();
        detector.Bus = bus;
        detector.GateAnim = door_anim;
        Object& rig = w.create("CameraRig");
        camera = &rig.add<cb::VehicleCamera>();
        // gateOpen_In is called below before any frame has run, so the door animator, this slot
        // and the camera's controls object must all be in place by then.
        cb::VehicleCamera::instance = camera;
        controls = &w.create("BusControls");
        camera->BusControls = controls;
        detector.gateOpen_In();  // the door is open and the camera in its boarding view

        trigger = &w.create("DoorTrigger", bus);
        trigger->add<cb::BoxCollider>().trigger = true;
        disabler = &trigger->add<PassengerDisabler>();

        group = make_group(6);
        // This frame makes the draw; before it DumyArray is empty and the loop below would prepare
        // no figures.
        h.frames(1);
        for (int a : group.controller->DumyArray) {
            Object* f = group.figures[static_cast<std::size_t>(a)];
            f->set_tag("People");
            f->add<cb::BoxCollider>();
        }
    }
    // Valid just for numbers in DumyArray: the set-up gives a collider to drawn figures alone, and
    // for any other candidate this would dereference null.
    cb::Collider& collider_of(int candidate) {
        return *group.figures[static_cast<std::size_t>(candidate)]->get<cb::Collider>();
    }
};

TEST_F(DoorFixture, EachPassengerVanishesAndTheLastOneClosesTheDoorAndGivesTheBusBack) {
    ASSERT_EQ(door_anim->get_integer("GateOpen"), 1);
    ASSERT_FALSE(controls->active_self());
    Object& stranger = w.create("Dog");
    auto& stranger_box = stranger.add<cb::BoxCollider>();
    // The event is delivered directly, without an overlap in the physics. The dog lacks the
    // "People" tag, so it must neither vanish nor count toward the group.
    w.send_trigger_enter(*trigger, stranger_box);
    EXPECT_TRUE(stranger.active_self());
    EXPECT_EQ(disabler->PassengerNumber, 0);

    const std::vector<int> drawn = group.controller->DumyArray;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        cb::Collider& c = collider_of(drawn[i]);
        w.send_trigger_enter(*trigger, c);
        EXPECT_FALSE(c.object().active_self());
        EXPECT_EQ(disabler->PassengerNumber, static_cast<int>(i + 1));
        // For a group of three, the first two events leave GateOpen at 1 and the vehicle off. The
        // third sets GateOpen to 2, enables the vehicle, raises the drop-off flag and switches the
        // trigger off, all within that one event.
        const bool last = i + 1 == drawn.size();
        EXPECT_EQ(door_anim->get_integer("GateOpen"), last ? 2 : 1);
        EXPECT_EQ(vehicle->enabled(), last);
        EXPECT_EQ(PassengerController::CanOutPoint_Enable, last);
        EXPECT_EQ(trigger->active_self(), !last);
    }
    EXPECT_EQ(camera->orbitX, 180.0f);
    EXPECT_EQ(camera->orbitY, 0.0f);
    EXPECT_EQ(camera->direction, 1.0f);
    EXPECT_TRUE(controls->active_self());

    // A passenger arriving after the count was met finds the trigger switched off.
    Object& late = w.create("Late");
    late.set_tag("People");
    auto& late_box = late.add<cb::BoxCollider>();
    w.send_trigger_enter(*trigger, late_box);
    EXPECT_TRUE(late.active_self());
    EXPECT_EQ(disabler->PassengerNumber, static_cast<int>(drawn.size()));
}

// ---------------------------------------------------------------------------------------------
// The drop-off release

struct ReleaseFixture : PassengersTest {
    GamePlayController* gpc = nullptr;
    Passenger_Out* out = nullptr;
    Object* drop_point = nullptr;
    Object* spot = nullptr;
    std::vector<Object*> templates;
    RayCastControllerScript* detector = nullptr;

    // A drop-off point with one leaving-figure template per candidate, inactive as templates wait.
    void build(int level, int templates_count) {
        // The stored level chooses what is released: 3 gives a random mission with the boarded
        // candidates, 1 a fixed level with every template. It has to be stored before the drop-off
        // point starts.
        h.prefs().set_int("Level", level);
        gpc = &mission();
        Object& point = w.create("DropPoint");
        // While the point is inactive its release component does not start. A test can therefore
        // let the group draw first and then activate the point, whose start reads that draw.
        point.set_active(false);  // shown only once the group has boarded
        drop_point = &point;
        spot = &w.create("Spot", &point);
        spot->set_tag("OutPoint");
        spot->set_position({40, 0, 12});
        spot->set_rotation(cb::Quat::euler(0, 90, 0));
        out = &point.add<Passenger_Out>();
        for (int i = 0; i < templates_count; ++i) {
            Object& t = w.create("Leaving" + std::to_string(i));
            t.set_active(false);
            templates.push_back(&t);
            out->Passenger.emplace_back(&t);
        }
        detector = &w.create("Bus").add<RayCastControllerScript>();
    }

    // The copies made so far, in creation order, by the template they were copied from.
    std::vector<std::string> released() const {
        // Copies carry the same names as their templates, so the name alone cannot tell them
        // apart. The active flag does, because templates stay inactive; objects already being
        // destroyed are skipped.
        std::vector<std::string> names;
        for (Object* o : w.objects()) {
            if (!o->active_self() || o->destroying()) continue;
            if (o->name().rfind("Leaving", 0) == 0) names.push_back(o->name());
        }
        return names;
    }

    // Runs frames until the count of released figures changes; returns the frames it took.
    int frames_to_next_release(int limit = 400) {
        // Returns -1 when nothing changes within the limit, so a missing release fails the
        // comparison instead of hanging the test. The default of 400 frames is over four times the
        // expected 90.
        const std::size_t before = released().size();
        for (int n = 1; n <= limit; ++n) {
            h.frames(1);
            if (released().size() != before) return n;
        }
        return -1;
    }
};

TEST_F(ReleaseFixture, RandomMissionReleasesTheBoardedCandidatesInDrawOrderEveryOneAndAHalfSeconds) {
    build(3, 6);
    Group g;
    // Draw until a group of three is chosen, then let it be the registered one.
    for (int attempt = 0; attempt < 50; ++attempt) {
        g = make_group(6, 0, "Pick" + std::to_string(attempt));
        // Registered before its first frame, since the slot may still hold an earlier attempt.
        // Sizes have even odds, so fifty attempts without a group of three have a chance of about
        // two in a billion.
        PassengerController::instance = g.controller;
        h.frames(1);
        if (g.controller->Passenger_Count == 3) break;
        w.destroy(g.controller->object());
        h.frames(1);
    }
    ASSERT_EQ(g.controller->Passenger_Count, 3);
    PassengerController::instance = g.controller;
    h.log().clear();
    // The next frame starts the release component, which looks up the registered group and lists
    // the templates to release. The final group must be drawn and registered before this line.
    drop_point->set_active(true);
    h.frames(1);
    EXPECT_EQ(Passenger_Out::instance.get(), out);
    EXPECT_EQ(out->Instantiate_Point.get(), spot);

    const std::vector<int> drawn = g.controller->DumyArray;
    std::vector<std::string> expected_log{"Lenth= 3"};
    ASSERT_EQ(out->Instantiated_Passenger.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The list holds the templates themselves, not copies. A draw of 4, 0, 2 gives templates
        // 4, 0 and 2, and the log names them in that order.
        EXPECT_EQ(out->Instantiated_Passenger[i].get(), templates[static_cast<std::size_t>(drawn[i])]);
        expected_log.push_back("DumyArray= Leaving" + std::to_string(drawn[i]) + " (object)");
    }
    std::vector<std::string> got;
    for (const auto& l : h.log().lines())
        if (l.text.rfind("Lenth= ", 0) == 0 || l.text.rfind("DumyArray= ", 0) == 0) got.push_back(l.text);
    EXPECT_EQ(got, expected_log);

    // Starts the release routine at once: its handle is set before another frame runs.
    detector->gateOpen_Out();
    EXPECT_TRUE(out->stopPassenger_Courtine);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(GamePlayController::isWin) << "before release " << k;
        // The wait comes before each release, the first included, so figures appear 90, 180 and
        // 270 frames after the door opens. No frame runs between the last of these and the win
        // check below.
        EXPECT_EQ(frames_to_next_release(), 90) << "release " << k;  // 1.5 s at 60 frames a second
    }
    EXPECT_TRUE(GamePlayController::isWin) << "won in the frame of the last release";
    EXPECT_EQ(out->index, 3);

    std::vector<std::string> expected_names;
    expected_names.reserve(drawn.size());
    for (int a : drawn) expected_names.push_back("Leaving" + std::to_string(a));
    EXPECT_EQ(released(), expected_names);
    for (Object* o : w.objects()) {
        if (o->name().rfind("Leaving", 0) != 0 || !o->active_self()) continue;
        EXPECT_EQ(o->position(), (Vec3{40, 0, 12}));
        // Rotations are compared by the angle between them, which allows for rounding in the
        // quaternion; the position is expected to match exactly.
        EXPECT_LT(cb::angle_between(o->rotation(), spot->rotation()), 0.01f);
    }
    for (Object* t : templates) EXPECT_FALSE(t->active_self()) << "templates stay where they wait";

    // Five seconds would hold three more waits of 1.5 s, so a routine that kept running would show
    // a fourth figure.
    h.seconds(5);
    EXPECT_EQ(released().size(), 3u) << "the routine has ended";
}

TEST_F(ReleaseFixture, FixedLevelReleasesEveryTemplateWhateverTheGroupSize) {
    build(1, 5);
    Group g = make_group(6);
    h.frames(1);
    drop_point->set_active(true);
    h.frames(1);
    // A group has at most four passengers, so five templates can never equal its size. Five
    // releases therefore cannot have come from the group count.
    ASSERT_LT(g.controller->Passenger_Count, 5);
    detector->gateOpen_Out();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frames_to_next_release(), 90) << "release " << k;
    EXPECT_TRUE(GamePlayController::isWin);
    EXPECT_EQ(released(), (std::vector<std::string>{"Leaving0", "Leaving1", "Leaving2", "Leaving3", "Leaving4"}));
    h.seconds(4);
    EXPECT_EQ(released().size(), 5u);
}

TEST_F(ReleaseFixture, TheReleaseWaitsInGameTimeAndPausesWithTheGame) {
    build(1, 2);
    make_group(6);
    h.frames(1);
    drop_point->set_active(true);
    h.frames(1);
    detector->gateOpen_Out();
    // Sixty frames use up 1.0 s of the first 1.5 s wait. The pause then adds no game time, so 0.5
    // s, or 30 frames, must remain; a wait that restarted would take 90, and one on real time
    // would end during the pause.
    h.frames(60);
    w.set_time_scale(0);
    h.seconds(10);
    EXPECT_TRUE(released().empty());
    w.set_time_scale(1);
    EXPECT_EQ(frames_to_next_release(), 30);
}

TEST_F(ReleaseFixture, LevelCompleteReportsTheWin) {
    build(3, 1);
    // The operation is reachable by its name as text, so renaming the method without its entry in
    // the table would break such calls. It works here although the drop-off point has never been
    // activated.
    EXPECT_NE(out->operations().find("LevelComplete"), nullptr);
    out->call("LevelComplete");
    EXPECT_TRUE(GamePlayController::isWin);
}

// ---------------------------------------------------------------------------------------------
// Run over

TEST_F(PassengersTest, TheBusRunsAPassengerOverFromFourKilometresAnHour) {
    struct Case {
        float kmh;
        bool run_over;
    };
    // The values 3.9 and 4.0 sit on either side of the limit and show that 4.0 itself counts as
    // running over.
    for (const Case& c : {Case{0.0f, false}, Case{3.9f, false}, Case{4.0f, true}, Case{30.0f, true}}) {
        cb::test::Harness run;
        cb::World& world = run.world();
        GamePlayController::isWin = false;
        Object& mission_object = world.create("GamePlayController");
        mission_object.set_active(false);
        auto& gpc = mission_object.add<GamePlayController>();
        Object& fail = world.create("failPanel");
        fail.set_active(false);
        gpc.failPanel = &fail;
        GamePlayController::instance = &gpc;

        Object& bus = world.create("Bus");
        bus.set_tag("Player");
        auto& vehicle = bus.add<cb::VehicleController>();
        // Two objects play a part: the child tagged "Bus" owns the collider that touches the
        // figure, while the speed comes from the vehicle on the "Player" root.
        Object& bus_body = world.create("BusCollider", &bus);
        bus_body.set_tag("Bus");
        auto& bus_box = bus_body.add<cb::BoxCollider>();
        Object& not_bus = world.create("Car");
        auto& car_box = not_bus.add<cb::BoxCollider>();

        Object& figure = world.create("Passenger");
        figure.set_position({3, 0, 4});
        figure.add<cb::BoxCollider>().trigger = true;
        auto& death = figure.add<PassengerDeath>();
        Object& ragdoll = world.create("Ragdoll", &figure);
        ragdoll.set_active(false);
        death.Regdoll = &ragdoll;
        run.frames(1);
        EXPECT_EQ(death.Bus.get(), &bus);

        // The frame carries this reading over into BusSpeed, so it has to be set before the frame
        // runs.
        cb::test::vehicle_readings(vehicle).speed_kmh = c.kmh;
        cb::test::vehicle_readings(vehicle).signed_kmh = c.kmh;
        run.frames(1);
        cb::test::vehicle_readings(vehicle).speed_kmh = c.kmh;  // the reading of the frame just gone
        SCOPED_TRACE(c.kmh);
        EXPECT_FLOAT_EQ(death.BusSpeed, c.kmh);

        // Sent before the bus event, because that one may switch the figure off. At 30 km/h this
        // shows that speed alone is not enough: the collider must carry the bus tag.
        world.send_trigger_enter(figure, car_box);
        EXPECT_TRUE(figure.active_self()) << "only the bus runs passengers over";

        world.send_trigger_enter(figure, bus_box);
        EXPECT_EQ(figure.active_self(), !c.run_over);
        EXPECT_EQ(ragdoll.active_self(), c.run_over);
        // As a child of the switched-off figure the ragdoll would stay hidden, so it is detached
        // from it. In the slow cases it keeps its parent and stays inactive.
        EXPECT_EQ(ragdoll.parent() == nullptr, c.run_over);
        EXPECT_EQ(fail.active_self(), c.run_over);
        if (!c.run_over) continue;
        EXPECT_EQ(ragdoll.position(), (Vec3{3, 0, 4})) << "the ragdoll stays where the figure was";
        // The two steps bracket the delay: the ragdoll is still there at 14.9 s and gone by 15.1
        // s.
        run.seconds(14.9);
        EXPECT_TRUE(ragdoll.active_self());
        run.seconds(0.2);
        EXPECT_FALSE(ragdoll.active_self()) << "hidden 15 s later";
    }
}

TEST_F(PassengersTest, RunningAPassengerOverAfterTheWinLeavesTheMissionWonButMakesARagdoll) {
    GamePlayController& gpc = mission();
    Object& bus = w.create("Bus");
    bus.set_tag("Player");
    auto& vehicle = bus.add<cb::VehicleController>();
    Object& body = w.create("BusCollider", &bus);
    body.set_tag("Bus");
    auto& box = body.add<cb::BoxCollider>();
    Object& figure = w.create("Passenger");
    auto& death = figure.add<PassengerDeath>();
    Object& ragdoll = w.create("Ragdoll", &figure);
    ragdoll.set_active(false);
    death.Regdoll = &ragdoll;
    h.frames(1);
    cb::test::vehicle_readings(vehicle).speed_kmh = 12;
    h.frames(1);
    cb::test::vehicle_readings(vehicle).speed_kmh = 12;
    ASSERT_FLOAT_EQ(death.BusSpeed, 12.0f);

    // The win is reported first, so isWin is already true when the bus touches the figure at 12
    // km/h. The failure is then ignored and its panel stays hidden, while the ragdoll appears as
    // usual.
    gpc.OnLevelComplete();
    w.send_trigger_enter(figure, box);
    EXPECT_TRUE(ragdoll.active_self());
    EXPECT_FALSE(gpc.failPanel->active_self());
    EXPECT_TRUE(GamePlayController::isWin);
}

}  // namespace
