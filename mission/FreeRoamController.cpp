/*
 * Places the bus, then lets two things run side by side: the countdown routine lowers
 * freemode_timer once per real second, and on_frame reads it and slows the game when it reaches
 * zero. The pause, resume, restart and home buttons arrive in Button_Click and are told apart by
 * object name. The saved bus index and the drawn pose index are checked against their lists before
 * use.
 */
#include "mission/FreeRoamController.h"

#include <string>

#include "ads/AdsLoader.h"
#include "mission/GamePlayController.h"
#include "mission/saved_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {
constexpr double kTick = 1.0;         // seconds of real time between countdown steps
constexpr double kTimeUpScale = 0.2;  // slow motion once the time is up
}  // namespace

void FreeRoamController::on_start() {
    // Restart loads the scene without resetting the time scale, which a pause sets to 0 and the
    // end of the countdown to 0.2.
    world().set_time_scale(1);
    if (AdsLoader* ads = AdsLoader::instance.get()) ads->ShowBanner_Top();
    Timer_freeMode();
    cb::register_first(instance, this);

    const int a = world().random_range(0, static_cast<int>(revive_Position.size()));
    const std::int32_t bus_index = world().prefs().get_int(saved_keys::WeaponNo);
    cb::Object* bus = nullptr;
    // The saved number may not fit this scene's list: -1, or 5 with 5 buses, is logged and falls
    // back to entry 0.
    if (bus_index >= 0 && bus_index < static_cast<std::int32_t>(cars.size())) {
        bus = cars[static_cast<std::size_t>(bus_index)].get();
    } else {
        world().log().error("FreeRoamController: saved \"" + std::string(saved_keys::WeaponNo) + "\" (" +
                            std::to_string(bus_index) + ") is outside cars (" + std::to_string(cars.size()) +
                            " entries); " + (cars.empty() ? "nothing to use" : "using entry 0"));
        if (!cars.empty()) bus = cars.front().get();
    }
    if (!bus) return;
    if (a < static_cast<int>(revive_Position.size())) {
        if (cb::Object* pose = revive_Position[static_cast<std::size_t>(a)].get()) {
            bus->set_position(pose->position());
            bus->set_rotation(pose->rotation());
        }
    } else {
        world().log().error("FreeRoamController: revive_Position is empty; the bus keeps its scene pose");
    }
    // Switched on only after the pose is set, so an inactive bus does not show up at its scene
    // pose first.
    bus->set_active(true);
}

void FreeRoamController::Timer_freeMode() { lastRoutine = start_routine(countdown()); }

// Counts in real time, so a pause does not stop it.
cb::Routine FreeRoamController::countdown() {
    co_await cb::wait_real_seconds(kTick);
    for (;;) {
        freemode_timer -= 1;
        if (cb::Text* t = timerText.get()) t->text = "Time: " + mission_clock_text(freemode_timer);
        co_await cb::wait_real_seconds(kTick);
    }
}

void FreeRoamController::on_frame() {
    // With 3 seconds at the start the text reaches 00:00 after three steps; the next frame then
    // stops the routine, so it does not count on below zero.
    if (freemode_timer <= 0) {
        stop_routine(lastRoutine);
        world().set_time_scale(kTimeUpScale);
    }
    if (cb::Text* t = keyText.get()) t->text = "Keys: " + std::to_string(keys) + "/" + std::to_string(totalkeys);
}

void FreeRoamController::Button_Click(cb::Object* button) {
    if (!button) return;
    // Names are compared whole and with their case; any other name does nothing.
    const std::string& name = button->name();
    AdsLoader* ads = AdsLoader::instance.get();
    if (name == "Paus") {
        world().set_time_scale(0);
        if (ads) ads->DestroyBanners();
        if (ads) ads->Show_IntersitialAds();
        if (cb::Object* panel = pausPanel.get()) panel->set_active(true);
    } else if (name == "Resume") {
        world().set_time_scale(1);
        if (ads) ads->ShowBanner_Top();
        if (cb::Object* panel = pausPanel.get()) panel->set_active(false);
    } else if (name == "Restart") {
        world().load_scene_in_background("FreeRoam");
        if (ads) ads->Show_IntersitialAds();
    } else if (name == "Home") {
        world().load_scene_in_background("MainMenu");
        if (ads) ads->Show_IntersitialAds();
    }
}

const cb::OperationTable& FreeRoamController::operations() const {
    static const cb::OperationTable table{
        cb::op("Button_Click", &FreeRoamController::Button_Click),
        cb::op("Timer_freeMode", &FreeRoamController::Timer_freeMode),
    };
    return table;
}
