/*
 * Runs the main menu in a simulated world and checks what it reads from the store, what it shows
 * and what it writes back. A test first sets stored values or scene settings, then calls open(),
 * which loads the scene and runs the one frame in which the menu starts. After that it calls menu
 * operations or taps keys, lets frames or seconds pass, and looks at objects, store and world.
 * Tests that go through several start-up values build a new MenuWorld for each, because a start-up
 * writes to the store and changes the scene. The last test covers the splash scene, which leads to
 * the menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menu/splash.h"
#include "menu_scene.h"
#include "platform/prefs.h"
#include "runtime/net/web_service.h"

namespace cb::test {
namespace {

// mw must stay the first member: the references below are bound to its parts, and members are
// initialised in order of declaration.
struct MainMenu : ::testing::Test {
    MenuWorld mw;
    Harness& h = mw.h;
    MenuScene& scene = mw.scene;
    Prefs& prefs = h.prefs();

    // The flag is static and outlives the world, so a test that sets it would make the next test's
    // menu open on the level panel.
    ~MainMenu() override { Menu_Manager::isLevelSelection = false; }
};

// An empty reference counts as not shown, so a false result does not prove that the object exists.
bool shown(const Ref<Object>& o) { return o && o->active_self(); }

TEST_F(MainMenu, AFreshInstallWritesTheFirstRunKeys) {
    // The keys must be missing beforehand, or the values found later would not prove that start-up
    // wrote them.
    for (const char* key : {"CarControl", "StarSprite0", "Onetime", "UnlockLevel0"}) ASSERT_FALSE(prefs.has_key(key));
    Menu_Manager& menu = mw.open();
    EXPECT_EQ(prefs.get_int("CarControl"), 2);
    for (int i = 0; i < 30; ++i) {
        const std::string key = "StarSprite" + std::to_string(i);
        EXPECT_TRUE(prefs.has_key(key)) << key;
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(prefs.get_int(key, -1), 0) << key;
    }
    // The keys run from 0 to 29, so 30 is the first that must not exist.
    EXPECT_FALSE(prefs.has_key("StarSprite30"));
    for (int k = 0; k < 6; ++k) {
        const std::string key = "UnlockLevel" + std::to_string(k);
        EXPECT_TRUE(prefs.has_key(key));
        EXPECT_EQ(prefs.get_int(key, -1), 0);
    }
    EXPECT_EQ(prefs.get_int("Onetime"), 1);
    // The steering-wheel highlight shows; the music plays.
    EXPECT_TRUE(scene.hovers[2]->active_self());
    EXPECT_FALSE(scene.hovers[0]->active_self());
    EXPECT_FALSE(menu.MenuMusic->muted());
    EXPECT_FALSE(menu.clicksoundaudio->muted());
    EXPECT_EQ(menu.clicksoundaudio->clip, "click");  // taken from the menu's own object
    EXPECT_TRUE(shown(menu.MainMenu_Panel));
    EXPECT_FALSE(shown(menu.LevelSelection_Panel));
    EXPECT_EQ(h.world().time_scale(), 1);
    EXPECT_EQ(h.world().audio_volume(), 1);
    EXPECT_EQ(h.log().count(LogLevel::error), 0u);
}

TEST_F(MainMenu, StartUpSetsTheTimeScaleAndVolumeBackToOne) {
    // Both values are changed before the load, so only the load or the menu's start can bring them
    // back to 1.
    h.world().set_time_scale(0);
    h.world().set_audio_volume(0.2f);
    mw.open();
    EXPECT_EQ(h.world().time_scale(), 1);
    EXPECT_EQ(h.world().audio_volume(), 1);
}

TEST_F(MainMenu, StoredSwitchesMuteTheMusicAndTheClickWithTheTogglesSet) {
    // A stored 1 means off and 0 means on, so a missing key read as 0 leaves the sound playing.
    prefs.set_int("MenuSound", 1);
    prefs.set_int("GameSound", 1);
    Menu_Manager& menu = mw.open();
    EXPECT_TRUE(menu.MenuMusic->muted());
    // The scene is built with the On toggle hidden and the Off toggle shown, so start-up has to
    // swap both.
    EXPECT_TRUE(shown(menu.MenuSoundOn));
    EXPECT_FALSE(shown(menu.MenuSoundOff));
    EXPECT_TRUE(menu.clicksoundaudio->muted());
    EXPECT_TRUE(shown(menu.GameSoundOn));
    EXPECT_FALSE(shown(menu.GameSoundOff));
}

TEST_F(MainMenu, MusicOnLeavesTheTogglesAsTheSceneHasThem) {
    prefs.set_int("MenuSound", 0);
    Menu_Manager& menu = mw.open();
    EXPECT_FALSE(menu.MenuMusic->muted());
    EXPECT_FALSE(shown(menu.MenuSoundOn));
    EXPECT_TRUE(shown(menu.MenuSoundOff));
}

TEST_F(MainMenu, SoundOperationsStoreTheSwitchAndMuteOnly) {
    Menu_Manager& menu = mw.open();
    struct Case {
        const char* op;
        const char* key;
        int stored;
        bool music_muted;
        bool click_muted;
    };
    // The rows share one menu and their order matters: each sound is switched off and on again
    // before the next, so the game sound rows can expect unmuted music.
    for (const Case& c :
         {Case{"MenusoundOFF", "MenuSound", 1, true, false}, Case{"MenusoundOn", "MenuSound", 0, false, false},
          Case{"GameSoundOFF", "GameSound", 1, false, true}, Case{"GameSoundON", "GameSound", 0, false, false}}) {
        SCOPED_TRACE(c.op);
        ASSERT_TRUE(menu.call(c.op));
        EXPECT_EQ(prefs.get_int(c.key, -1), c.stored);
        EXPECT_EQ(menu.MenuMusic->muted(), c.music_muted);
        EXPECT_EQ(menu.clicksoundaudio->muted(), c.click_muted);
        // The toggles' visibility is the scene wiring's business.
        EXPECT_FALSE(shown(menu.MenuSoundOn));
        EXPECT_TRUE(shown(menu.MenuSoundOff));
    }
    menu.ClickSound();
    menu.ClickSound();
    EXPECT_EQ(menu.clicksoundaudio->play_count(), 2);
}

TEST_F(MainMenu, TheStoredControlModeShowsItsHighlightAndLeavesTheOthers) {
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        // The stored mode is read at start-up, so each mode needs its own world.
        MenuWorld fresh;
        fresh.scene.hover_shown_by_scene = 2;
        fresh.h.prefs().set_int("CarControl", mode);
        fresh.open();
        // Start-up turns its own highlight on and hides none: with mode 0, highlights 0 and 2 show
        // while 1 and 3 stay hidden.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fresh.scene.hovers[static_cast<std::size_t>(i)]->active_self(), i == mode || i == 2) << i;
    }
}

TEST_F(MainMenu, AStoredControlModeOutsideTheFourShowsNoHighlight) {
    // 4 is the first value past the last highlight and -1 the first below it.
    for (int mode : {4, -1, 1000}) {
        SCOPED_TRACE(mode);
        MenuWorld fresh;
        fresh.h.prefs().set_int("CarControl", mode);
        fresh.open();
        for (Object* hover : fresh.scene.hovers) EXPECT_FALSE(hover->active_self());
        EXPECT_EQ(fresh.h.prefs().get_int("CarControl"), mode);  // left as stored
        EXPECT_EQ(fresh.h.log().count(LogLevel::error), 0u);
    }
}

TEST_F(MainMenu, TheControlSetterShowsOnlyItsHighlightAndStoresTheMode) {
    Menu_Manager& menu = mw.open();
    // The fresh install started in mode 2, so the setter must hide that highlight as well as show
    // its own.
    menu.carControll_Setter(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.hovers[static_cast<std::size_t>(i)]->active_self(), i == 1);
    EXPECT_EQ(prefs.get_int("CarControl"), 1);
    // A mode without a highlight still hides the previous one and is stored unchanged.
    menu.carControll_Setter(9);
    for (Object* hover : scene.hovers) EXPECT_FALSE(hover->active_self());
    EXPECT_EQ(prefs.get_int("CarControl"), 9);
}

TEST_F(MainMenu, TheBackKeyTwiceWithinTheWindowQuits) {
    mw.open();
    h.tap(Key::escape);
    EXPECT_TRUE(mw.scene.menu->exitcheck);
    EXPECT_FALSE(h.world().quit_requested());  // nothing happens on the first press
    // 2.9 s here and 3.1 s in the next test bracket the end of the window at about three seconds.
    h.seconds(2.9);
    h.tap(Key::escape);
    EXPECT_TRUE(h.world().quit_requested());
}

TEST_F(MainMenu, TheBackKeyAfterTheWindowOnlyArmsItAgain) {
    Menu_Manager& menu = mw.open();
    h.tap(Key::escape);
    h.seconds(3.1);
    EXPECT_FALSE(menu.exitcheck);
    // This press comes too late to quit, so it counts as a first press and opens a new window, in
    // which the press a second later quits.
    h.tap(Key::escape);
    EXPECT_FALSE(h.world().quit_requested());
    EXPECT_TRUE(menu.exitcheck);
    h.seconds(1);
    h.tap(Key::escape);
    EXPECT_TRUE(h.world().quit_requested());
}

TEST_F(MainMenu, TheLabelsFollowTheStoreEveryFrame) {
    Menu_Manager& menu = mw.open();
    EXPECT_EQ(menu.TotalCoinstxt->text, "0");
    EXPECT_EQ(menu.TotalStarstxt->text, "0");
    EXPECT_EQ(menu.TotalDiamondtxt->text, "0");
    // The labels show the plain number: a negative total is not raised to 0 and a long one gets no
    // separators.
    prefs.set_int("TotalCoins", -12);
    prefs.set_int("TotalStars", 7);
    prefs.set_int("TotalDiamonds", 1234567);
    h.frames(1);
    EXPECT_EQ(menu.TotalCoinstxt->text, "-12");
    EXPECT_EQ(menu.TotalStarstxt->text, "7");
    EXPECT_EQ(menu.TotalDiamondtxt->text, "1234567");
}

TEST_F(MainMenu, TheLoadingOverlayGoesTwoSecondsAfterWaking) {
    Menu_Manager& menu = mw.open();
    EXPECT_TRUE(shown(menu.Loading1));
    h.seconds(1.9);
    EXPECT_TRUE(shown(menu.Loading1));
    h.seconds(0.2);
    EXPECT_FALSE(shown(menu.Loading1));
}

TEST_F(MainMenu, LaunchesShowTheOverlayAndLoadTheirScene) {
    struct Case {
        const char* op;
        const char* scene;
    };
    for (const Case& c : {Case{"FreeMode", "Scene_01"}, Case{"DemoCity_Mode", "DemoCity"}}) {
        SCOPED_TRACE(c.op);
        MenuWorld fresh;
        Menu_Manager& menu = fresh.open();
        // Waits until the start-up overlay has gone, so that its return can only come from the
        // launch.
        fresh.h.seconds(2.5);
        ASSERT_FALSE(shown(menu.Loading1));
        ASSERT_TRUE(menu.call(c.op));
        EXPECT_TRUE(shown(menu.Loading1));
        // The scene changes in the next frame. The menu belongs to the old scene, so its reference
        // is not used after this.
        fresh.h.frames(1);
        EXPECT_EQ(fresh.h.world().scene_name(), c.scene);
    }
}

TEST_F(MainMenu, QuitYesQuitsAtOnce) {
    Menu_Manager& menu = mw.open();
    menu.Quityes();
    EXPECT_TRUE(h.world().quit_requested());
}

TEST_F(MainMenu, TheLinksOpenTheirAddressesAndAcceptanceIsStored) {
    Menu_Manager& menu = mw.open();
    menu.RateUSBtn();
    menu.MoreGameBtn();
    menu.PrivacyPolicy();
    // ElementsAre also checks the order, which must match the three calls above.
    EXPECT_THAT(h.engine().web().opened_urls(),
                ::testing::ElementsAre(menu.RateUsLink, menu.MoreGamesLink, menu.PrivacyPolicyLink));
    // Opening the policy is not acceptance; only the accept button writes the key.
    EXPECT_FALSE(prefs.has_key("Privacypolicycheck"));
    menu.PrivacyPolicyAcceptbtn();
    EXPECT_EQ(prefs.get_int("Privacypolicycheck"), 1);
}

TEST_F(MainMenu, TheLevelSelectionFlagOpensTheLevelPanel) {
    // Must be set before open(), since the menu chooses its panel while starting.
    Menu_Manager::isLevelSelection = true;
    Menu_Manager& menu = mw.open();
    EXPECT_TRUE(shown(menu.LevelSelection_Panel));
    EXPECT_FALSE(shown(menu.MainMenu_Panel));
}

TEST(Splash, OpensTheMainMenuAsSoonAsItStarts) {
    Harness h;
    h.world().register_scene("Splash", [](World& w) { w.create("splash").add<splash>(); });
    // The target only needs a name here, so an almost empty scene takes the real menu's place.
    h.world().register_scene("MainMenu", [](World& w) { w.create("Stand-in"); });
    h.load("Splash");
    // Loading alone does not leave the splash scene; its first frame does.
    EXPECT_EQ(h.world().scene_name(), "Splash");
    h.frames(1);
    EXPECT_EQ(h.world().scene_name(), "MainMenu");
}

}  // namespace
}  // namespace cb::test
