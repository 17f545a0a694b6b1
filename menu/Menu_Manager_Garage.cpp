// Menu_Manager: the garage, a carousel of buses bought with coins.
#include "menu/Menu_Manager.h"
#include "menu/Menu_Manager_parts.h"
#include "mission/saved_keys.h"

#include "ads/AdsLoader.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"

using namespace menu_parts;

// Garage ---------------------------------------------------------------------------------------

cb::Text* Menu_Manager::info_label(std::int32_t g) const {
    // Each missing link gives null: an index outside the list, an empty reference, no child 1 or
    // no text on it. Callers have to test the result.
    if (g < 0 || static_cast<std::size_t>(g) >= InfoPanel.size()) return nullptr;
    cb::Object* label = child_of(InfoPanel[static_cast<std::size_t>(g)].get(), 1);
    return label ? label->get<cb::Text>() : nullptr;
}

// Puts a fresh copy of the template on show and remembers it in DestroyedObject. It does not
// remove the previous copy, so a caller must destroy that first.
void Menu_Manager::show_model(std::int32_t g) {
    if (g < 0 || static_cast<std::size_t>(g) >= StoreObject.size()) return;
    const cb::Object* model = StoreObject[static_cast<std::size_t>(g)].get();
    if (!model) return;
    // Templates may be kept inactive in the scene; the model on show is always visible.
    cb::Object& shown = world().copy(*model);
    shown.set_active(true);
    DestroyedObject = &shown;
}

void Menu_Manager::hide_info_panels() {
    for (std::size_t i = 0; i < StoreObject.size() && i < InfoPanel.size(); ++i) set_shown(InfoPanel[i], false);
}

// Only switches Lock, Buybtn and SelectBtn on, never off, so the callers hide all three
// beforehand.
void Menu_Manager::show_bus_state(std::int32_t g) {
    if (g < 0 || static_cast<std::size_t>(g) >= InfoPanel.size()) return;
    cb::Object* panel = InfoPanel[static_cast<std::size_t>(g)].get();
    if (!panel) return;
    // The panel's object name is the preference key that BuyConfirm sets to 1. Renaming the object
    // in the scene would lose track of buses already bought.
    const std::int32_t owned = world().prefs().get_int(panel->name());
    if (owned != 1) panel->set_active(true);
    cb::Text* label = info_label(g);
    if (owned != 0) {
        if (label) label->text = "OWN";
        set_shown(SelectBtn, true);
    } else {
        set_shown(Lock, true);
        set_shown(Buybtn, true);
        // This text is more than display: BuyBtnFunc reads the price back from the label.
        if (label && static_cast<std::size_t>(g) < CarPrice.size()) label->text = CarPrice[static_cast<std::size_t>(g)];
    }
}

void Menu_Manager::Rightbtn() {
    const auto buses = static_cast<std::int32_t>(StoreObject.size());
    // With three buses the limit is 1, so a step is allowed from 0 and 1 but not from 2. The count
    // is signed, so an empty list gives -2 and no step, where an unsigned value would wrap round.
    if (GunCounter <= buses - 2) {
        set_shown(StoreLeftbtn, true);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, false);
        // Has to happen before show_model overwrites the reference, or the old copy would stay in
        // the scene with nothing here pointing to it.
        if (cb::Object* shown = DestroyedObject.get()) world().destroy(*shown);
        ++GunCounter;
        hide_info_panels();
        show_model(GunCounter);
        show_bus_state(GunCounter);
    }
    // Tested after the step, so the arrow disappears on reaching the last bus: with three buses,
    // index 2 is above 1.
    if (GunCounter > buses - 2) set_shown(StoreRightbtn, false);
}

void Menu_Manager::LeftBtn() {
    if (GunCounter != 0) {
        set_shown(StoreRightbtn, true);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, false);
        if (cb::Object* shown = DestroyedObject.get()) world().destroy(*shown);
        --GunCounter;
        hide_info_panels();
        show_model(GunCounter);
        show_bus_state(GunCounter);
    }
    // Comes after show_bus_state in order to override the Lock and Buybtn it may just have shown
    // for this bus.
    if (GunCounter == 0) {
        // The first bus is always selectable, owned or not.
        set_shown(StoreLeftbtn, false);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, true);
    }
}

void Menu_Manager::BuyBtnFunc() {
    // The price comes from the label, not from CarPrice. A missing label counts as empty text, and
    // that, like "OWN", is no number and ends the purchase with a log entry.
    const cb::Text* label = info_label(GunCounter);
    const std::string text = label ? label->text : std::string();
    const std::optional<std::int32_t> asked = parse_decimal(text);
    if (!asked) {
        world().log().error("Bus " + std::to_string(GunCounter) + " cannot be bought: its price label \"" + text +
                            "\" is not a whole number");
        return;
    }
    // Kept in the member because BuyConfirm runs later, from a separate button, and charges this
    // amount.
    price = *asked;
    // A balance equal to the price is enough.
    if (price <= world().prefs().get_int(saved_keys::TotalCoins))
        set_shown(BuyConfirmationDialog, true);
    else
        set_shown(NoCash, true);
}

// Relies on BuyBtnFunc having set the price for the bus now shown, as both ownership and label are
// written for the current GunCounter.
void Menu_Manager::BuyConfirm() {
    cb::Prefs& prefs = world().prefs();
    if (GunCounter >= 0 && static_cast<std::size_t>(GunCounter) < InfoPanel.size())
        if (const cb::Object* panel = InfoPanel[static_cast<std::size_t>(GunCounter)].get())
            prefs.set_int(panel->name(), 1);
    const std::int32_t coins = saved_keys::pay_price(prefs, price);
    if (TotalCoinstxt) TotalCoinstxt->text = std::to_string(coins);
    set_shown(Lock, false);
    set_shown(Buybtn, false);
    set_shown(SelectBtn, true);
    set_shown(BuyConfirmationDialog, false);
    if (cb::Text* label = info_label(GunCounter)) label->text = "OWN";
}

void Menu_Manager::Nocashwait() { set_shown(NoCash, false); }

void Menu_Manager::SelectionBtn() {
    show_loading();
    // Stores the carousel index, so changing the order of StoreObject changes which bus a saved
    // number means.
    world().prefs().set_int(saved_keys::WeaponNo, GunCounter);
    world().load_scene("Scene_01");
}

// Reloading runs on_start again and puts the carousel back to its starting index; purchases
// remain, as they are kept in the preferences.
void Menu_Manager::storebackbtn() { world().reload_scene(); }

void Menu_Manager::ShowRewardedVideo() {
    if (world().device().reachability() == cb::Reachability::none) return;
    // Written before the advertisement is requested, so the value is already in place when
    // FreeCash runs.
    world().prefs().set_int(saved_keys::RewardID, 0);
    if (AdsLoader::instance) AdsLoader::instance->FreeCash();
}

void Menu_Manager::Coins_Reward() { saved_keys::pay_garage_reward(world().prefs()); }
