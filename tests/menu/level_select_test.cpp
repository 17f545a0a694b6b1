/*
 * Checks which level and series buttons the menu opens at start-up and what a choice stores.
 * Stored unlocks and stars go into the preferences before mw.open(), because the menu sets its
 * buttons from them as it starts. From there SeriesLevel_Enabler picks the series and shows its
 * panel, and LevelBtnFunc reads the name of the selected control as the level number and stores it
 * under "LevelNo_" plus the series. level_Index instead stores a plain "LevelNo" and starts
 * loading the next scene.
 */
#include <gtest/gtest.h>

#include "menu_scene.h"
#include "platform/prefs.h"

namespace cb::test {
namespace {

struct LevelSelect : ::testing::Test {
    // Owns the harness and the scene that the references below point into, so it must be declared
    // before them.
    MenuWorld mw;
    Harness& h = mw.h;
    MenuScene& scene = mw.scene;
    Prefs& prefs = h.prefs();
};

// A level button is locked by two things together: its lock object, child 0, is showing and its
// widget is disabled. This is not the plain opposite of open_button: a button with only one of the
// two set fails both checks, so a half-done change is caught.
bool locked(const Object* level_button) {
    return level_button->child(0)->active_self() && !level_button->get<Button>()->enabled();
}
bool open_button(const Object* level_button) {
    return !level_button->child(0)->active_self() && level_button->get<Button>()->enabled();
}

TEST_F(LevelSelect, AFreshInstallOpensOnlyTheFirstLevelOfEverySeries) {
    mw.open();
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_TRUE(open_button(scene.levels[k][0])) << k;
        for (std::size_t i = 1; i < 30; ++i) EXPECT_TRUE(locked(scene.levels[k][i])) << k << " " << i;
        // A locked level button keeps its look: only its widget stops reacting.
        EXPECT_TRUE(scene.levels[k][5]->get<Button>()->interactable);
    }
}

TEST_F(LevelSelect, AStoredUnlockOpensTheButtonsUpToIt) {
    // Marks the first-run reset as done; without it the start would put the stored unlock back to
    // a fresh install's.
    prefs.set_int("Onetime", 1);
    prefs.set_int("UnlockLevel2", 4);
    mw.open();
    EXPECT_EQ(prefs.get_int("UnlockLevel2"), 4);  // the first-run reset has been done before
    // The stored number is the index of the last open level, counted from 0: 4 opens the five
    // buttons 0 to 4 and locks 5 to 29.
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(open_button(scene.levels[2][i]), i <= 4) << i;
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(locked(scene.levels[2][i]), i > 4) << i;
    EXPECT_TRUE(locked(scene.levels[1][1]));
    EXPECT_FALSE(h.click("3"));  // its panel is hidden until the series is opened
}

TEST_F(LevelSelect, ALockedLevelButtonIgnoresClicks) {
    prefs.set_int("Onetime", 1);
    prefs.set_int("UnlockLevel3", 4);
    Menu_Manager& menu = mw.open();
    menu.SeriesLevel_Enabler(3);
    // With 4 stored, "5" is the first locked button and "4" the last open one, so the two clicks
    // test both sides of the limit.
    EXPECT_FALSE(h.click("5"));
    EXPECT_FALSE(prefs.has_key("LevelNo_3"));
    EXPECT_TRUE(h.click("4"));
    EXPECT_EQ(prefs.get_int("LevelNo_3", -1), 4);
}

TEST_F(LevelSelect, SeriesOpenWithEnoughStars) {
    // Exactly the second requirement: 10 of 10 opens series 1, while series 2 needs 20 and stays
    // shut. Series are locked the other way round from levels: interactable goes off and the
    // widget stays enabled.
    prefs.set_int("TotalStars", 10);
    mw.open();  // requirements 0, 10 and 20
    for (std::size_t i = 0; i < 3; ++i) {
        const bool open = i < 2;
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.series[i]->get<Button>()->interactable, open);
        EXPECT_TRUE(scene.series[i]->get<Button>()->enabled());
        EXPECT_EQ(scene.series[i]->child(0)->active_self(), !open);
    }
}

TEST_F(LevelSelect, AStarRequirementThatIsNoNumberKeepsItsSeriesLockedWithOneErrorLine) {
    scene.stars = {"0", "ten", "20"};
    // Enough for each series, so series 1 can only be locked because "ten" does not parse; series
    // 2 after it still opens.
    prefs.set_int("TotalStars", 50);
    Menu_Manager& menu = mw.open();
    EXPECT_TRUE(scene.series[0]->get<Button>()->interactable);
    EXPECT_FALSE(scene.series[1]->get<Button>()->interactable);
    EXPECT_TRUE(scene.series[1]->child(0)->active_self());
    EXPECT_TRUE(scene.series[2]->get<Button>()->interactable);
    EXPECT_EQ(h.log().count(LogLevel::error), 1u);
    EXPECT_TRUE(h.log().contains(LogLevel::error, "\"ten\""));
    // The rest of start-up still ran: the garage shows its first model.
    EXPECT_TRUE(menu.DestroyedObject);
}

TEST_F(LevelSelect, OpeningASeriesShowsItsPanelAndStoresIt) {
    Menu_Manager& menu = mw.open();
    menu.SeriesLevel_Enabler(3);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(scene.series_panels[k]->active_self(), k == 3);
    EXPECT_EQ(menu.currentSeries_Index, 3);
    EXPECT_EQ(prefs.get_int("SeriesNumber", -1), 3);
}

TEST_F(LevelSelect, SeriesSixHidesEveryPanelAndTheLevelButtonThenStoresNothing) {
    Menu_Manager& menu = mw.open();
    menu.SeriesLevel_Enabler(3);
    // The panels run from 0 to 5, so 6 is one past the last. The number is stored all the same,
    // but no panel is left showing.
    menu.SeriesLevel_Enabler(6);
    for (Object* panel : scene.series_panels) EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(prefs.get_int("SeriesNumber", -1), 6);
    EXPECT_EQ(menu.currentSeries_Index, 6);
    // A real level button is selected, so it is the series, not the name, that keeps LevelBtnFunc
    // from storing.
    h.world().set_selected_control(scene.levels[3][0]);
    menu.LevelBtnFunc();
    for (int k = 0; k <= 6; ++k) EXPECT_FALSE(prefs.has_key("LevelNo_" + std::to_string(k))) << k;
}

TEST_F(LevelSelect, TheLevelButtonNamedSevenInSeriesThreeStoresIt) {
    prefs.set_int("Onetime", 1);
    // 29 is the last index, so the whole series is open and "7" can be clicked.
    prefs.set_int("UnlockLevel3", 29);
    Menu_Manager& menu = mw.open();
    menu.SeriesLevel_Enabler(3);
    ASSERT_TRUE(h.click("7"));
    // Each series has its own button for level 7; this proves that the click reached the one in
    // the open panel.
    EXPECT_EQ(h.world().selected_control(), scene.levels[3][7]);
    EXPECT_EQ(prefs.get_int("LevelNo_3", -1), 7);
    for (int k : {0, 1, 2, 4, 5}) EXPECT_FALSE(prefs.has_key("LevelNo_" + std::to_string(k)));
}

TEST_F(LevelSelect, ALevelButtonWhoseNameIsNoNumberStoresNothing) {
    Menu_Manager& menu = mw.open();
    menu.SeriesLevel_Enabler(1);
    // The whole name has to be a number in range: "7a" is refused for its trailing letter, and
    // "99999999999" does not fit in 32 bits.
    for (const char* name : {"Level 7", "", "7a", "99999999999"}) {
        Object& odd = h.world().create(name);
        h.world().set_selected_control(&odd);
        menu.LevelBtnFunc();
    }
    // With no control selected there is no name to read, and the call must simply return.
    h.world().set_selected_control(nullptr);
    menu.LevelBtnFunc();
    EXPECT_FALSE(prefs.has_key("LevelNo_1"));
}

TEST_F(LevelSelect, ALevelIndexIsStoredAndZADoravLoadsBehindTheOverlay) {
    Menu_Manager& menu = mw.open();
    h.seconds(2.5);  // the overlay has gone
    menu.level_Index(12);
    EXPECT_EQ(prefs.get_int("LevelNo", -1), 12);
    EXPECT_TRUE(menu.Loading1->active_self());
    // The level number and the overlay are there at once, but the scene changes only when the load
    // finishes: not yet after one frame, done within a further second.
    h.frames(1);
    EXPECT_EQ(h.world().scene_name(), "MainMenu");  // the menu runs on while the load is under way
    EXPECT_GT(h.world().loading_progress(), 0.0f);
    h.seconds(1);
    EXPECT_EQ(h.world().scene_name(), "ZADorav");
}

TEST_F(LevelSelect, HoverOffHidesTheHighlightOfEveryLevelButton) {
    Menu_Manager& menu = mw.open();
    // Switches each highlight on first, so that the check after hoverOff cannot pass on buttons
    // that were never lit.
    for (auto& series : scene.levels)
        for (Object* b : series) b->child(2)->set_active(true);
    menu.hoverOff();
    for (auto& series : scene.levels)
        for (Object* b : series) EXPECT_FALSE(b->child(2)->active_self());
}

}  // namespace
}  // namespace cb::test
