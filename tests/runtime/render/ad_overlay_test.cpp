// The test ads on screen: a full-screen ad with its network, kind, countdown and close button,
// which takes every press; banners where their position puts them.
#include <gtest/gtest.h>
#include <cmath>

#include "platform/ads_admob.h"
#include "platform/ads_applovin.h"
#include "render_fixture.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/render/ad_overlay.h"

namespace cb::test {
namespace {

using runtime::AdKind;
using runtime::AdNetwork;

// Puts a game button wired to a hit counter under the ads, so a press that leaks through an ad
// shows up as a hit. Ads are loaded and shown through the networks' own interfaces, and the hub is
// asked what is on screen.
struct AdFixture : RenderFixture {
    HitCounter* counter = nullptr;

    void SetUp() override {
        // The base set-up comes first, before anything is installed or created for the ads.
        RenderFixture::SetUp();
        runtime::install_ad_network_hub(world, {});
        // With closing by itself switched off, a shown ad stays up until the test closes it,
        // however many frames are run.
        networks().set_auto_close(false);
        // A game button under everything: 200x100 at the centre.
        counter = &world.create("Controller").add<HitCounter>();
        // 200x100 at the centre of a 1280x720 window covers x 540 to 740 and y 310 to 410, the
        // rectangle the tests sample for green.
        Object& go = add_ui(world, "Go", nullptr, {0.5f, 0.5f}, {}, {200, 100});
        go.add<Image>().color = {0.1f, 0.8f, 0.1f, 1};
        ASSERT_TRUE(go.add<Button>().bind(*counter, "Hit"));
    }
    // Follows the pointer without a check, so it may be used only after SetUp has installed the
    // hub.
    runtime::AdNetworkHub& networks() { return *runtime::find_ad_network_hub(world); }
    // Steps whole frames at 60 a second: 1.1 s is 66 frames.
    void seconds(double s) {
        for (long i = 0; i < std::lround(s * 60); ++i) world.step_frame(16667);
    }
    // Loads AdMob's rewarded video and shows it.
    void show_rewarded() {
        auto& video = ads::admob(world).RewardBasedVideoAdInstance();
        video.LoadAd({}, "unit");
        // Loading needs world time, so frames are run between LoadAd and Show.
        seconds(1.1);
        video.Show();
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(networks().shown_ad());
    }
};

TEST_F(AdFixture, FullScreenAdCoversTheGameWithItsTextsAndCloseButton) {
    show_rewarded();
    const render::Pixels p = frame();
    const render::Canvas c = canvas();
    // The game below is hidden.
    EXPECT_EQ(share(p, {540, 310, 200, 100}, greenish), 0.0f);
    auto white = [](Color col) { return col.r > 0.8f && col.g > 0.8f && col.b > 0.8f; };
    auto yellow = [](Color col) { return col.r > 0.8f && col.g > 0.6f && col.b < 0.5f; };
    // Letters fill a small part of their strip, so a share of one or two per cent is enough to
    // show that text is there.
    EXPECT_GT(share(p, {64, 245, 1152, 90}, white), 0.02f);   // the network's name
    EXPECT_GT(share(p, {64, 350, 1152, 60}, white), 0.02f);   // the kind
    EXPECT_GT(share(p, {64, 492, 1152, 56}, yellow), 0.01f);  // the countdown
    const render::ScreenRect close = render::close_button_rect(c);
    // Sampled 4 pixels in from the corner, which checks the button's place as well as its colour.
    EXPECT_TRUE(reddish(pixel(p, {close.x + 4, close.y + 4})));
}

TEST_F(AdFixture, CloseButtonTakesTheAdDownAndPressesElsewhereDoNothing) {
    show_rewarded();
    frame();
    screen->pointer_down(world, {640, 360});  // where the game's button is
    screen->pointer_up(world, {640, 360});
    EXPECT_EQ(counter->hits, 0);
    EXPECT_TRUE(networks().shown_ad());
    // A click aimed at the button by name must be refused too, not only a press at its position.
    EXPECT_FALSE(screen->click(world, "Go").clicked);
    // The target comes from the function that gives the button's rectangle, so the test follows a
    // change of layout.
    const Vec2 close = render::close_button_rect(canvas()).center();
    screen->pointer_down(world, close);
    screen->pointer_up(world, close);
    EXPECT_FALSE(networks().shown_ad());
    // The press that closes the ad must end there and not also count as one for the game.
    EXPECT_EQ(counter->hits, 0);
    // Gone from the screen; the game's button works again.
    EXPECT_GT(share(frame(), {540, 310, 200, 100}, greenish), 0.9f);
    EXPECT_TRUE(screen->click(world, "Go").clicked);
    EXPECT_EQ(counter->hits, 1);
}

// One input of countdown_text with the text expected for it; seconds_left may be fractional.
struct CountdownCase {
    AdKind kind;
    double seconds_left;
    std::string text;
};

class CountdownTest : public ::testing::TestWithParam<CountdownCase> {};

// The ad is filled in by hand, so the text is tested without a world, a network or a frame.
TEST_P(CountdownTest, RewardedAdsCountDown) {
    runtime::ShownTestAd ad;
    ad.kind = GetParam().kind;
    ad.seconds_left = GetParam().seconds_left;
    EXPECT_EQ(render::countdown_text(ad), GetParam().text);
}

// Seconds are rounded up: 3.2 reads 4, and 0.01 still reads 1, so the reward is not announced
// before the time reaches 0. An interstitial has no reward and gives an empty text even with time
// left.
INSTANTIATE_TEST_SUITE_P(Cases, CountdownTest,
                         ::testing::Values(CountdownCase{AdKind::rewarded, 5.0, "Reward in 5 s"},
                                           CountdownCase{AdKind::rewarded, 3.2, "Reward in 4 s"},
                                           CountdownCase{AdKind::rewarded, 0.01, "Reward in 1 s"},
                                           CountdownCase{AdKind::rewarded, 0.0, "Reward earned"},
                                           CountdownCase{AdKind::interstitial, 3.0, ""}));

TEST(AdTitles, NamesTheNetworkAndTheKind) {
    EXPECT_EQ(render::network_title(AdNetwork::admob), "AdMob");
    EXPECT_EQ(render::network_title(AdNetwork::engine), "Engine ads");
    EXPECT_EQ(render::network_title(AdNetwork::applovin), "AppLovin");
    EXPECT_EQ(render::network_title(AdNetwork::ironsource), "IronSource");
    EXPECT_EQ(render::kind_title(AdKind::interstitial), "Interstitial");
    EXPECT_EQ(render::kind_title(AdKind::rewarded), "Rewarded video");
}

// Two different networks' ads are told apart on screen by their titles.
TEST_F(AdFixture, TheTitleNamesTheNetwork) {
    show_rewarded();
    const render::Pixels admob = frame();
    // The first ad is taken down before the second network loads and shows its own.
    networks().close_shown_ad();
    seconds(0.1);
    ads::applovin(world).LoadRewardedInterstitial();
    seconds(1.1);
    ads::applovin(world).ShowRewardedInterstitial();
    ASSERT_TRUE(networks().shown_ad());
    // Makes sure the second picture really is the other network's before the pixels are compared.
    ASSERT_EQ(networks().shown_ad()->network, AdNetwork::applovin);
    const render::Pixels applovin = frame();
    int differing = 0;
    // Only the title strip is compared, the same 1152x90 area at 64, 245 that the full-screen test
    // searches for the name, so differences elsewhere cannot satisfy the check.
    for (int y = 245; y < 335; ++y)
        for (int x = 64; x < 1216; ++x) differing += near(admob.at(x, y), applovin.at(x, y)) ? 0 : 1;
    EXPECT_GT(differing, 500);
}

// The position asked for and the rectangle it must give in a 1280x720 window.
struct BannerCase {
    const char* name;
    ads::AdPosition position;
    render::ScreenRect expected;  // window pixels, 320x50
};

// Adds the parameter to the ad fixture, so the hit counter is there for the press checks.
class BannerTest : public AdFixture, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, BannerSitsAtItsPositionAndTakesPresses) {
    const BannerCase c = GetParam();
    auto banner = ads::admob(world).CreateBannerView("unit", ads::AdSize::Banner, c.position);
    banner->LoadAd({});
    seconds(1.1);
    ASSERT_EQ(networks().banners().size(), 1u);
    const render::ScreenRect r = render::banner_rect(canvas(), networks().banners()[0]);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, 320);
    EXPECT_FLOAT_EQ(r.height, 50);
    auto light = [](Color col) { return col.r > 0.9f && col.g > 0.9f && col.b > 0.85f; };
    const render::Pixels p = frame();
    // The sample stays 4 pixels inside the banner's edges; 60 per cent leaves room for darker
    // content on the light ground.
    EXPECT_GT(share(p, {r.x + 4, r.y + 4, 312, 42}, light), 0.6f);
    EXPECT_EQ(share(p, {r.x - 30, r.y, 20, 50}, light), 0.0f);  // not beside it
    // A press on the banner reaches nothing of the game.
    Object& under = add_ui(world, "Under", nullptr, {0.5f, 0.5f}, {}, {2000, 2000});
    under.add<Image>().color = {0.1f, 0.1f, 0.1f, 1};
    ASSERT_TRUE(under.add<Button>().bind(*counter, "Hit"));
    screen->pointer_down(world, r.center());
    screen->pointer_up(world, r.center());
    EXPECT_EQ(counter->hits, 0);
    // The counter-check: away from the banner the same button does react, so the zero above is the
    // banner's doing. Exactly one hit also shows that the fixture's own button at the centre does
    // not react as well.
    screen->pointer_down(world, {640, 360});
    screen->pointer_up(world, {640, 360});
    EXPECT_EQ(counter->hits, 1);
}

// Centred means (1280 - 320) / 2 = 480, the bottom edge 720 - 50 = 670 and the right edge 1280 -
// 320 = 960. The names become part of the test names.
INSTANTIATE_TEST_SUITE_P(Positions, BannerTest,
                         ::testing::Values(BannerCase{"top", ads::AdPosition::Top, {480, 0, 320, 50}},
                                           BannerCase{"bottom", ads::AdPosition::Bottom, {480, 670, 320, 50}},
                                           BannerCase{"top_left", ads::AdPosition::TopLeft, {0, 0, 320, 50}},
                                           BannerCase{
                                               "bottom_right", ads::AdPosition::BottomRight, {960, 670, 320, 50}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace cb::test
