/*
 * Runs one mission from scene start to payout. on_start reads the saved level, bus and control
 * mode, places the bus and starts the clock; on_frame then watches currentFuelValue, which the
 * fuel step writes, and fires the failure once. A win stops the clock and schedules Complete,
 * which turns the elapsed seconds into coins, takes off the penalty and pays the rest. Buy_Fuel
 * merely raises isFuelTrigger; the FuelSystem stations do the filling and charging. Lookups in the
 * scene object lists go through scene_entry, which replaces an index outside the list by 0.
 */
#include "mission/GamePlayController.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsLoader.h"
#include "menu/Menu_Manager.h"
#include "mission/PassengerController.h"
#include "mission/VehicleFuel.h"
#include "mission/saved_keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace {

constexpr std::int32_t kFixedLevelReward = 1100000;
constexpr std::int32_t kRandomLevelReward = 1750000;
constexpr double kClockTick = 1.0;    // seconds of real time between clock ticks
constexpr double kResultDelay = 2.0;  // seconds of game time from the win to the result

// How an index fault names a stored value: saved "Level".
std::string saved(std::string_view key) { return "saved \"" + std::string(key) + "\""; }

// Pads the digits without their sign, so 5 gives 05 and -5 gives -05.
std::string two_digits(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

long long floor_to_integer(float value) {
    // Casting a value that is not finite or too large for the integer type is undefined in C++, so
    // such values first become 0 or are clamped to 1e15 either way.
    double v = std::floor(static_cast<double>(value));
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e15, 1e15);
    return static_cast<long long>(v);
}

void set_text(const cb::Ref<cb::Text>& text, std::string value) {
    if (cb::Text* t = text.get()) t->text = std::move(value);
}

void set_active(const cb::Ref<cb::Object>& object, bool active) {
    if (cb::Object* o = object.get()) o->set_active(active);
}

}  // namespace

std::string mission_clock_text(float seconds) {
    const long long minutes = floor_to_integer(seconds / 60.0f);
    const long long rest = floor_to_integer(std::fmod(seconds, 60.0f));
    return two_digits(minutes) + ":" + two_digits(rest);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void GamePlayController::on_start() {
    cb::Prefs& prefs = world().prefs();
    saved_keys::init_mission_first_run(prefs);
    if (AdsLoader* ads = AdsLoader::instance.get()) ads->ShowBanner_Top();
    // The Restart button loads the scene without touching the time scale, which a pause has set to
    // 0, so the start sets it to 1.
    world().set_time_scale(1);
    Timer_StuntMode();
    cb::register_first(instance, this);

    // The points are drawn for every mission; only random missions use them.
    Random_PickValue = world().random_range(0, static_cast<int>(PickPoint.size()));
    Random_DropValue = world().random_range(0, static_cast<int>(DropPoint.size()));
    // Equal indexes move the drop-off on by one, wrapping at the end: with 4 drop points, 1 and 1
    // become 1 and 2, and 3 and 3 become 3 and 0. Only indexes are compared, so both lists must
    // name places in the same order for this to keep the stops apart.
    if (Random_PickValue == Random_DropValue) {
        const auto last = static_cast<std::int32_t>(DropPoint.size()) - 1;
        Random_DropValue = Random_DropValue == last ? 0 : Random_DropValue + 1;
    }

    // Every bus of the list burns fuel through the game's fuel step.
    for (const cb::Ref<cb::Object>& bus : Buses)
        if (bus)
            for (cb::VehicleController* v : bus->get_all_in_children<cb::VehicleController>(true))
                install_fuel_step(*v);

    const std::int32_t level = prefs.get_int(saved_keys::Level);
    // A fixed level uses its number for both the level object and the bus's spawn pose. A random
    // mission uses the drawn pick-up index for both the pick-up point and the spawn pose, so the
    // draw above has to come first.
    if (level < saved_keys::FirstRandomLevel) {
        if (cb::Object* fixed = scene_entry(Levels, level, saved(saved_keys::Level), "Levels")) fixed->set_active(true);
        Bus_Activater_1();
    } else {
        Random_Level_Activater();
        Bus_Activater_2();
    }

    // Static, so a win in the previous mission would otherwise carry over and make OnLevelFail
    // return early.
    isWin = false;
    carControll_Setter(prefs.get_int(saved_keys::CarControl));

    if (cb::AudioSource* music = BGmusic.get()) {
        if (prefs.get_int(saved_keys::MenuSound) != 0) {
            music->mute();
        } else {
            music->unmute();
            music->play();
        }
    }

    if (cb::Button* ok = FuelOkButton.get()) ok->interactable = true;

    // Runs after the bus has been placed, because the agent copies its position just once; the
    // spawner becomes a child and travels along.
    cb::Object* bus = driven_bus();
    if (cb::Object* spawner = TrafficSpawner.get(); spawner && bus) {
        spawner->set_parent(bus);
        spawner->set_local_position(cb::Vec3::zero());
    }
    if (cb::Object* agent = RouteAgent.get(); agent && bus) agent->set_position(bus->position());

    Palenty = 0;
    LevelFail = true;
}

void GamePlayController::Random_Level_Activater() {
    if (cb::Object* pick = scene_entry(PickPoint, Random_PickValue, "the drawn pick-up point", "PickPoint"))
        pick->set_active(true);
    OutPoint = scene_entry(DropPoint, Random_DropValue, "the drawn drop-off point", "DropPoint");
}

void GamePlayController::Bus_Activater_1() {
    place_bus(world().prefs().get_int(saved_keys::Level), saved(saved_keys::Level));
}

void GamePlayController::Bus_Activater_2() { place_bus(Random_PickValue, "the drawn pick-up point"); }

// The spawn index is looked up before the null check, so a bad one is logged even without a bus.
// The pose is set before the bus becomes active, and clearing kinematic lets physics move it.
void GamePlayController::place_bus(std::int64_t spawn_index, std::string_view what) {
    cb::Object* bus = driven_bus();
    cb::Object* spawn = scene_entry(spawnPoint, spawn_index, what, "spawnPoint");
    if (!bus) return;
    if (spawn) {
        bus->set_position(spawn->position());
        bus->set_rotation(spawn->rotation());
    }
    bus->set_active(true);
    if (auto* body = bus->get<cb::Rigidbody>()) body->kinematic = false;
}

cb::Object* GamePlayController::driven_bus() {
    return scene_entry(Buses, world().prefs().get_int(saved_keys::WeaponNo), saved(saved_keys::WeaponNo), "Buses");
}

// The entry of a scene list at an index taken from the store or from a draw. An index outside the
// list falls back to entry 0 and writes one error line.
cb::Object* GamePlayController::scene_entry(const std::vector<cb::Ref<cb::Object>>& list, std::int64_t index,
                                            std::string_view what, std::string_view list_name) {
    // Compared as signed 64-bit values, so a negative index is caught before the cast to size_t
    // would turn it into a huge one. An entry inside the list can still be an empty reference, so
    // callers check the result for null.
    if (index >= 0 && index < static_cast<std::int64_t>(list.size()))
        return list[static_cast<std::size_t>(index)].get();
    // One line per cause: a bad stored value used for several lists is reported once.
    const std::string cause(what);
    // The cause is the description alone, without index or list name. A saved Level of -1 is
    // logged for Levels and then stays quiet for spawnPoint, which still falls back to entry 0.
    if (std::find(reported_.begin(), reported_.end(), cause) == reported_.end()) {
        reported_.push_back(cause);
        std::string line = "GamePlayController: " + std::string(what) + " (" + std::to_string(index) + ") is outside " +
                           std::string(list_name) + " (" + std::to_string(list.size()) + " entries); ";
        line += list.empty() ? "nothing to use" : "using entry 0";
        world().log().error(line);
    }
    return list.empty() ? nullptr : list.front().get();
}

// ---------------------------------------------------------------------------------------------
// Clock

void GamePlayController::Timer_StuntMode() { StopTimeCourtie = start_routine(clock_routine()); }

// Counts in real time, so it runs on while the game is paused and after a failure.
cb::Routine GamePlayController::clock_routine() {
    // Waiting before the first step keeps the clock at 0 until a full second has passed, so the
    // first text written is 00:01.
    co_await cb::wait_real_seconds(kClockTick);
    for (;;) {
        stuntmode_timer += 1;
        set_text(timerText, mission_clock_text(stuntmode_timer));
        co_await cb::wait_real_seconds(kClockTick);
    }
}

// ---------------------------------------------------------------------------------------------
// Frames

cb::VehicleController* GamePlayController::bus_vehicle() {
    // Searches only while the reference is empty and gives the vehicle it finds the game's fuel
    // step; on_frame calls this each frame just for that effect.
    if (!vehicleController) {
        vehicleController = world().find_component<cb::VehicleController>();
        if (cb::VehicleController* v = vehicleController.get()) install_fuel_step(*v);
    }
    return vehicleController.get();
}

void GamePlayController::on_frame() {
    bus_vehicle();
    if (cb::Image* gauge = hudFuelBar.get()) gauge->set_fill_amount(currentFuelValue);
    // LevelFail is cleared before the call, so an empty tank triggers the failure once and not
    // again on each later frame.
    if (currentFuelValue <= 0 && LevelFail) {
        LevelFail = false;
        OnLevelFail();
    }
    // Read from the store every frame, because the stations charge the saved balance directly
    // while refuelling.
    set_text(TotalCoinsText_Topbar, std::to_string(world().prefs().get_int(saved_keys::TotalCoins)));
}

void GamePlayController::on_physics_step() {
    if (cb::Image* gauge = FuelBar.get()) gauge->set_fill_amount(currentFuelValue);
}

// ---------------------------------------------------------------------------------------------
// Failure, success, result

void GamePlayController::OnLevelFail() {
    // A tank that runs dry between the win and the result panel does not turn the win into a
    // failure.
    if (isWin) return;
    set_active(failPanel, true);
    set_active(TotalTextPanel, true);
    if (AdsLoader* ads = AdsLoader::instance.get()) ads->HideBanner();
}

void GamePlayController::OnLevelComplete() {
    isWin = true;
    // The bus's flash of coins (found by its name) as the reward is won, before the result panel
    // that counts it out covers the view.
    if (cb::Object* bus = driven_bus())
        if (cb::Object* flash = bus->find_child("CoinFlash")) flash->set_active(true);
    if (cb::AudioSource* music = BGmusic.get()) music->mute();
    if (cb::AudioSource* jingle = LevelCompleteSound.get()) {
        jingle->unmute();
        jingle->play();
    }
    // Has to stop before the delay: Complete divides by stuntmode_timer, so further ticks would
    // shrink the reward.
    stop_routine(StopTimeCourtie);
    call_later("Complete", kResultDelay);
    if (AdsLoader* ads = AdsLoader::instance.get()) ads->HideBanner();
}

void GamePlayController::Complete() {
    cb::Prefs& prefs = world().prefs();
    const std::int32_t level = prefs.get_int(saved_keys::Level);
    const std::int64_t base = level < saved_keys::FirstRandomLevel ? kFixedLevelReward : kRandomLevelReward;
    const long long elapsed = floor_to_integer(std::trunc(stuntmode_timer));  // whole seconds
    // Faster missions earn more: on a fixed level 200 seconds give 5500 coins and 100 seconds give
    // 11000. A time of 0 pays nothing, which also avoids a division by zero.
    const std::int64_t coins = elapsed != 0 ? base / elapsed : 0;
    Coins = saved_keys::add_saturated(0, coins);
    set_text(coinstxt, std::to_string(Coins));

    // coinstxt has shown the gross amount; from here on Coins is the net that is paid and shown as
    // the total. With 5500 earned and a penalty of 500 it is 5000, and a penalty above the
    // earnings gives 0 instead of a debt.
    Coins = saved_keys::add_saturated(0, std::max<std::int64_t>(static_cast<std::int64_t>(Coins) - Palenty, 0));
    saved_keys::pay_mission_reward(prefs, Coins);

    set_text(PalentyText, "-" + std::to_string(Palenty));
    if (cb::Text* clock = timerText.get()) set_text(Timetxt_WinPanel, clock->text);
    set_text(TotalCoins_winpanel, std::to_string(Coins));
    if (PassengerController* group = PassengerController::instance.get()) {
        set_text(TotalPassenger, std::to_string(group->TotolPassenger));
    } else {
        world().log().error("GamePlayController: no passenger group in the scene; passengers shown as 0");
        set_text(TotalPassenger, "0");
    }
    // Random missions leave the saved level as it is, so play stays random from then on.
    if (level < saved_keys::FirstRandomLevel) prefs.set_int(saved_keys::Level, level + 1);
    set_active(CompletePanel, true);
    set_active(TotalTextPanel, true);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void GamePlayController::Button_Click(cb::Object* button) {
    if (!button) return;
    // The object names in the scene must match these strings exactly; an unmatched name falls
    // through without a message.
    const std::string& name = button->name();
    AdsLoader* ads = AdsLoader::instance.get();
    if (name == "Paus") {
        set_active(pausPanel, true);
        set_active(TotalTextPanel, true);
        if (ads) ads->Show_IntersitialAds();
        if (ads) ads->HideBanner();
        world().set_time_scale(0);
    } else if (name == "Resume") {
        world().set_time_scale(1);
        set_active(pausPanel, false);
        set_active(TotalTextPanel, false);
        if (ads) ads->ShowBanner_Top();
    } else if (name == "Restart") {
        world().load_scene("Scene_01");
        if (ads) ads->Show_IntersitialAds();
    } else if (name == "Home") {
        world().set_time_scale(1);
        Menu_Manager::isLevelSelection = false;
        world().load_scene("MainMenu");
        if (ads) ads->Show_IntersitialAds();
        if (ads) ads->HideBanner();
    } else if (name == "Next") {
        world().set_time_scale(1);
        if (ads) ads->Show_IntersitialAds();
        world().load_scene("MainMenu");
    } else if (name == "Cancel") {
        set_active(revivePanel, false);
        set_active(failPanel, true);
        set_active(TotalTextPanel, true);
    }
    // "Revive" and every other name do nothing.
}

void GamePlayController::carControll_Setter(int ID) {
    for (const cb::Ref<cb::Image>& hover : Control_Hover)
        if (hover) hover->object().set_active(false);
    if (ID < 0 || ID > 3) {
        world().log().error("GamePlayController: control mode " + std::to_string(ID) +
                            " is outside 0..3; no control is highlighted");
    } else if (ID < static_cast<int>(Control_Hover.size())) {
        if (cb::Image* hover = Control_Hover[static_cast<std::size_t>(ID)].get()) hover->object().set_active(true);
    } else {
        // With 3 highlights, mode 3 is valid but has no entry, so entry 0 lights up while mode 3
        // is still the one applied and saved.
        world().log().error("GamePlayController: control mode " + std::to_string(ID) + " is outside Control_Hover (" +
                            std::to_string(Control_Hover.size()) + " entries); " +
                            (Control_Hover.empty() ? "nothing to use" : "using entry 0"));
        if (!Control_Hover.empty())
            if (cb::Image* hover = Control_Hover.front().get()) hover->object().set_active(true);
    }
    cb::MobileControls* controls = cb::MobileControls::instance.get();
    if (!controls) controls = world().find_component<cb::MobileControls>();
    if (controls) controls->set_control_mode(ID);
    world().prefs().set_int(saved_keys::CarControl, ID);
}

void GamePlayController::ShowRewardedVideo() {
    // Without a network the method ends before RewardID is written.
    if (world().device().reachability() == cb::Reachability::none) return;
    world().prefs().set_int(saved_keys::RewardID, 0);
    if (AdsLoader* ads = AdsLoader::instance.get()) ads->FreeCash();
}

// ---------------------------------------------------------------------------------------------
// Fuel pop-up buttons

void GamePlayController::Buy_Fuel() {
    // Keeps a second press out while the stations fill the tank. They do so in their own frame
    // step as long as isFuelTrigger is true, and FuelSystem::Disabler clears it.
    if (cb::Button* ok = FuelOkButton.get()) ok->interactable = false;
    isFuelTrigger = true;
}

// Releases the bus that FuelSystem::Fuel_Popup holds by making its body kinematic. The station's
// trigger stays off until the bus has left its box, so the offer does not come straight back.
void GamePlayController::Fuel_Cancel() {
    isFuelTrigger = false;
    if (cb::VehicleController* vehicle = bus_vehicle()) {
        vehicle->set_enabled(true);
        if (auto* body = vehicle->object().get<cb::Rigidbody>()) body->kinematic = false;
    }
}

const cb::OperationTable& GamePlayController::operations() const {
    // Built once on the first call and shared by every instance.
    static const cb::OperationTable table{
        cb::op("OnLevelComplete", &GamePlayController::OnLevelComplete),
        cb::op("OnLevelFail", &GamePlayController::OnLevelFail),
        cb::op("Complete", &GamePlayController::Complete),
        cb::op("Button_Click", &GamePlayController::Button_Click),
        cb::op("carControll_Setter", &GamePlayController::carControll_Setter),
        cb::op("ShowRewardedVideo", &GamePlayController::ShowRewardedVideo),
        cb::op("Timer_StuntMode", &GamePlayController::Timer_StuntMode),
        cb::op("Random_Level_Activater", &GamePlayController::Random_Level_Activater),
        cb::op("Bus_Activater_1", &GamePlayController::Bus_Activater_1),
        cb::op("Bus_Activater_2", &GamePlayController::Bus_Activater_2),
        cb::op("Buy_Fuel", &GamePlayController::Buy_Fuel),
        cb::op("Fuel_Cancel", &GamePlayController::Fuel_Cancel),
    };
    return table;
}
