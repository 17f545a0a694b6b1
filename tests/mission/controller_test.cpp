// The mission controller: start-up, the clock, the reward, failure and success, the panel buttons,
// the control modes, the rewarded-video button and stored indices outside their lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mission/VehicleFuel.h"
#include "mission/saved_keys.h"
#include "mission_scene.h"
#include "platform/log.h"

using namespace mission_test;
using cb::test::Harness;

namespace {

// Each test gets a fresh harness with the mission scene registered but not loaded. Stored values
// such as Level, WeaponNo and CarControl are read when the mission starts, so a test writes them
// before start_mission.
struct Controller : ::testing::Test {
    Harness h;
    cb::World& w = h.world();
    void SetUp() override {
        // The flag is static, so a value left by an earlier test would carry over into this one.
        Menu_Manager::isLevelSelection = false;
        register_mission_scene(w);
    }
    // Looks the object up by name on each call, so it also works after a restart has rebuilt the
    // scene.
    bool active(std::string_view name) { return object(w, name).active_self(); }
    std::string text(std::string_view name) { return object(w, name).get<cb::Text>()->text; }
};

TEST_F(Controller, FixedLevelPlacesTheStoredBusOnTheLevelsSpawnPoint) {
    // Both indices are 1 rather than 0, so falling back to the first entry could not pass this
    // test.
    h.prefs().set_int("Level", 1);
    h.prefs().set_int("WeaponNo", 1);
    start_mission(h);

    EXPECT_FALSE(active("Level0"));
    EXPECT_TRUE(active("Level1"));
    EXPECT_FALSE(active("Level2"));
    EXPECT_FALSE(active("Bus0"));
    cb::Object& bus = object(w, "Bus1");
    ASSERT_TRUE(bus.active_self());
    EXPECT_FALSE(bus.get<cb::Rigidbody>()->kinematic);
    cb::Object& spawn = object(w, "Spawn1");
    EXPECT_NEAR(ground_distance(bus, spawn), 0, 1e-3);
    EXPECT_NEAR(cb::angle_between(bus.rotation(), spawn.rotation()), 0, 0.1);
    // As a child at local position zero, the spawner travels with whichever bus was chosen.
    EXPECT_EQ(object(w, "TrafficSpawner").parent(), &bus);
    EXPECT_EQ(object(w, "TrafficSpawner").local_position(), cb::Vec3::zero());
    EXPECT_NEAR(ground_distance(object(w, "RouteAgent"), spawn), 0, 1e-3);
    EXPECT_TRUE(bus.get<cb::VehicleController>()->fuel_step) << "the buses burn fuel through the game's step";
    EXPECT_EQ(GamePlayController::instance.get(), w.find("GamePlayController")->get<GamePlayController>());
    EXPECT_FALSE(GamePlayController::isWin);
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 0u);
}

TEST_F(Controller, RandomMissionActivatesThePickUpAndKeepsTheDropOffForThePassengers) {
    // Levels 0 to 2 are the fixed ones; from 3 on the mission draws its pick-up and drop-off at
    // random.
    h.prefs().set_int("Level", 3);
    start_mission(h);
    GamePlayController& c = mission();

    // The draw differs from run to run, so the test checks its range and then builds the object
    // names from the drawn values.
    ASSERT_GE(c.Random_PickValue, 0);
    ASSERT_LT(c.Random_PickValue, 2);
    EXPECT_NE(c.Random_PickValue, c.Random_DropValue);
    const std::string pick = "Pick" + std::to_string(c.Random_PickValue);
    const std::string drop = "Drop" + std::to_string(c.Random_DropValue);
    EXPECT_TRUE(active(pick));
    EXPECT_EQ(c.OutPoint.get(), &object(w, drop));
    EXPECT_FALSE(active(drop)) << "the drop-off point waits for the passengers";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(active("Level" + std::to_string(i)));
    // The bus starts at the spawn point with the same index as the pick-up: pick-up 1 goes with
    // Spawn1.
    const std::string spawn = "Spawn" + std::to_string(c.Random_PickValue);
    EXPECT_NEAR(ground_distance(object(w, "Bus0"), object(w, spawn)), 0, 1e-3);
}

TEST(ControllerDraw, OneDropOffPointWrapsTheEqualIndexBackToZero) {
    Harness h;
    // With one point in each list both draws are 0. Stepping the drop-off on from the equal index
    // gives 1, which is past the end and wraps to 0, so here the two indices may be equal.
    register_mission_scene(h.world(), {.pick_points = 1, .drop_points = 1});
    h.prefs().set_int("Level", 4);
    start_mission(h);
    EXPECT_EQ(mission().Random_PickValue, 0);
    EXPECT_EQ(mission().Random_DropValue, 0);
    EXPECT_EQ(mission().OutPoint.get(), &object(h.world(), "Drop0"));
}

TEST_F(Controller, MusicFollowsTheStoredSwitch) {
    // A stored 1 means the music is off.
    h.prefs().set_int("MenuSound", 1);
    start_mission(h);
    auto* music = object(w, "BGmusic").get<cb::AudioSource>();
    EXPECT_TRUE(music->muted());
    EXPECT_FALSE(music->playing());

    h.prefs().set_int("MenuSound", 0);
    h.click("Restart");
    h.frames(2);
    // The restart built a new scene, so the old pointer must not be used and the source is looked
    // up again.
    music = object(w, "BGmusic").get<cb::AudioSource>();
    EXPECT_FALSE(music->muted());
    EXPECT_TRUE(music->playing());
}

TEST_F(Controller, ClockCountsRealSecondsAndRunsOnWhilePausedAndAfterFailure) {
    start_mission(h);
    // The half second keeps the count away from a whole second, where one frame more or less would
    // change the result.
    h.seconds(3.5);
    EXPECT_EQ(mission().stuntmode_timer, 3);
    EXPECT_EQ(text("timerText"), "00:03");

    ASSERT_TRUE(h.click("Paus"));
    EXPECT_EQ(w.time_scale(), 0);
    // Game time stands still here, yet the count goes on from 3.5 s to 5.5 s and shows 5.
    h.seconds(2);
    EXPECT_EQ(mission().stuntmode_timer, 5) << "the clock waits in real time";

    ASSERT_TRUE(h.click("Resume"));
    mission().OnLevelFail();
    h.seconds(2);
    EXPECT_EQ(mission().stuntmode_timer, 7);
    EXPECT_EQ(text("timerText"), "00:07");

    // The win freezes the count at once, so the three seconds that follow add nothing.
    mission().OnLevelComplete();
    h.seconds(3);
    EXPECT_EQ(mission().stuntmode_timer, 7) << "only the win stops the clock";
}

TEST(ClockText, PadsMinutesAndSecondsToTwoDigits) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Minutes never roll over into hours: 6061 s is 101 minutes and 1 second, "101:01". The width
    // of two is only a minimum, and for -1 both fields carry the sign.
    const Case cases[] = {{0, "00:00"},     {1, "00:01"},       {59, "00:59"},   {60, "01:00"},   {200, "03:20"},
                          {599, "09:59"},   {3599, "59:59"},    {3600, "60:00"}, {5999, "99:59"}, {6000, "100:00"},
                          {6061, "101:01"}, {60000, "1000:00"}, {-1, "-01:-01"}};
    for (const Case& c : cases) EXPECT_EQ(mission_clock_text(c.seconds), c.text) << c.seconds << " s";
}

// One row of the reward table: the stored level, the clock in seconds and the penalty going in,
// then the label text before the penalty and the coins paid after it.
struct RewardCase {
    int level;
    float clock;
    int penalty;
    const char* before_penalty;
    int paid;
};

// The reward is a base divided by the clock's whole seconds, with the fraction dropped. The fixed
// levels use 1,100,000, so 200 s gives 5500; a random mission has a larger base, and 1,750,000
// over 300 s gives 5833.
class Reward : public Controller, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Reward, DividesTheBaseByTheClockAndTakesThePenaltyOff) {
    const RewardCase& rc = GetParam();
    h.prefs().set_int("Level", rc.level);
    // A balance above zero shows that the reward is added to the total and does not replace it.
    h.prefs().set_int("TotalCoins", 1000);
    start_mission(h);
    // The clock is set by hand after the start, and Complete() is called directly without the
    // two-second wait of a win, so no tick can change the divisor in between.
    mission().stuntmode_timer = rc.clock;
    mission().Palenty = rc.penalty;
    mission().Complete();

    // This label keeps the reward before the penalty; the total on the win panel shows what is
    // left of it.
    EXPECT_EQ(text("coinstxt"), rc.before_penalty);
    EXPECT_EQ(mission().Coins, rc.paid);
    EXPECT_EQ(text("TotalCoins_winpanel"), std::to_string(rc.paid));
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 1000 + rc.paid);
    EXPECT_EQ(text("PalentyText"), "-" + std::to_string(rc.penalty));
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_TRUE(active("TotalTextPanel"));
}

// The edge rows: a clock of 0 pays nothing instead of dividing by zero, a penalty of 6000 against
// 5500 pays 0 and not -500, and 7.9 s counts as 7, giving 1,100,000 / 7 = 157142.
INSTANTIATE_TEST_SUITE_P(Table, Reward,
                         ::testing::Values(RewardCase{0, 200, 100, "5500", 5400},  // 03:20, two hits
                                           RewardCase{2, 200, 0, "5500", 5500},
                                           RewardCase{3, 300, 0, "5833", 5833},  // random mission
                                           RewardCase{7, 300, 50, "5833", 5783},
                                           RewardCase{1, 0, 0, "0", 0},                 // a clock of 0
                                           RewardCase{0, 200, 6000, "5500", 0},         // penalty above reward
                                           RewardCase{0, 7.9f, 0, "157142", 157142}));  // whole seconds

TEST_F(Controller, WinShowsTheResultTwoSecondsLaterWithClockAndPassengers) {
    h.prefs().set_int("Level", 0);
    start_mission(h);
    // Four whole seconds have been counted when the win comes; the remaining half second is
    // dropped.
    h.seconds(4.5);
    PassengerController::instance->TotolPassenger = 3;
    mission().Palenty = 50;
    mission().OnLevelComplete();

    EXPECT_TRUE(GamePlayController::isWin);
    EXPECT_TRUE(object(w, "BGmusic").get<cb::AudioSource>()->muted());
    // The win mutes the music only; the jingle has its own source and must stay audible.
    auto* jingle = object(w, "LevelCompleteSound").get<cb::AudioSource>();
    EXPECT_TRUE(jingle->playing());
    EXPECT_FALSE(jingle->muted());

    // 1.9 s and a further 0.2 s bracket the two-second delay before the result.
    h.seconds(1.9);
    EXPECT_FALSE(active("CompletePanel"));
    h.seconds(0.2);
    EXPECT_TRUE(active("CompletePanel"));
    // Still the time of the win, although about two seconds have passed since.
    EXPECT_EQ(text("Timetxt_WinPanel"), "00:04");
    EXPECT_EQ(text("TotalPassenger"), "3");
    // 1,100,000 / 4 = 275000. The penalty of 50 is missing from this label but taken off the
    // stored total below.
    EXPECT_EQ(text("coinstxt"), "275000");
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 274950);
    EXPECT_EQ(h.prefs().get_int("Level"), 1);
}

TEST_F(Controller, LevelRisesOncePerMissionAndStopsAtThree) {
    h.prefs().set_int("Level", 0);
    // The store carries over from one mission to the next, so each start uses the level the last
    // win left. At 3, the random mission, it stays.
    const int expected[] = {1, 2, 3, 3, 3};
    for (int level_after : expected) {
        start_mission(h);
        mission().stuntmode_timer = 100;
        mission().OnLevelComplete();
        // Long enough for the delayed result, after which the new level must be in the store.
        h.seconds(2.1);
        EXPECT_EQ(h.prefs().get_int("Level"), level_after);
    }
}

TEST_F(Controller, FailureAfterAWinIsIgnored) {
    start_mission(h);
    mission().OnLevelComplete();
    // The failure comes during the two-second wait for the result, when the win already counts but
    // its panel is not up yet.
    mission().OnLevelFail();
    EXPECT_FALSE(active("failPanel"));
    EXPECT_FALSE(active("TotalTextPanel"));
}

TEST_F(Controller, WinAfterAFailureStillPaysAndShowsTheResult) {
    start_mission(h);
    // The order is not symmetrical: a win blocks a later failure, but a failure does not block a
    // later win.
    mission().OnLevelFail();
    EXPECT_TRUE(active("failPanel"));
    EXPECT_TRUE(active("TotalTextPanel"));
    EXPECT_EQ(w.time_scale(), 1) << "a failure leaves the game running";

    // Overrides the running clock so the reward is known: 1,100,000 / 200 = 5500, paid into an
    // empty store without a penalty.
    mission().stuntmode_timer = 200;
    mission().OnLevelComplete();
    h.seconds(2.1);
    EXPECT_TRUE(active("CompletePanel"));
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 5500);
}

TEST_F(Controller, FuelFailureFiresOnceEvenWhenTheFuelRisesAndFallsAgain) {
    start_mission(h);
    // The fuel level is checked as frames pass, so the failure needs a frame to appear.
    mission().currentFuelValue = 0;
    h.frames(1);
    EXPECT_TRUE(active("failPanel"));
    // LevelFail is true while the fuel failure can still fire and false once it has, the reverse
    // of what its name suggests.
    EXPECT_FALSE(mission().LevelFail);

    // The panel is hidden by hand, so a second failure would be noticed by its coming back.
    object(w, "failPanel").set_active(false);
    mission().currentFuelValue = 0.5f;
    h.frames(2);
    mission().currentFuelValue = 0;
    h.frames(2);
    EXPECT_FALSE(active("failPanel"));
}

TEST_F(Controller, GaugesAndTopBarFollowFuelAndCoins) {
    start_mission(h);
    // The top bar shows a negative total as it is stored, without raising it to 0.
    h.prefs().set_int("TotalCoins", -7);
    mission().currentFuelValue = 0.25f;
    h.frames(3);  // at least one physics step
    // Both bars take the fuel value directly as their fill fraction.
    EXPECT_FLOAT_EQ(object(w, "hudFuelBar").get<cb::Image>()->fill_amount, 0.25f);
    EXPECT_FLOAT_EQ(object(w, "FuelBar").get<cb::Image>()->fill_amount, 0.25f);
    EXPECT_EQ(text("TotalCoinsText_Topbar"), "-7");
}

TEST_F(Controller, PauseAndResumeButtons) {
    start_mission(h);
    ASSERT_TRUE(h.click("Paus"));
    EXPECT_TRUE(active("pausPanel"));
    EXPECT_TRUE(active("TotalTextPanel"));
    EXPECT_EQ(w.time_scale(), 0);
    // The click must work at time scale 0, or a paused game could not be resumed.
    ASSERT_TRUE(h.click("Resume"));
    EXPECT_FALSE(active("pausPanel"));
    EXPECT_FALSE(active("TotalTextPanel"));
    EXPECT_EQ(w.time_scale(), 1);
}

TEST_F(Controller, CancelSwapsTheRevivePanelForTheFailPanelAndReviveDoesNothing) {
    start_mission(h);
    // The test opens the panel itself, then clicks two buttons that must leave panels and time
    // scale as they are.
    object(w, "revivePanel").set_active(true);
    ASSERT_TRUE(h.click("Revive"));
    ASSERT_TRUE(h.click("Other"));
    EXPECT_TRUE(active("revivePanel"));
    EXPECT_FALSE(active("failPanel"));
    EXPECT_EQ(w.time_scale(), 1);

    ASSERT_TRUE(h.click("Cancel"));
    EXPECT_FALSE(active("revivePanel"));
    EXPECT_TRUE(active("failPanel"));
    EXPECT_TRUE(active("TotalTextPanel"));
}

TEST_F(Controller, HomeClearsTheLevelSelectionFlagAndNextKeepsIt) {
    struct Case {
        const char* button;
        bool flag_after;
    };
    for (const Case c : {Case{"Home", false}, Case{"Next", true}}) {
        // The previous case ended in the menu scene, so each case starts a new mission.
        start_mission(h);
        // Pausing first sets the time scale to 0, so the check below proves that the button sets
        // it back before the menu loads.
        ASSERT_TRUE(h.click("Paus"));
        // Set after the mission has started, so any change comes from the button. The flag makes
        // the menu open on the level panel, which is why Next must keep it and Home must clear it.
        Menu_Manager::isLevelSelection = true;
        ASSERT_TRUE(h.click(c.button));
        EXPECT_EQ(w.time_scale(), 1) << c.button;
        EXPECT_EQ(Menu_Manager::isLevelSelection, c.flag_after) << c.button;
        // The click only requests the scene; the change takes place in the next frame.
        h.frames(1);
        EXPECT_EQ(w.scene_name(), "MainMenu") << c.button;
    }
}

TEST_F(Controller, RestartStartsTheMissionAfresh) {
    start_mission(h);
    mission().Palenty = 150;
    // The restart comes while the result of the win is still pending. isWin is static and survives
    // the reload, so the new mission has to clear it itself.
    mission().OnLevelComplete();
    ASSERT_TRUE(h.click("Restart"));
    h.frames(2);
    EXPECT_EQ(w.scene_name(), "Scene_01");
    EXPECT_EQ(mission().Palenty, 0);
    EXPECT_FALSE(GamePlayController::isWin);
    // True means that the fuel failure is armed again.
    EXPECT_TRUE(mission().LevelFail);
}

TEST_F(Controller, ControlModeHighlightsOneButtonAndIsStored) {
    h.prefs().set_int("CarControl", 2);
    start_mission(h);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(active("Hover" + std::to_string(i)), i == 2) << i;
    EXPECT_EQ(object(w, "MobileControls").get<cb::MobileControls>()->control_mode(), 2);

    // The setter has to keep three things in step: the highlight, the stored mode and the control
    // selector.
    mission().carControll_Setter(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(active("Hover" + std::to_string(i)), i == 0) << i;
    EXPECT_EQ(h.prefs().get_int("CarControl"), 0);
    EXPECT_EQ(object(w, "MobileControls").get<cb::MobileControls>()->control_mode(), 0);
}

TEST_F(Controller, RewardedVideoNeedsANetwork) {
    start_mission(h);
    // The reachability is read at the call, so it can be changed in the middle of a mission.
    h.device().set_reachability(cb::Reachability::none);
    mission().ShowRewardedVideo();
    EXPECT_FALSE(h.prefs().has_key("RewardID"));

    h.device().set_reachability(cb::Reachability::carrier_data);
    mission().ShowRewardedVideo();
    EXPECT_TRUE(h.prefs().has_key("RewardID"));
    // The value written is 0, the same as a missing key would commonly read, so the has_key check
    // above is what proves the write.
    EXPECT_EQ(h.prefs().get_int("RewardID"), 0);
}

TEST(ControllerAds, RewardedVideoArmsTheCoinRewardThroughTheAdLayer) {
    Harness h;
    register_mission_scene(h.world(), {.ad_layer = true});
    start_mission(h);
    // The ad object must exist before the call, or the keys it writes could not appear.
    ASSERT_TRUE(AdsLoader::instance);
    h.device().set_reachability(cb::Reachability::none);
    mission().ShowRewardedVideo();
    EXPECT_FALSE(h.prefs().has_key("FreeCash"));

    h.device().set_reachability(cb::Reachability::local_network);
    mission().ShowRewardedVideo();
    // The controller's reward number and the ad layer's two free-cash keys must all be set by the
    // one call.
    EXPECT_EQ(h.prefs().get_int("RewardID"), 0);
    EXPECT_EQ(h.prefs().get_int("FreeCash"), 1);
    EXPECT_EQ(h.prefs().get_string("IsFreeCash"), "Yes");
}

TEST_F(Controller, FuelOkButtonIsInteractableAgainInTheNextMission) {
    start_mission(h);
    auto* ok = object(w, "FuelOkButton").get<cb::Button>();
    mission().Buy_Fuel();
    // The button is switched off after one purchase request, and this state must not reach the
    // next mission.
    EXPECT_FALSE(ok->interactable);
    EXPECT_TRUE(mission().isFuelTrigger);
    h.click("Restart");
    h.frames(2);
    // Looked up again because the restart replaced the scene; the earlier pointer belongs to the
    // old button.
    EXPECT_TRUE(object(w, "FuelOkButton").get<cb::Button>()->interactable);
}

// Stored indices outside the scene's lists fall back to entry 0 with one error line.

TEST_F(Controller, BusIndexOutsideTheListDrivesBusZero) {
    // The level is valid, so the single error counted below can only come from the bus index.
    h.prefs().set_int("Level", 0);
    h.prefs().set_int("WeaponNo", 9);
    start_mission(h);
    EXPECT_TRUE(active("Bus0"));
    // What depends on the bus must follow the fallback too, not the stored index.
    EXPECT_EQ(object(w, "TrafficSpawner").parent(), &object(w, "Bus0"));
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
    EXPECT_TRUE(h.log().contains(cb::LogLevel::error, "WeaponNo"));
}

TEST_F(Controller, NegativeLevelUsesTheFirstLevelAndSpawnPoint) {
    h.prefs().set_int("Level", -2);
    start_mission(h);
    EXPECT_TRUE(active("Level0"));
    EXPECT_NEAR(ground_distance(object(w, "Bus0"), object(w, "Spawn0")), 0, 1e-3);
    // The level index picks both the level and the spawn point, yet a bad value is reported only
    // once.
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
    EXPECT_TRUE(h.log().contains(cb::LogLevel::error, "Level"));
}

TEST(ControllerLists, ShortListsFallBackWithoutReadingOutside) {
    Harness h;
    register_mission_scene(h.world(), {.levels = 1, .spawn_points = 1, .hovers = 2});
    // Both values are valid in themselves, but the lists are shorter: level 2 with a single level,
    // and mode 3 with two highlights.
    h.prefs().set_int("Level", 2);
    h.prefs().set_int("CarControl", 3);
    start_mission(h);
    cb::World& w = h.world();
    EXPECT_TRUE(object(w, "Level0").active_self());
    EXPECT_NEAR(ground_distance(object(w, "Bus0"), object(w, "Spawn0")), 0, 1e-3);
    // A valid mode without a highlight of its own falls back to the first, unlike a mode outside 0
    // to 3, which highlights nothing.
    EXPECT_TRUE(object(w, "Hover0").active_self());
    EXPECT_FALSE(object(w, "Hover1").active_self());
    // The fallback affects only what is shown; the player's stored choice stays 3.
    EXPECT_EQ(h.prefs().get_int("CarControl"), 3);
}

TEST_F(Controller, ControlModeOutsideZeroToThreeHighlightsNothing) {
    h.prefs().set_int("CarControl", 1);
    start_mission(h);
    auto* controls = object(w, "MobileControls").get<cb::MobileControls>();
    ASSERT_EQ(controls->control_mode(), 1);
    // Clears whatever start-up logged, so the count at the end covers the setter alone.
    h.log().clear();

    mission().carControll_Setter(7);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(active("Hover" + std::to_string(i))) << i;
    EXPECT_EQ(controls->control_mode(), 1) << "the control selector ignores the value";
    // The value is stored even though the selector keeps mode 1, so the store and the active mode
    // differ from here on.
    EXPECT_EQ(h.prefs().get_int("CarControl"), 7);
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
}

TEST(ControllerLists, EmptyPickAndDropListsLeaveTheRandomMissionWithoutPoints) {
    Harness h;
    register_mission_scene(h.world(), {.pick_points = 0, .drop_points = 0});
    h.prefs().set_int("Level", 3);
    start_mission(h);
    // With nothing to draw from, the drop-off reference stays empty, and the bus must still be set
    // up.
    EXPECT_TRUE(mission().OutPoint.empty());
    EXPECT_TRUE(object(h.world(), "Bus0").active_self());
    // Two lists are empty, so the test asks for at least one error and leaves the exact number
    // open.
    EXPECT_GE(h.log().count(cb::LogLevel::error), 1u);
}

TEST(ControllerLists, MissingPassengerGroupShowsNoPassengers) {
    Harness h;
    register_mission_scene(h.world(), {.passenger_group = false});
    start_mission(h);
    // The store holds no level, so the fixed base applies: 1,100,000 / 100 = 11000. The missing
    // group must not stop the payment.
    mission().stuntmode_timer = 100;
    mission().Complete();
    EXPECT_EQ(object(h.world(), "TotalPassenger").get<cb::Text>()->text, "0");
    EXPECT_EQ(h.prefs().get_int("TotalCoins"), 11000);
    EXPECT_EQ(h.log().count(cb::LogLevel::error), 1u);
}

}  // namespace
