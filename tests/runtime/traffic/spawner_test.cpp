// The spawner on the bus: keeps its count of cars around itself, removes far ones, and does it the
// same way for the same seed.
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "tests/runtime/traffic/traffic_fixture.h"

namespace cb::test {
namespace {

// Distance in the ground plane: y is left out, so a height difference between car and bus does not
// count against the radii.
float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A city of 8 x 8 blocks of 50 m, two car templates, and a bus carrying a spawner.
struct City : TrafficFixture {
    Object* bus = nullptr;
    TrafficSpawner* spawner = nullptr;

    explicit City(std::uint64_t seed = 1) : TrafficFixture(seed) {
        roads(road_grid({0, 0, 0}, 8, 8, 50));
        Object& red = car_object("RedCar");
        Object& van = car_object("Van");
        van.get<TrafficCar>()->cruiseSpeed = 30;
        // Both templates carry the TrafficCar tag that live_cars() searches by. The exact counts
        // of 10 below hold only because inactive objects stay out of that search.
        red.set_active(false);
        van.set_active(false);
        bus = &world.create("Bus");
        bus->set_tag("Player");
        bus->set_position({100, 0, 100});
        // The spawner rides on a child of the bus, so moving the bus also moves the centre it
        // spawns around.
        Object& rider = world.create("TrafficSpawner", bus);
        spawner = &rider.add<TrafficSpawner>();
        spawner->carTemplates = {red, van};
        spawner->maxCars = 10;
        spawner->spawnRadius = 100;
        spawner->despawnRadius = 150;
        // The three distances must stay in this order: 40 < 100 < 150. The 50 m between spawning
        // and despawning keep a fresh car from being removed as soon as it drives outward.
        spawner->minSpawnDistance = 40;
    }
    [[nodiscard]] std::vector<Object*> live_cars() const {
        std::vector<Object*> out;
        // A car already marked for destruction can still turn up in the tag search, so it is left
        // out here.
        for (Object* o : cars())
            if (!o->destroying()) out.push_back(o);
        return out;
    }
};

TEST_F(City, TheSpawnerFillsItsCountOutOfViewAndKeepsIt) {
    std::set<std::uint64_t> seen;
    for (int f = 0; f < 60 * 30; ++f) {
        frames(1);
        const auto now = live_cars();
        ASSERT_LE(now.size(), 10u) << "frame " << f;
        for (Object* o : now) {
            const float d = flat_distance(o->position(), bus->position());
            // insert() reports true only the first time an id is seen, so the ring of 40 to 100 m
            // is checked once per car, in the frame it appears. Later it may well drive closer
            // than 40 m.
            if (seen.insert(o->id()).second) {
                EXPECT_GE(d, 40) << "a new car appears out of the bus's view";
                EXPECT_LE(d, 100);
                EXPECT_TRUE(o->get<Rigidbody>() && o->get<Rigidbody>()->kinematic);
                EXPECT_NE(o->get<BoxCollider>(), nullptr);
                EXPECT_TRUE(o->active_in_hierarchy());
            }
            EXPECT_LE(d, 150 + 1) << "far cars are removed";
        }
        // The first 60 frames are for filling up. After that each frame must end with exactly 10
        // cars, so a removal has to be made good before the frame is over.
        if (f >= 60) {
            ASSERT_EQ(now.size(), 10u) << "frame " << f;
        }
    }
    EXPECT_EQ(spawner->spawned().size(), 10u);
    for (const Ref<Object>& t : spawner->carTemplates) EXPECT_FALSE(t->active_self()) << "templates stay inactive";
}

TEST_F(City, CarsLeftFarBehindAreRemovedAndReplacedAroundTheBus) {
    frames(60);
    const auto before = live_cars();
    ASSERT_EQ(before.size(), 10u);
    // Ref turns empty when its object is destroyed; the raw pointers in before would dangle.
    std::vector<Ref<Object>> old(before.begin(), before.end());
    // The jump is about 354 m (250 on both axes). Old cars stood at most 151 m from the old place,
    // so each is now over 200 m away, well past the 150 m limit.
    bus->set_position({350, 0, 350});
    frames(2);
    for (const Ref<Object>& o : old) EXPECT_TRUE(o.empty()) << "destroyed once farther than 150 m";
    frames(60);
    const auto after = live_cars();
    ASSERT_EQ(after.size(), 10u);
    // The 20 m of slack cover what a car can drive in the second since it was placed.
    for (Object* o : after) EXPECT_LE(flat_distance(o->position(), bus->position()), 100 + 20);
}

TEST_F(City, TheSpawnedCarsDriveWithoutTouching) {
    for (int f = 0; f < 60 * 40; ++f) {
        frames(1);
        const auto now = live_cars();
        for (std::size_t a = 0; a < now.size(); ++a) {
            // On its lane, or beside the standing bus while it drives round it.
            const Vec3 p = now[a]->position();
            ASSERT_TRUE(distance_to_lanes(p) < 0.01f || flat_distance(p, bus->position()) < 25) << "frame " << f;
            for (std::size_t b = a + 1; b < now.size(); ++b)
                ASSERT_FALSE(footprints_overlap(*now[a], *now[b])) << "frame " << f;
        }
    }
}

TEST_F(City, AMissingTemplateListIsOneWarningAndNoCars) {
    spawner->carTemplates.clear();
    frames(60);
    EXPECT_TRUE(live_cars().empty());
    // Sixty frames ran, so a warning repeated per frame would show up as a higher count.
    EXPECT_EQ(log.count(LogLevel::warning), 1);
    EXPECT_TRUE(log.contains("TrafficSpawner (object): no car templates to copy"));
}

// Positions of every car after a drive with the bus moving through the city.
std::vector<Vec3> run(std::uint64_t seed) {
    // City inherits a pure virtual TestBody from ::testing::Test. The empty override lets it be
    // built as a plain object, outside TEST_F.
    struct Run : City {
        explicit Run(std::uint64_t s) : City(s) {}
        void TestBody() override {}
    } city(seed);
    for (int f = 0; f < 60 * 20; ++f) {
        // A tenth of a metre per frame takes the bus from x = 100 to 219.9, so cars are removed
        // and replaced on the way.
        city.bus->set_position({100 + static_cast<float>(f) * 0.1f, 0, 100});
        city.frames(1);
    }
    std::vector<Vec3> out;
    for (Object* o : city.live_cars()) out.push_back(o->position());
    return out;
}

TEST(SpawnerRuns, TheSameSeedEndsWithTheSamePositions) {
    const auto a = run(7);
    const auto b = run(7);
    // Without this check two empty runs would count as equal.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, run(8)) << "and the seed matters";
}

}  // namespace
}  // namespace cb::test
