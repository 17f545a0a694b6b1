/*
 * Drives the menu's bus carousel, its purchases and its coin rewards by calling the Menu_Manager
 * handlers directly, then checks the live objects, the stored preferences and the log. Starting
 * balances, prices and the start position are set before mw.open(), which starts the menu on them.
 * GunCounter holds the carousel position, and DestroyedObject the model on show for it, a copy of
 * a hidden template. Buying takes two calls: BuyBtnFunc compares the balance with the price and
 * opens one of two dialogs, and BuyConfirm takes the coins and records the bus as owned.
 */
#include <gtest/gtest.h>

#include <limits>

#include "menu_scene.h"
#include "platform/prefs.h"

namespace cb::test {
namespace {

struct Garage : ::testing::Test {
    // Has to stay the first member: the references below are bound from it, and members are
    // initialised in the order of their declaration.
    MenuWorld mw;
    Harness& h = mw.h;
    MenuScene& scene = mw.scene;
    Prefs& prefs = h.prefs();

    // Child 1 of a bus's info panel carries its text: the price while the bus is for sale, "OWN"
    // once it is bought.
    const std::string& label(std::size_t bus) const { return scene.info[bus]->child(1)->get<Text>()->text; }
    // The models of the carousel now in the scene (copies of the templates).
    int models_shown(const std::string& name) {
        int n = 0;
        // The last character of the name picks the template to leave out, so "Bus2" skips
        // models[2]; the name must therefore end in the digit of an existing template. A model
        // already on its way out does not count either.
        for (Object* o : h.world().objects())
            if (o->name() == name && o != scene.models[static_cast<std::size_t>(name.back() - '0')] && !o->destroying())
                ++n;
        return n;
    }
};

// False for an empty reference as well as for a hidden object, so a false result alone does not
// tell the two apart.
bool shown(const Ref<Object>& o) { return o && o->active_self(); }

TEST_F(Garage, StartUpShowsTheCurrentModelAtItsTemplatesPlace) {
    Menu_Manager& menu = mw.open();
    ASSERT_TRUE(menu.DestroyedObject);
    EXPECT_NE(menu.DestroyedObject.get(), scene.models[0]);
    EXPECT_EQ(menu.DestroyedObject->name(), "Bus0");
    EXPECT_EQ(menu.DestroyedObject->position(), scene.models[0]->position());
    EXPECT_TRUE(menu.DestroyedObject->active_self());  // shown, though its template is kept hidden
    EXPECT_FALSE(scene.models[0]->active_self());
    // Arrows, panels, lock and buttons keep the scene's state.
    EXPECT_TRUE(shown(menu.StoreLeftbtn));
    EXPECT_TRUE(shown(menu.Buybtn));
}

TEST_F(Garage, TheRightArrowWalksToTheLastBusAndThenOnlyHidesItself) {
    Menu_Manager& menu = mw.open();
    // Hidden by hand first, so that finding it shown after the step proves that Rightbtn brought
    // it back.
    menu.StoreLeftbtn->set_active(false);
    menu.Rightbtn();
    h.frames(1);
    EXPECT_EQ(menu.GunCounter, 1);
    EXPECT_EQ(menu.DestroyedObject->name(), "Bus1");
    EXPECT_EQ(models_shown("Bus0"), 0);
    EXPECT_TRUE(shown(menu.StoreLeftbtn));
    EXPECT_TRUE(shown(menu.StoreRightbtn));
    // Bus 1 is for sale: its panel with the price, the lock and the buy button.
    EXPECT_TRUE(scene.info[1]->active_self());
    EXPECT_FALSE(scene.info[0]->active_self());
    EXPECT_EQ(label(1), "500");
    EXPECT_TRUE(shown(menu.Lock));
    EXPECT_TRUE(shown(menu.Buybtn));
    EXPECT_FALSE(shown(menu.SelectBtn));

    menu.Rightbtn();
    h.frames(1);
    EXPECT_EQ(menu.GunCounter, 2);
    EXPECT_EQ(menu.DestroyedObject->name(), "Bus2");
    EXPECT_FALSE(shown(menu.StoreRightbtn));
    EXPECT_EQ(models_shown("Bus1"), 0);

    // The previous step hid this arrow. Showing it again lets the extra press at the last bus
    // prove that it hides the arrow itself, while the counter stays at 2 and the model is the same
    // object, not a new copy.
    menu.StoreRightbtn->set_active(true);
    Object* model = menu.DestroyedObject.get();
    menu.Rightbtn();
    EXPECT_EQ(menu.GunCounter, 2);
    EXPECT_EQ(menu.DestroyedObject.get(), model);
    EXPECT_FALSE(shown(menu.StoreRightbtn));
}

TEST_F(Garage, TheLeftArrowAtTheFirstBusOnlyPutsItInItsSelectState) {
    Menu_Manager& menu = mw.open();
    Object* model = menu.DestroyedObject.get();
    // At position 0 there is nothing to step to, yet the press still refreshes the buttons: the
    // buy button that start-up left showing gives way to select.
    menu.LeftBtn();
    EXPECT_EQ(menu.GunCounter, 0);
    EXPECT_EQ(menu.DestroyedObject.get(), model);
    EXPECT_FALSE(shown(menu.StoreLeftbtn));
    EXPECT_FALSE(shown(menu.Lock));
    EXPECT_FALSE(shown(menu.Buybtn));
    EXPECT_TRUE(shown(menu.SelectBtn));
}

// The price itself is enough: 500 coins against 500 opens the confirmation, and paying leaves 0.
// Reading the balance with a default of -1 tells a stored 0 from a missing key.
TEST_F(Garage, BuyingWithExactlyThePriceOpensTheDialogAndConfirmingPays) {
    prefs.set_int("TotalCoins", 500);
    Menu_Manager& menu = mw.open();
    menu.Rightbtn();
    menu.BuyBtnFunc();
    EXPECT_EQ(menu.price, 500);
    EXPECT_TRUE(shown(menu.BuyConfirmationDialog));
    EXPECT_FALSE(shown(menu.NoCash));
    menu.BuyConfirm();
    EXPECT_EQ(prefs.get_int("TotalCoins", -1), 0);
    EXPECT_EQ(menu.TotalCoinstxt->text, "0");
    EXPECT_EQ(prefs.get_int("BusOwned1"), 1);
    EXPECT_FALSE(shown(menu.BuyConfirmationDialog));
    EXPECT_FALSE(shown(menu.Lock));
    EXPECT_FALSE(shown(menu.Buybtn));
    EXPECT_TRUE(shown(menu.SelectBtn));
    // Right after the purchase the panel stays up and says so.
    EXPECT_TRUE(scene.info[1]->active_self());
    EXPECT_EQ(label(1), "OWN");
}

TEST_F(Garage, OneCoinShortShowsTheNoCashPanel) {
    // One below the price of 500, the nearest balance that must be refused; nothing is taken and
    // no ownership key is written.
    prefs.set_int("TotalCoins", 499);
    Menu_Manager& menu = mw.open();
    menu.Rightbtn();
    menu.BuyBtnFunc();
    EXPECT_TRUE(shown(menu.NoCash));
    EXPECT_FALSE(shown(menu.BuyConfirmationDialog));
    EXPECT_EQ(prefs.get_int("TotalCoins"), 499);
    EXPECT_FALSE(prefs.has_key("BusOwned1"));
    menu.Nocashwait();
    EXPECT_FALSE(shown(menu.NoCash));
}

TEST_F(Garage, ANegativeBalanceBuysNothingEvenAtPriceZero) {
    prefs.set_int("TotalCoins", -3);
    Menu_Manager& menu = mw.open();
    // The comparison is plain balance against price: -3 is less than 0, so even a free bus is
    // refused.
    menu.BuyBtnFunc();  // bus 0 costs 0
    EXPECT_TRUE(shown(menu.NoCash));
}

TEST_F(Garage, ABoughtBusRevisitedShowsNoPanelAndTheSelectButton) {
    prefs.set_int("TotalCoins", 2000);
    Menu_Manager& menu = mw.open();
    menu.Rightbtn();
    menu.BuyBtnFunc();
    menu.BuyConfirm();
    // Stepping away and back separates the two states of an owned bus: the panel that stayed up
    // right after the purchase is now hidden, though its label still reads "OWN". The balance of
    // 1500 is 2000 less a single payment of 500.
    menu.LeftBtn();
    EXPECT_FALSE(scene.info[1]->active_self());
    menu.Rightbtn();
    EXPECT_EQ(menu.GunCounter, 1);
    EXPECT_FALSE(scene.info[1]->active_self());
    EXPECT_TRUE(shown(menu.SelectBtn));
    EXPECT_FALSE(shown(menu.Lock));
    EXPECT_FALSE(shown(menu.Buybtn));
    EXPECT_EQ(label(1), "OWN");
    EXPECT_EQ(prefs.get_int("TotalCoins"), 1500);
}

TEST_F(Garage, APriceLabelThatIsNoNumberOpensNeitherDialog) {
    scene.prices = {"0", "five hundred", "1200"};
    // Far more than any price here, so a lack of coins cannot be the reason that no dialog opens.
    // The unreadable price leaves exactly one error, which quotes the text.
    prefs.set_int("TotalCoins", 100000);
    Menu_Manager& menu = mw.open();
    menu.Rightbtn();
    menu.BuyBtnFunc();
    EXPECT_FALSE(shown(menu.BuyConfirmationDialog));
    EXPECT_FALSE(shown(menu.NoCash));
    EXPECT_EQ(h.log().count(LogLevel::error), 1u);
    EXPECT_TRUE(h.log().contains(LogLevel::error, "\"five hundred\""));
}

TEST_F(Garage, SelectOnTheThirdBusStoresItAndLoadsTheMission) {
    Menu_Manager& menu = mw.open();
    // Lets the start-up overlay go first, so that Loading1 being active below is the work of
    // SelectionBtn.
    h.seconds(2.5);
    menu.Rightbtn();
    menu.Rightbtn();
    menu.SelectionBtn();
    EXPECT_EQ(prefs.get_int("WeaponNo", -1), 2);
    EXPECT_TRUE(menu.Loading1->active_self());
    h.frames(1);
    EXPECT_EQ(h.world().scene_name(), "Scene_01");
}

TEST_F(Garage, LeavingTheGarageReloadsTheMenu) {
    Menu_Manager& menu = mw.open();
    menu.Rightbtn();
    menu.storebackbtn();
    h.frames(2);
    EXPECT_EQ(h.world().scene_name(), "MainMenu");
    // Read through scene.menu because the reload builds another Menu_Manager; the reference taken
    // from mw.open() belongs to the earlier one. The step to bus 1 before leaving makes the 0 here
    // meaningful.
    EXPECT_EQ(scene.menu->GunCounter, 0);  // a new menu, built from the scene again
}

TEST_F(Garage, CoinsRewardAddsAHundred) {
    prefs.set_int("TotalCoins", 5);
    Menu_Manager& menu = mw.open();
    menu.Coins_Reward();
    // The stored balance changes within the call, 5 + 100 = 105, while the label is checked a
    // frame later.
    EXPECT_EQ(prefs.get_int("TotalCoins"), 105);
    h.frames(1);
    EXPECT_EQ(menu.TotalCoinstxt->text, "105");
}

// The reward and a purchase go through the ledger's saturating sum: a balance at the end of the
// 32-bit range stays there instead of wrapping round to a debt (or a fortune).
TEST_F(Garage, TheLedgerStopsAtTheEndsOfItsRange) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Only 50 below the top, so the reward of 100 would overshoot by 50 and is cut to kMax.
    prefs.set_int("TotalCoins", kMax - 50);
    Menu_Manager& menu = mw.open();
    menu.Coins_Reward();
    EXPECT_EQ(prefs.get_int("TotalCoins"), kMax);

    prefs.set_int("TotalCoins", std::numeric_limits<std::int32_t>::min() + 10);
    // BuyBtnFunc would refuse a negative balance, so the price is set by hand and BuyConfirm
    // called alone. Taking 500 from a balance 10 above the minimum would pass the end by 490, so
    // the result is the minimum.
    menu.price = 500;
    menu.BuyConfirm();
    EXPECT_EQ(prefs.get_int("TotalCoins"), std::numeric_limits<std::int32_t>::min());
}

TEST_F(Garage, TheRewardedVideoArmsTheCoinRewardWhenOnline) {
    Menu_Manager& menu = mw.open();
    menu.ShowRewardedVideo();
    // The reward stored is number 0, so the default of -1 is needed to tell it from a key that was
    // never written.
    EXPECT_EQ(prefs.get_int("RewardID", -1), 0);
    EXPECT_EQ(prefs.get_int("FreeCash"), 1);  // the ad layer marks the reward as pending
}

TEST_F(Garage, TheRewardedVideoDoesNothingOffline) {
    Menu_Manager& menu = mw.open();
    // The network goes away after the menu has opened, so the connection has to be looked up at
    // the press, not remembered from start-up.
    h.device().set_reachability(Reachability::none);
    menu.ShowRewardedVideo();
    EXPECT_FALSE(prefs.has_key("RewardID"));
    EXPECT_FALSE(prefs.has_key("FreeCash"));
}

TEST_F(Garage, AMenuStartedAtAnotherBusShowsThatModel) {
    // Uses a world of its own and leaves the fixture's unopened; start_counter must be set before
    // open() builds the scene.
    MenuWorld fresh;
    fresh.scene.start_counter = 2;
    Menu_Manager& menu = fresh.open();
    EXPECT_EQ(menu.DestroyedObject->name(), "Bus2");
}

}  // namespace
}  // namespace cb::test
