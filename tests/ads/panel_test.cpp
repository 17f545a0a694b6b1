// the ad settings debug panel.
#include "ads_fixture.h"

namespace cb::test {
namespace {

struct PanelTexts {
    std::string ads, interstitial, rewarded;
};

PanelTexts Texts() {
    const TestAds& t = *TestAds::instance;
    return {t.adscheck->text, t.InterstitialPriority->text, t.RewardedPriority->text};
}

TEST(TestAds, WithoutRemoteConfigurationThePanelShowsFalseZeroZeroTwoSecondsAfterItStarts) {
    AdsWorld w({}, {}, /*with_panel=*/true);  // the fixture has run 1.2 s
    ASSERT_TRUE(TestAds::instance);
    EXPECT_EQ(Texts().ads, "");
    w.seconds(0.9);
    const PanelTexts t = Texts();
    EXPECT_EQ(t.ads, "Android_Ads False");
    EXPECT_EQ(t.interstitial, "Android_Priority 0");
    EXPECT_EQ(t.rewarded, "Android_RewardedPriority 0");
}

TEST(TestAds, ThePanelShowsTheValuesUnchangedAndIsNotRefreshed) {
    AdsWorld w(
        {.remote_settings_json = R"({"Android_Ads": true, "Android_Priority": -1, "Android_RewardedPriority": 26})"},
        {}, true);
    w.seconds(1);
    EXPECT_EQ(Texts().ads, "Android_Ads True");
    EXPECT_EQ(Texts().interstitial, "Android_Priority -1");
    EXPECT_EQ(Texts().rewarded, "Android_RewardedPriority 26");
    w.set_remote("Android_Priority", "3");
    w.seconds(5);
    EXPECT_EQ(Texts().interstitial, "Android_Priority -1");
}

TEST(TestAds, TheLatestPanelThatStartedIsRegistered) {
    AdsWorld w({}, {}, true);
    TestAds* first = TestAds::instance.get();
    auto& second = w.world().create("Another").add<TestAds>();
    w.frames(1);
    EXPECT_EQ(TestAds::instance.get(), &second);
    EXPECT_NE(first, &second);
}

}  // namespace
}  // namespace cb::test
