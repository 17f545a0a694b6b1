/*
 * Turns the mission's live state into display strings once a frame, writing a text only when its
 * string differs. on_frame drives everything: it asks objective_line and aboard for the values
 * that need working out and reads the rest straight from the bus and the mission. Only the penalty
 * total, its countdown and the fail flag are kept between frames, so that a running total and a
 * panel's visibility can be treated as single events.
 */
#include "scenes/mission_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mission/PassengerController.h"
#include "mission/Passenger_Out.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "scenes/mission_scene.h"
#include "world/RayCastControllerScript.h"

namespace citybus::scenes {

namespace {

void show(const cb::Ref<cb::Text>& text, const std::string& s) {
    if (cb::Text* t = text.get(); t && t->text != s) t->text = s;
}

}  // namespace

// Looked up afresh on each call; null when no object has the tag or the tagged one has no vehicle
// controller.
cb::VehicleController* mission_readout::bus() const {
    cb::Object* b = world().find_with_tag("Player");
    return b ? b->get<cb::VehicleController>() : nullptr;
}

namespace {

// The drop-off point on view and what it has let out, or null.
const Passenger_Out* release_on_view(const cb::World& w) {
    const cb::Object* drop = w.find_with_tag(kDropOffTag);
    return drop ? drop->get<Passenger_Out>() : nullptr;
}

}  // namespace

// Counted from the scene's figures on every call instead of being kept as a tally. It is 0 once
// the mission is won or while there is no passenger controller.
int mission_readout::aboard() const {
    const PassengerController* group = PassengerController::instance.get();
    if (!group || GamePlayController::isWin) return 0;
    // The drawn figures that have vanished into the bus.
    int boarded = 0;
    // The negative check comes before the cast, since -1 as a size_t would be a huge count. The
    // array's size caps the rest: a total of 8 with 5 entries looks at 5.
    const auto drawn = std::min(static_cast<std::size_t>(std::max(group->TotolPassenger, 0)), group->DumyArray.size());
    for (std::size_t i = 0; i < drawn; ++i) {
        const auto pick = static_cast<std::size_t>(group->DumyArray[i]);
        if (pick >= group->Passenger_Array.size()) continue;
        if (const cb::NavAgent* figure = group->Passenger_Array[pick].get(); figure && !figure->object().active_self())
            ++boarded;
    }
    const Passenger_Out* release = release_on_view(world());
    // The cap stops the result going below zero: with 5 boarded, an index of 2 leaves 3 aboard and
    // an index of 7 leaves 0.
    const int left = release ? std::min(release->index, boarded) : 0;
    return boarded - left;
}

// The order of the tests sets the priority: a win hides a failure, and either hides the door and
// drop-off states.
std::string mission_readout::objective_line() const {
    const GamePlayController* m = mission.get();
    if (GamePlayController::isWin) return "Mission complete";
    if (const cb::Object* fail = m ? m->failPanel.get() : nullptr; fail && fail->active_self()) return "Mission failed";
    // The passenger door stands open while people board or leave ("GateOpen" 1 opens it).
    const RayCastControllerScript* detector = RayCastControllerScript::instance.get();
    const cb::Animator* door = detector ? detector->GateAnim.get() : nullptr;
    const bool door_open = door && door->get_integer("GateOpen") == 1;
    // An index above 0 keeps the "getting off" line even after the door has closed again.
    if (const Passenger_Out* release = release_on_view(world()))
        return door_open || release->index > 0 ? "Passengers getting off" : "Take them to the drop-off";
    return door_open ? "Passengers boarding" : "Pick up passengers at the stop";
}

void mission_readout::on_frame() {
    GamePlayController* m = mission.get();
    if (!m) return;
    show(objective, objective_line());
    const PassengerController* group = PassengerController::instance.get();
    show(passengers,
         "PASSENGERS " + std::to_string(aboard()) + "/" + std::to_string(group ? group->TotolPassenger : 0));
    if (const cb::VehicleController* v = bus()) {
        show(speed, std::to_string(static_cast<int>(std::lround(v->speed()))) + " KM/H");
        show(gear, v->current_gear() < 0 ? "R" : v->current_gear() == 0 ? "N" : "D");
        char litres[32];
        std::snprintf(litres, sizeof litres, "%.1f / %.0f L", static_cast<double>(v->fuelTank),
                      static_cast<double>(v->fuelTankCapacity));
        show(fuel, litres);
    }

    // A new penalty shows what it cost for a moment.
    if (m->Palenty > shown_penalty_) {
        // Penalties that land between two frames are shown as one sum: a total going from 50 to
        // 150 reads "-100".
        show(penalty, "-" + std::to_string(m->Palenty - shown_penalty_));
        penalty_left_ = penalty_seconds;
    }
    // Copied even when the total falls, so the next rise is measured from the lower value.
    shown_penalty_ = m->Palenty;
    penalty_left_ = std::max(penalty_left_ - world().frame_time(), 0.0f);
    if (cb::Text* p = penalty.get()) p->object().set_active(penalty_left_ > 0);

    // The fail panel says why: the tank ran dry, or else a passenger was hit.
    const cb::Object* fail = m->failPanel.get();
    const bool failed = fail && fail->active_self();
    // Written only on the frame the panel is first seen open, so later fuel changes don't alter
    // the reason. Closing the panel rearms it.
    if (failed && !fail_told_)
        show(fail_reason, m->currentFuelValue <= 0 ? "The tank ran dry." : "A passenger was hit by the bus.");
    fail_told_ = failed;
}

}  // namespace citybus::scenes
