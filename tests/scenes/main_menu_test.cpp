// The main menu as the game builds it, pressed through its own buttons: the first-run keys, the
// settings, the outside links, the level selection, the garage with its purchases and rewarded
// video, the scene launches and the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsLoader.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "runtime/net/web_service.h"
#include "scenes/buses.h"
#include "scenes/scenes.h"
#include "support/harness.h"

namespace {

using cb::test::Harness;
using citybus::scenes::kBuses;

// Fixture for the menu tests. Both references point into `h`, so it has to be declared first. The
// preferences live as long as the harness, which lets a test store keys before the menu opens or
// reopen the menu on what it stored.
struct MainMenuScene : ::testing::Test {
    Harness h;
    cb::World& w = h.world();
    cb::Prefs& prefs = h.prefs();

    MainMenuScene() { citybus::scenes::register_all(w); }

    // Opens the menu and waits for the loading overlay that covers it for two seconds.
    void open() {
        // Can be called repeatedly in one test. Each call loads the menu again, so object pointers
        // taken before it must be fetched anew, while the preferences stay as they were.
        h.load("MainMenu");
        h.seconds(2.1);
    }
    // Whether an object of that name shows on screen (active in the hierarchy).
    bool shown(std::string_view name) {
        // One visible object of the name is enough, even if hidden ones share it. Objects being
        // destroyed are skipped, since they can still be in the list after they have been
        // replaced.
        for (cb::Object* o : w.objects())
            if (o->name() == name && o->active_in_hierarchy() && !o->destroying()) return true;
        return false;
    }
    cb::Object& object(std::string_view name) {
        // Finds active objects only and throws on a miss, so it also serves as a check that the
        // thing read is on show.
        cb::Object* o = w.find(name);
        if (!o) throw std::runtime_error("no active object " + std::string(name));
        return *o;
    }
    std::string text(std::string_view name) { return object(name).get<cb::Text>()->text; }
    // For buttons that must react: a click without effect is recorded as a failure, but the test
    // goes on. The frame after it lets the menu act on the click. Where a click has to be refused,
    // the tests call `h.click` themselves.
    void press(std::string_view name) {
        EXPECT_TRUE(h.click(name)) << "nothing reacted to " << name;
        h.frames(1);
    }
    // Refers to the service's own list, which grows with each link opened, so it is read again
    // after a press.
    const std::vector<std::string>& opened_links() { return h.engine().web().opened_urls(); }
    // The bus models on show: copies of the garage's templates, which stay hidden.
    std::vector<std::string> models_on_show() {
        // Comparing this list with a single name checks two things at once: the right model is
        // shown, and no other one is.
        std::vector<std::string> names;
        for (cb::Object* o : w.objects())
            if (o->name().starts_with("StoreObject") && o->active_in_hierarchy() && !o->destroying())
                names.push_back(o->name());
        return names;
    }
};

TEST_F(MainMenuScene, TheGameStartsAtTheSplashAndOpensTheMenuWithItsFirstRunKeys) {
    // Stored before the first start, so that the coin text below shows the setup of the first-run
    // keys leaving existing coins alone.
    prefs.set_int("TotalCoins", 1234);
    h.load("Splash");
    h.frames(2);
    ASSERT_EQ(w.scene_name(), "MainMenu");
    // The fallback of -1 tells a key that was never written from one stored as 0, which matters
    // for the zeros checked next.
    EXPECT_EQ(prefs.get_int("CarControl", -1), 2);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(prefs.get_int("StarSprite" + std::to_string(i), -1), 0) << i;
    // Marks the first-run setup as done; a test that brings its own unlock keys stores it
    // beforehand.
    EXPECT_EQ(prefs.get_int("Onetime"), 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(prefs.get_int("UnlockLevel" + std::to_string(k), -1), 0) << k;

    EXPECT_TRUE(shown("MainMenu_Panel"));
    EXPECT_FALSE(shown("LevelSelection_Panel"));
    EXPECT_FALSE(shown("GaragePanel"));
    EXPECT_EQ(text("TotalCoinstxt"), "1234");
    EXPECT_EQ(text("TotalStarstxt"), "0");
    EXPECT_EQ(text("TotalDiamondtxt"), "0");
    EXPECT_EQ(models_on_show(), std::vector<std::string>{"StoreObject0"}) << "the garage bus stands behind the menu";
    const auto* music = object("MenuMusic").get<cb::AudioSource>();
    EXPECT_TRUE(music->playing());
    EXPECT_FALSE(music->muted());
    EXPECT_TRUE(AdsLoader::instance);

    // The loading overlay covers the menu as it opens and goes two seconds later.
    EXPECT_TRUE(shown("Loading1"));
    // Only two frames have run so far, so the overlay was still up; 2.1 s carries the menu past
    // its two seconds.
    h.seconds(2.1);
    EXPECT_FALSE(shown("Loading1"));
}

TEST_F(MainMenuScene, TheSoundSwitchesStoreTheirKeysMuteTheirSourceAndSwapTheirFaces) {
    struct Case {
        const char* off;
        const char* on;
        const char* key;
        const char* source;
    };
    // Both switches follow the same pattern but have their own key and audio source. The stored
    // value is inverted: 1 means muted and 0 means the sound is on.
    for (const Case& c : {Case{"MenuSoundOff", "MenuSoundOn", "MenuSound", "MenuMusic"},
                          Case{"GameSoundOff", "GameSoundOn", "GameSound", "Menu_Manager"}}) {
        SCOPED_TRACE(c.key);
        open();
        press("SettingsBtn");
        // Fetched after the menu has opened, because each load builds new objects; after the
        // second opening below it is looked up again.
        const auto* source = object(c.source).get<cb::AudioSource>();
        ASSERT_TRUE(shown(c.off));
        EXPECT_FALSE(shown(c.on));

        press(c.off);
        EXPECT_EQ(prefs.get_int(c.key), 1);
        EXPECT_TRUE(source->muted());
        EXPECT_TRUE(shown(c.on));
        EXPECT_FALSE(shown(c.off));

        press(c.on);
        // With -1 as the fallback, only a 0 that was really stored passes.
        EXPECT_EQ(prefs.get_int(c.key, -1), 0);
        EXPECT_FALSE(source->muted());
        EXPECT_TRUE(shown(c.off));
        EXPECT_FALSE(shown(c.on));

        // Stored as off, the menu opens muted with the switch-on face showing.
        press(c.off);
        open();
        press("SettingsBtn");
        EXPECT_TRUE(object(c.source).get<cb::AudioSource>()->muted());
        EXPECT_TRUE(shown(c.on));
        EXPECT_FALSE(shown(c.off));
        // Switches the sound back on, so the next case does not start from a muted menu.
        press(c.on);
    }
}

TEST_F(MainMenuScene, EachControlModeButtonStoresItsModeAndAloneShowsItsHighlight) {
    open();
    press("SettingsBtn");
    EXPECT_TRUE(shown("Control_Hover2")) << "the steering wheel of the first start";
    // The position in this list is the stored mode, so the wheel is at 2.
    const std::vector<std::string> buttons{"TouchControlBtn", "TiltControlBtn", "WheelControlBtn",
                                           "JoystickControlBtn"};
    // The menu starts in mode 2, so this order makes each press a real change: 2 to 3, 0, 1 and
    // back to 2.
    for (int mode : {3, 0, 1, 2}) {
        press(buttons[static_cast<std::size_t>(mode)]);
        EXPECT_EQ(prefs.get_int("CarControl"), mode);
        // Checks all four highlights after each press, so one left on from the previous mode would
        // fail.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shown("Control_Hover" + std::to_string(i)), i == mode) << mode << " " << i;
    }
}

TEST_F(MainMenuScene, TheLinkButtonsOpenTheirAddressesAndThePrivacyNoticeRecordsAcceptance) {
    open();
    press("SettingsBtn");
    const std::vector<std::pair<std::string, std::string>> links{
        {"RateUsBtn", "https://store.example.com/apps/details?id=com.citybus.game"},
        {"MoreGamesBtn", "https://store.example.com/apps/developer?id=citybus.games"},
        {"PrivacyPolicyBtn", "https://citybus.example.com/privacy-policy"},
    };
    // The newest address is the last in the list, so each button is matched with the link it has
    // just opened.
    for (const auto& [button, address] : links) {
        press(button);
        ASSERT_FALSE(opened_links().empty()) << button;
        EXPECT_EQ(opened_links().back(), address) << button;
    }
    // Equal sizes rule out a press that opened its address twice.
    EXPECT_EQ(opened_links().size(), links.size());

    // Asks for the key itself and not its value, so nothing at all may be recorded before the
    // acceptance.
    EXPECT_FALSE(prefs.has_key("Privacypolicycheck"));
    press("PrivacyAcceptBtn");
    EXPECT_EQ(prefs.get_int("Privacypolicycheck"), 1);
    EXPECT_TRUE(shown("PrivacyAccepted"));
    EXPECT_FALSE(shown("PrivacyAcceptBtn"));

    press("SettingsCloseBtn");
    EXPECT_FALSE(shown("SettingsPanel"));
    EXPECT_TRUE(shown("MainMenu_Panel"));
}

TEST_F(MainMenuScene, ALevelButtonStoresTheChoiceAndLoadsTheLevelSeriesInTheBackground) {
    open();
    press("LevelsBtn");
    ASSERT_TRUE(shown("LevelSelection_Panel"));
    EXPECT_FALSE(shown("MainMenu_Panel"));
    EXPECT_TRUE(shown("Series_Levels0"));
    // A fresh install opens only the first level of each series, and the series without stars.
    EXPECT_FALSE(h.click("2")) << "a locked level ignores clicks";
    EXPECT_FALSE(h.click("LevelSeries1")) << "the second series needs 10 stars";
    // Looked up below the series button, so that the padlock tested is this button's own.
    EXPECT_TRUE(object("LevelSeries1").find_child("Padlock")->active_self());

    press("LevelSeries0");
    EXPECT_EQ(prefs.get_int("SeriesNumber", -1), 0);
    // One press stores the choice twice: level 1 goes under the key of its series as 1, counted
    // from one, and under `LevelNo` as 0, the zero-based number the level scene reads.
    press("1");
    EXPECT_EQ(prefs.get_int("LevelNo_0", -1), 1) << "the button's name is its level number";
    EXPECT_EQ(prefs.get_int("LevelNo", -1), 0);
    EXPECT_TRUE(shown("Loading1"));
    EXPECT_EQ(w.scene_name(), "MainMenu") << "the menu runs on while the level series loads";
    // The load runs in the background, so the scene changes only after some time has passed, not
    // in the frame of the click.
    h.seconds(0.5);
    EXPECT_EQ(w.scene_name(), "ZADorav");
}

TEST_F(MainMenuScene, StarsOpenALaterSeriesWhoseLevelsStoreUnderItsOwnKey) {
    prefs.set_int("TotalStars", 10);
    // Says that the first-run setup is already done; otherwise it would set the unlock key stored
    // on the next line back to 0.
    prefs.set_int("Onetime", 1);
    // Holds the highest open level counted from zero, so 4 opens the buttons 1 to 5 and leaves 6
    // locked.
    prefs.set_int("UnlockLevel1", 4);
    open();
    press("LevelsBtn");
    press("LevelSeries1");
    EXPECT_EQ(prefs.get_int("SeriesNumber"), 1);
    EXPECT_TRUE(shown("Series_Levels1"));
    EXPECT_FALSE(shown("Series_Levels0"));
    EXPECT_FALSE(h.click("LevelSeries2")) << "20 stars";
    EXPECT_FALSE(h.click("6")) << "levels 1 to 5 are open";
    press("5");
    EXPECT_EQ(prefs.get_int("LevelNo_1"), 5);
    EXPECT_EQ(prefs.get_int("LevelNo"), 4);
    // The menu is still there one frame after the press, because the level loads in the
    // background; a later look would find another scene.
    EXPECT_TRUE(object("5").find_child("Hover")->active_self()) << "the chosen level is highlighted";
}

TEST_F(MainMenuScene, TheArrowsWalkThroughTheFiveBusesWithTheirPricesAndBack) {
    open();
    press("PlayBtn");
    ASSERT_TRUE(shown("GaragePanel"));
    EXPECT_FALSE(shown("MainMenu_Panel"));
    EXPECT_TRUE(shown("SelectBtn"));
    EXPECT_FALSE(shown("StoreLeftbtn"));
    // The ownership key of a bus is also the name of its label in the garage, so the same string
    // serves for the preference and for the object on screen.
    EXPECT_TRUE(shown(kBuses[0].ownership_key));

    // Starts at 1, as the garage opens on bus 0, and presses the right arrow once for each further
    // bus.
    for (std::size_t i = 1; i < kBuses.size(); ++i) {
        SCOPED_TRACE(kBuses[i].title);
        press("StoreRightbtn");
        EXPECT_EQ(models_on_show(), std::vector<std::string>{"StoreObject" + std::to_string(i)});
        for (std::size_t j = 0; j < kBuses.size(); ++j) EXPECT_EQ(shown(kBuses[j].ownership_key), i == j) << j;
        // The second child of the label carries the price, and it is the text that changes to OWN
        // once the bus is bought.
        EXPECT_EQ(object(kBuses[i].ownership_key).child(1)->get<cb::Text>()->text, kBuses[i].price);
        EXPECT_EQ(object("BusSheetText").get<cb::Text>()->text,
                  citybus::scenes::bus_sheet(citybus::scenes::kBusTraits[i]))
            << "the figures follow the bus on show";
        EXPECT_TRUE(shown("Lock"));
        EXPECT_TRUE(shown("Buybtn"));
        EXPECT_FALSE(shown("SelectBtn"));
        EXPECT_TRUE(shown("StoreLeftbtn"));
        // The right arrow goes away at the last bus, so the walk cannot run past the end of the
        // list.
        EXPECT_EQ(shown("StoreRightbtn"), i + 1 < kBuses.size());
    }
    // Presses the left arrow once less than there are buses. With five, `i` starts at 4 and is
    // compared before it is lowered, so the body runs for 4, 3, 2 and 1 and stops at 0, four
    // presses in all. The unsigned counter is not used after the last comparison.
    for (std::size_t i = kBuses.size() - 1; i-- > 0;) press("StoreLeftbtn");
    EXPECT_EQ(models_on_show(), std::vector<std::string>{"StoreObject0"});
    EXPECT_NE(object("BusSheetText").get<cb::Text>()->text.find("TOP 80 KM/H"), std::string::npos);
    EXPECT_TRUE(shown("SelectBtn"));
    EXPECT_FALSE(shown("Lock"));
    EXPECT_FALSE(shown("Buybtn"));
    EXPECT_FALSE(shown("StoreLeftbtn"));
    EXPECT_TRUE(shown("StoreRightbtn"));

    press("GarageBackBtn");
    EXPECT_TRUE(shown("MainMenu_Panel"));
    EXPECT_FALSE(shown("GaragePanel"));
}

TEST_F(MainMenuScene, BuyingABusTakesItsPriceOnlyWhenTheCoinsSuffice) {
    const int price = std::stoi(kBuses[1].price);
    // The two sides of the limit: one coin short must be refused, and the exact price must be
    // enough.
    for (int coins : {price - 1, price}) {
        SCOPED_TRACE(coins);
        prefs.set_int("TotalCoins", coins);
        // Set explicitly in both rounds, so each begins with the bus not owned, whatever was
        // stored before.
        prefs.set_int(kBuses[1].ownership_key, 0);
        open();
        press("PlayBtn");
        press("StoreRightbtn");
        press("Buybtn");
        const bool enough = coins >= price;
        EXPECT_EQ(shown("NoCash"), !enough);
        EXPECT_EQ(shown("BuyConfirmationDialog"), enough);
        if (!enough) {
            // A refused purchase must change nothing: the bus stays unowned and the coins stay as
            // they were.
            press("NoCashOkBtn");
            EXPECT_FALSE(shown("NoCash"));
            EXPECT_EQ(prefs.get_int(kBuses[1].ownership_key), 0);
            EXPECT_EQ(prefs.get_int("TotalCoins"), coins);
            continue;
        }
        press("BuyConfirmBtn");
        EXPECT_FALSE(shown("BuyConfirmationDialog"));
        EXPECT_EQ(prefs.get_int(kBuses[1].ownership_key), 1);
        // Paying the exact price leaves 0, and the -1 fallback makes sure that this zero was
        // stored.
        EXPECT_EQ(prefs.get_int("TotalCoins", -1), 0);
        EXPECT_EQ(text("TotalCoinstxt"), "0");
        EXPECT_EQ(object(kBuses[1].ownership_key).child(1)->get<cb::Text>()->text, "OWN");
        EXPECT_FALSE(shown("Lock"));
        EXPECT_TRUE(shown("SelectBtn"));

        press("SelectBtn");
        EXPECT_EQ(prefs.get_int("WeaponNo"), 1);
        EXPECT_EQ(w.scene_name(), "Scene_01");
    }
}

TEST_F(MainMenuScene, EachLaunchButtonOpensItsScene) {
    struct Case {
        const char* panel_button;  // opens the panel that holds the launch, when it is not the main one
        const char* button;
        const char* scene;
    };
    // The last case has to come last: its select button overwrites the stored bus, which is what
    // the check after the loop looks at.
    for (const Case& c : {Case{nullptr, "FreeModeBtn", "Scene_01"}, Case{nullptr, "DemoCityBtn", "DemoCity"},
                          Case{"PlayBtn", "SelectBtn", "Scene_01"}}) {
        SCOPED_TRACE(c.button);
        // A value that no launch here should produce. The garage opens on bus 0, so a 0 afterwards
        // proves that select wrote the key.
        prefs.set_int("WeaponNo", 3);
        open();
        if (c.panel_button) press(c.panel_button);
        press(c.button);
        EXPECT_EQ(w.scene_name(), c.scene);
    }
    EXPECT_EQ(prefs.get_int("WeaponNo"), 0) << "the garage's select stores the bus on show";
}

TEST_F(MainMenuScene, TheGaragesRewardedVideoPaysAThousandCoinsOnce) {
    prefs.set_int("TotalCoins", 20);
    open();
    // Comes on top of the 2.1 s in `open`; the video button needs an ad that has finished loading.
    h.seconds(2);  // the ad networks have their ads ready
    press("PlayBtn");
    press("RewardedVideoBtn");
    EXPECT_EQ(prefs.get_int("TotalCoins"), 20) << "paid only once the video is watched";
    // Long enough for the video to finish, and the reward is added then: 20 + 1000 = 1020.
    h.seconds(5.5);
    EXPECT_EQ(prefs.get_int("TotalCoins"), 1020);
    EXPECT_EQ(text("TotalCoinstxt"), "1020");
    // Waits past the length of another video to show that the reward is not paid a second time.
    h.seconds(6);
    EXPECT_EQ(prefs.get_int("TotalCoins"), 1020);
}

TEST_F(MainMenuScene, TheBackKeyTwiceWithinThreeSecondsQuits) {
    open();
    // Opens a window of three seconds. The second tap comes 3.1 s later, too late to quit, but it
    // opens a window of its own; the third follows it by 2.8 s and so quits.
    h.tap(cb::Key::escape);
    h.seconds(3.1);
    h.tap(cb::Key::escape);
    EXPECT_FALSE(w.quit_requested()) << "the first window closed after three seconds";
    h.seconds(2.8);
    h.tap(cb::Key::escape);
    EXPECT_TRUE(w.quit_requested());
}

TEST_F(MainMenuScene, TheExitDialogQuitsOnYesAndClosesOnNo) {
    open();
    press("ExitBtn");
    ASSERT_TRUE(shown("ExitPanel"));
    // No is tried before Yes, since a quit request would make the later check that none was made
    // meaningless.
    press("QuitNoBtn");
    EXPECT_FALSE(shown("ExitPanel"));
    EXPECT_FALSE(w.quit_requested());
    press("ExitBtn");
    press("QuitYesBtn");
    EXPECT_TRUE(w.quit_requested());
}

TEST_F(MainMenuScene, TheLoadingOverlaysPromotionRecordsTheTapAndTheAdPanelShowsTheSettings) {
    // Loads the menu directly instead of through `open`, which would wait until the overlay with
    // the promotion had gone.
    h.load("MainMenu");
    h.frames(1);
    EXPECT_TRUE(shown("PromoFallback")) << "no promotion is configured";
    press("img");
    // Taken after the press and held as a copy, so it contains the tap and does not change under
    // the checks.
    const auto events = h.analytics().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "CrossPromoAdsClick");

    // Lets the overlay go first, because it covers the settings button while it is up.
    h.seconds(3.1);
    press("SettingsBtn");
    press("AdSettingsBtn");
    ASSERT_TRUE(shown("TestAdsPanel"));
    // The panel's texts are read only after this wait, not in the frame that opens it. They show
    // the ad switch as off and both priorities as 0.
    h.seconds(2.1);
    EXPECT_EQ(text("adscheck"), "Android_Ads False");
    EXPECT_EQ(text("InterstitialPriority"), "Android_Priority 0");
    EXPECT_EQ(text("RewardedPriority"), "Android_RewardedPriority 0");
}

}  // namespace
