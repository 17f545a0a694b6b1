/*
 * Checks how scenes replace one another: a load takes effect at the end of a frame, ends the old
 * scene's objects and builds the new ones through the registered function. Three components enter
 * themselves in static slots as they wake, which shows how the registration rules and an object
 * kept across loads behave when the next scene wakes its own copies. The slots outlive each test's
 * world, so SetUp has to empty them first.
 */
#include "runtime/core/fixture.h"

namespace cb::test {
namespace {

using Scenes = CoreFixture;
using ::testing::ElementsAre;

// Registers in a shared slot: the first live one wins.
class FirstWins : public Component {
    CB_COMPONENT(FirstWins)
public:
    static inline Ref<FirstWins> instance;
    // Keeps the answer of register_first, which is true for the component that took the slot.
    bool registered = false;

protected:
    void on_wake() override { registered = register_first(instance, this); }
};

// Overwrites the slot every time: the last one wins.
class LastWins : public Component {
    CB_COMPONENT(LastWins)
public:
    static inline Ref<LastWins> instance;

protected:
    void on_wake() override { register_last(instance, this); }
};

// Survives loads; a later copy in another scene removes its own object.
class Keeper : public Component {
    CB_COMPONENT(Keeper)
public:
    static inline Ref<Keeper> instance;
    // Lets a test tell a survivor that kept running from one that stopped or was built again.
    int frames = 0;

protected:
    void on_wake() override {
        // False means that another live Keeper holds the slot. The early return keeps this one
        // from being marked to survive loads, and its object goes at the end of the frame.
        if (!register_first(instance, this)) {
            world().destroy(object());
            return;
        }
        world().keep_across_loads(object());
    }
    void on_frame() override { frames++; }
};

struct ScenesWithRegistrations : CoreFixture {
    void SetUp() override {
        FirstWins::instance.reset();
        LastWins::instance.reset();
        Keeper::instance.reset();
        for (const char* name : {"A", "B"}) {
            // The pointer name is captured by value because the function runs at a later load,
            // when the loop variable is gone; the literal it points to lasts.
            world.register_scene(name, [name](World& w) {
                // Creation order decides the winners: the first of the FirstWins pair keeps its
                // slot, while the second of the LastWins pair overwrites the first.
                w.create(std::string(name) + "-first-1").add<FirstWins>();
                w.create(std::string(name) + "-first-2").add<FirstWins>();
                w.create(std::string(name) + "-last-1").add<LastWins>();
                w.create(std::string(name) + "-last-2").add<LastWins>();
                w.create(std::string(name) + "-keeper").add<Keeper>();
            });
        }
    }
};

TEST_F(ScenesWithRegistrations, BothRegistrationRulesHoldAcrossALoad) {
    world.load_scene("A");
    frames(1);
    ASSERT_TRUE(FirstWins::instance);
    EXPECT_EQ(FirstWins::instance->name(), "A-first-1");
    EXPECT_EQ(LastWins::instance->name(), "A-last-2");

    world.load_scene("B");
    frames(1);
    EXPECT_EQ(world.scene_name(), "B");
    ASSERT_TRUE(FirstWins::instance) << "the old scene's registration counts as empty";
    EXPECT_EQ(FirstWins::instance->name(), "B-first-1");
    EXPECT_EQ(LastWins::instance->name(), "B-last-2");
}

TEST_F(ScenesWithRegistrations, SurvivorKeepsWorkingAndLaterCopiesRemoveThemselves) {
    world.load_scene("A");
    frames(2);
    Keeper* kept = Keeper::instance.get();
    ASSERT_NE(kept, nullptr);
    const int before = kept->frames;
    world.load_scene("B");
    frames(3);
    EXPECT_EQ(Keeper::instance.get(), kept);
    EXPECT_EQ(kept->name(), "A-keeper");
    // Three frames add exactly three, so the load neither skips nor repeats a frame for the kept
    // component.
    EXPECT_EQ(kept->frames, before + 3);
    EXPECT_EQ(world.find("B-keeper"), nullptr) << "the new scene's copy destroyed its own object";
    EXPECT_EQ(world.find("A-first-1"), nullptr);
}

TEST_F(Scenes, LoadEndsEveryOldComponentDisableThenDestroy) {
    world.register_scene("Old", [&](World& w) {
        auto& p = w.create("o").add<Probe>();
        p.journal = &j;
        p.label = "old";
    });
    world.register_scene("New", [](World& w) { w.create("n"); });
    world.load_scene("Old");
    frames(2);
    // Drops what the probe wrote while starting, so that only its end is compared.
    j.clear();
    world.load_scene("New");
    EXPECT_EQ(world.scene_name(), "Old") << "a load takes effect at the end of the frame";
    frames(1);
    EXPECT_THAT(j, ElementsAre("old: disable", "old: destroy"));
    EXPECT_EQ(world.scene_name(), "New");
}

TEST_F(Scenes, UnknownSceneIsOneErrorLineAndNothingChanges) {
    world.register_scene("Here", [](World& w) { w.create("here"); });
    world.load_scene("Here");
    frames(1);
    world.load_scene("Nowhere");
    frames(2);
    EXPECT_EQ(world.scene_name(), "Here");
    EXPECT_NE(world.find("here"), nullptr);
    // Two frames have run and there is still one line: the failed request is not tried again.
    ASSERT_EQ(log.count(LogLevel::error), 1);
    EXPECT_TRUE(log.contains("\"Nowhere\""));
}

TEST_F(Scenes, BackgroundLoadKeepsTheOldSceneRunningUntilReady) {
    world.register_scene("Menu", [](World& w) { w.create("menu").add<Probe>(); });
    world.register_scene("Level", [](World& w) { w.create("level"); });
    world.load_scene("Menu");
    frames(1);
    // A plain pointer, so it may be read only while the old scene lives; its last use comes before
    // the frames that complete the load.
    Probe* menu = world.find_component<Probe>();
    ASSERT_NE(menu, nullptr);
    world.load_scene_in_background("Level");
    const int before = menu->frames;
    frames(5);  // 0.083 s of the 0.25 s load
    EXPECT_EQ(world.scene_name(), "Menu");
    EXPECT_EQ(menu->frames, before + 5) << "the old scene keeps running";
    // 5 * 16667 us is 83335 us, and 83335 / 250000 is about 0.33, well inside both bounds.
    EXPECT_GT(world.loading_progress(), 0.2f);
    EXPECT_LT(world.loading_progress(), 0.5f);
    // Makes 20 frames in all, about 0.333 s, which is past the 0.25 s of the load.
    frames(15);
    EXPECT_EQ(world.scene_name(), "Level");
    EXPECT_NE(world.find("level"), nullptr);
    EXPECT_EQ(world.find("menu"), nullptr);
}

TEST_F(Scenes, ReloadBuildsTheCurrentSceneAfresh) {
    int builds = 0;
    world.register_scene("S", [&](World& w) {
        builds++;
        w.create("s");
    });
    world.load_scene("S");
    frames(1);
    // A handle can still be asked after the reload whether the first object is gone, although the
    // new one bears the same name.
    Ref<Object> first(world.find("s"));
    world.reload_scene();
    frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(first.empty());
    EXPECT_NE(world.find("s"), nullptr);
}

}  // namespace
}  // namespace cb::test
