#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/remote_settings.h"
#include "support/harness.h"

namespace cb::test {
namespace {

class Counter : public Component {
    CB_COMPONENT(Counter)
protected:
    void on_start() override { world().prefs().set_int("Starts", world().prefs().get_int("Starts") + 1); }
};

TEST(Engine, StoreWritesAreSeenByTheNextSceneAndAfterARestart) {
    Harness first;
    for (const char* name : {"A", "B"})
        first.world().register_scene(name, [](World& w) { w.create("counter").add<Counter>(); });
    first.load("A");
    first.frames(1);
    first.load("B");
    first.frames(1);
    EXPECT_EQ(first.prefs().get_int("Starts"), 2);
    first.prefs().set_string("IsFreeCash", "Yes");

    Harness restarted(first, {});
    EXPECT_EQ(restarted.prefs().get_int("Starts"), 2);
    EXPECT_EQ(restarted.prefs().get_string("IsFreeCash"), "Yes");
    EXPECT_FALSE(restarted.prefs().has_key("starts")) << "keys are case-sensitive";
}

TEST(Engine, RemoteSettingsComeFromTheGivenJson) {
    Harness h({.remote_settings_json = R"({"Android_Ads": true, "Android_Priority": 27, "CrosPromo_0": "https://x/y.png"})"});
    EXPECT_TRUE(h.world().remote().get_bool("Android_Ads"));
    EXPECT_EQ(h.world().remote().get_int("Android_Priority"), 27);
    EXPECT_EQ(h.world().remote().get_string("CrosPromo_0"), "https://x/y.png");
    EXPECT_EQ(h.world().remote().get_int("Absent"), 0);
}

TEST(Engine, FrameLengthFollowsTheFrameRate) {
    Harness h({.frame_rate = 30});
    h.seconds(2);
    EXPECT_EQ(h.world().frame_count(), 60u);
    EXPECT_EQ(h.world().real_clock_us(), 60 * 33333);
}

}  // namespace
}  // namespace cb::test
