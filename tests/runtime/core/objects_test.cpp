/*
 * Exercises the object tree through the world that the fixture supplies: destruction, copying,
 * searches, parenting, Euler conversion and seeded random draws. The tests change objects directly
 * and call frames() where an effect is due only at the end of a frame. Probe components write
 * their callbacks into the journal j, so the order of callbacks can be compared as a list of
 * strings. Holder supplies the values and handles that the copy test follows from a template into
 * its copy.
 */
#include <cmath>

#include "runtime/core/fixture.h"

namespace cb::test {
namespace {

using Objects = CoreFixture;

// Carries one field of each kind that a copy has to treat in its own way: a plain value, a
// container, and handles whose targets lie inside or outside the copied tree.
class Holder : public Component {
    CB_COMPONENT(Holder)
public:
    int value = 0;
    std::vector<int> numbers;
    Ref<Object> inside;   // points into the same tree
    Ref<Object> outside;  // points elsewhere
    // Refers to a component instead of an object; it has to be redirected into the copy just as
    // inside is.
    Ref<Holder> peer;
};

// Compares each axis with a tolerance, since positions that went through a rotation are not exact
// in floating point.
void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(Objects, DestroyHappensAtTheEndOfTheFrame) {
    Object& o = world.create("doomed");
    o.set_tag("Target");
    auto& p = o.add<Probe>();
    // This frame runs before the journal is attached, so the entries of waking and starting are
    // not recorded and only those of the end remain to compare.
    frames(1);
    p.journal = &j;
    Ref<Object> handle(o);
    Ref<Probe> comp(p);
    world.destroy(o);
    EXPECT_TRUE(handle) << "still there for the rest of the frame";
    EXPECT_TRUE(o.destroying());
    frames(1);
    EXPECT_TRUE(handle.empty());
    EXPECT_TRUE(comp.empty());
    EXPECT_EQ(world.find_with_tag("Target"), nullptr);
    EXPECT_THAT(j, ::testing::ElementsAre("probe: disable", "probe: destroy"));
}

TEST_F(Objects, DestroyingAComponentLeavesItsObject) {
    Object& o = world.create("o");
    auto& h = o.add<Holder>();
    world.destroy(h);
    frames(1);
    EXPECT_EQ(o.get<Holder>(), nullptr);
    EXPECT_NE(world.find("o"), nullptr);
}

TEST_F(Objects, CopyOfATemplateIsIndependentAndRedirectsHandlesIntoItself) {
    Object& elsewhere = world.create("elsewhere");
    Object& tmpl = world.create("Passenger");
    tmpl.set_tag("People");
    Object& ragdoll = world.create("Ragdoll", &tmpl);
    // Inactive, so the test can tell whether a copy keeps the active flag of a child.
    ragdoll.set_active(false);
    ragdoll.set_local_position({0, 1, 0});
    auto& h = tmpl.add<Holder>();
    h.value = 7;
    h.numbers = {1, 2, 3};
    h.inside = &ragdoll;
    h.outside = &elsewhere;
    auto& child_holder = ragdoll.add<Holder>();
    h.peer = &child_holder;

    // The given pose is that of the copy's root. The child keeps its local offset {0, 1, 0}, which
    // a turn about y leaves as it is, so it ends at {10, 0, 5} + {0, 1, 0} = {10, 1, 5}.
    Object& c = world.copy(tmpl, {10, 0, 5}, Quat::euler(0, 90, 0));
    auto* ch = c.get<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, &h);
    EXPECT_EQ(c.name(), "Passenger");
    EXPECT_EQ(c.tag(), "People");
    EXPECT_EQ(ch->value, 7);
    EXPECT_EQ(ch->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(c.child_count(), 1u);
    EXPECT_EQ(ch->inside.get(), c.child(0)) << "a handle into the tree points into the copy";
    EXPECT_EQ(ch->peer.get(), c.child(0)->get<Holder>());
    EXPECT_EQ(ch->outside.get(), &elsewhere) << "a handle out of the tree is kept";
    EXPECT_FALSE(c.child(0)->active_self());
    expect_near(c.position(), {10, 0, 5});
    expect_near(c.child(0)->position(), {10, 1, 5});

    // Value, vector and child flag are all changed in the copy; had any of them been shared, the
    // template would show it below.
    ch->value = 99;
    ch->numbers.push_back(4);
    c.child(0)->set_active(true);
    EXPECT_EQ(h.value, 7);
    EXPECT_EQ(h.numbers.size(), 3u);
    EXPECT_FALSE(ragdoll.active_self());
    world.destroy(c);
    frames(1);
    EXPECT_EQ(world.find("Passenger"), &tmpl);
}

TEST_F(Objects, CopyWakesItsComponentsWithTheirFieldsSet) {
    Object& tmpl = world.create("t");
    // Deactivated before Probe is added, so the template itself writes nothing. The copy then
    // wakes only at set_active(true), with journal and label already in place.
    tmpl.set_active(false);
    auto& p = tmpl.add<Probe>();
    p.journal = &j;
    p.label = "copy";
    Object& c = world.copy(tmpl);
    EXPECT_TRUE(j.empty()) << "an inactive template gives an inactive copy";
    c.set_active(true);
    frames(1);
    EXPECT_THAT(j, ::testing::ElementsAre("copy: wake", "copy: enable", "copy: start", "copy: first frame"));
}

TEST_F(Objects, FindsActiveObjectsByNameAndTagAndChildrenByIndex) {
    Object& a = world.create("bus");
    a.set_tag("Player");
    Object& b = world.create("bus");
    b.set_tag("Player");
    // Both objects bear the same name and tag and a was created first, so a search reaches b only
    // by passing over the inactive a.
    a.set_active(false);
    EXPECT_EQ(world.find("bus"), &b);
    EXPECT_EQ(world.find_with_tag("Player"), &b);
    EXPECT_EQ(world.find_all_with_tag("Player").size(), 1u);
    Object& w1 = world.create("wheel1", &b);
    Object& w2 = world.create("wheel2", &b);
    EXPECT_EQ(b.child(0), &w1);
    EXPECT_EQ(b.child(1), &w2);
    EXPECT_EQ(b.find_child("wheel2"), &w2);
}

// Searches by tag answer in creation order whatever order the tags were given in, and follow
// re-tagging, activity, copies and destruction.
TEST_F(Objects, SearchesByTagFollowEveryChangeInCreationOrder) {
    // Returns names in the order the search gave them, so that order, gaps and duplicates all show
    // in one comparison.
    auto names = [&](std::string_view tag) {
        std::vector<std::string> out;
        for (Object* o : world.find_all_with_tag(tag)) out.push_back(o->name());
        return out;
    };
    using ::testing::ElementsAre;
    Object& a = world.create("a");
    Object& b = world.create("b");
    Object& c = world.create("c");
    Object& d = world.create("d", &c);
    for (Object* o : {&d, &b, &a}) o->set_tag("Car");  // tagged out of creation order
    EXPECT_THAT(names("Car"), ElementsAre("a", "b", "d"));
    EXPECT_EQ(world.find_with_tag("Car"), &a);
    // c has had no tag set and answers to the default one.
    EXPECT_THAT(names("Untagged"), ElementsAre("c"));

    a.set_tag("Bus");
    c.set_tag("Car");
    EXPECT_THAT(names("Car"), ElementsAre("b", "c", "d"));
    EXPECT_THAT(names("Bus"), ElementsAre("a"));
    c.set_active(false);  // and with it its child
    EXPECT_THAT(names("Car"), ElementsAre("b"));
    c.set_active(true);
    Object& copy = world.copy(c);
    // Copying c copies its child d too. Both keep their tag and come last because they were
    // created last.
    EXPECT_THAT(names("Car"), ElementsAre("b", "c", "d", "c", "d"));
    world.destroy(b);
    world.destroy(c);
    EXPECT_THAT(names("Car"), ElementsAre("b", "c", "d", "c", "d")) << "until the end of the frame";
    // Destroying c takes its child with it, so b, c and d go and the pair that is left belongs to
    // the copy.
    frames(1);
    EXPECT_THAT(names("Car"), ElementsAre("c", "d"));
    EXPECT_EQ(world.find_with_tag("Car"), &copy);
    copy.set_tag("Untagged");
    EXPECT_THAT(names("Car"), ElementsAre("d"));
    EXPECT_THAT(names("Untagged"), ElementsAre("c"));
    EXPECT_EQ(world.find_with_tag("Nobody"), nullptr);
}

TEST_F(Objects, ReparentKeepsTheWorldPoseAndDetachFreesTheChild) {
    Object& bus = world.create("bus");
    bus.set_position({100, 0, 50});
    bus.set_rotation(Quat::euler(0, 90, 0));
    Object& spawner = world.create("spawner");
    spawner.set_position({1, 2, 3});
    // Parenting keeps the world pose, so the local position is worked out anew against the moved
    // and turned bus. The spawner moves only when its local position or the bus changes
    // afterwards.
    spawner.set_parent(&bus);
    expect_near(spawner.position(), {1, 2, 3});
    spawner.set_local_position({0, 0, 0});
    expect_near(spawner.position(), {100, 0, 50});
    bus.set_position({0, 0, 0});
    expect_near(spawner.position(), {0, 0, 0});
    spawner.set_local_position({0, 0, 1});
    expect_near(spawner.position(), {1, 0, 0});  // forward of a bus turned 90 degrees is +x
    spawner.detach();
    EXPECT_EQ(spawner.parent(), nullptr);
    expect_near(spawner.position(), {1, 0, 0});
    EXPECT_EQ(bus.child_count(), 0u);
}

TEST_F(Objects, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 180, 0}, Vec3{350, 90, 5}}) {
        Vec3 back = Quat::euler(e).euler_angles();
        // Different angles can describe one rotation, such as 350 and -10 degrees, so the test
        // compares a rotated vector and not the angles.
        expect_near(Quat::euler(back) * Vec3{1, 2, 3}, Quat::euler(e) * Vec3{1, 2, 3});
    }
}

TEST_F(Objects, RandomRangeIsSeededAndHalfOpen) {
    // The fixture's world has to draw like seed 1: other must agree with it on each draw, while
    // third must differ at least once.
    World other{Services{.log = &log}, WorldSettings{.seed = 1}};
    World third{Services{.log = &log}, WorldSettings{.seed = 2}};
    int counts[3] = {};
    bool same = true;
    bool differs = false;
    for (int i = 0; i < 3000; ++i) {
        const int a = world.random_range(2, 5);
        ASSERT_GE(a, 2);
        ASSERT_LT(a, 5);
        counts[a - 2]++;
        const int b = other.random_range(2, 5);
        same = same && a == b;
        // Once differs is true the short circuit stops drawing from third, as one mismatch is
        // enough. b is drawn on its own line so that other stays in step with world.
        differs = differs || third.random_range(2, 5) != a;
    }
    EXPECT_TRUE(same) << "the same seed draws the same numbers";
    EXPECT_TRUE(differs);
    // 3000 draws over three values give about 1000 each with a standard deviation near 26, so a
    // margin of 120 leaves more than four of them.
    for (int c : counts) EXPECT_NEAR(c, 1000, 120);
    // An empty range gives its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(world.random_range(3, 3), 3);
}

}  // namespace
}  // namespace cb::test
