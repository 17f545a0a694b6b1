/*
 * Sets up the passenger group of one pick-up point and opens the way to the drop-off once the
 * group is aboard. on_start either draws figures from a candidate list or, when both lists are
 * empty, takes the agents found among the object's children. The drawn indices stay in DumyArray,
 * which Passenger_Out reads later. on_frame then waits for the static CanOutPoint_Enable, which
 * PassengerDisabler sets when its count reaches TotolPassenger.
 */
#include "mission/PassengerController.h"

#include <algorithm>
#include <string>

#include "mission/GamePlayController.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "world/AgentPath.h"

void PassengerController::on_start() {
    cb::register_first(instance, this);
    if (const GamePlayController* mission = GamePlayController::instance.get(); !OutPoint && mission)
        OutPoint = mission->OutPoint;

    // The upper bound is exclusive: 2, 3 or 4.
    Passenger_Count = world().random_range(2, 5);
    DumyArray.assign(static_cast<std::size_t>(Passenger_Count), 0);

    if (!agent.empty() || !Passenger_Array.empty()) {
        draw_group();
        agent = Passenger_Array;
        // Read after the draw, because draw_group lowers Passenger_Count when the pool is too
        // small.
        TotolPassenger = Passenger_Count;
    } else {
        agent.clear();
        for (cb::NavAgent* figure : object().get_all_in_children<cb::NavAgent>()) agent.emplace_back(figure);
        TotolPassenger = static_cast<std::int32_t>(object().child_count());
    }

    // The flag is static and outlives this object, so a value left by an earlier group must be
    // cleared before on_frame tests it.
    CanOutPoint_Enable = false;
    set_gate_collider(false);
}

// Draws Passenger_Count candidates without replacement from startNumber up to the last candidate.
// A pool smaller than the group gives the whole pool, and the group is that size.
void PassengerController::draw_group() {
    const auto candidates = static_cast<std::int32_t>(Passenger_Array.size());
    numberPot.clear();
    for (std::int32_t i = std::max(startNumber, 0); i < candidates; ++i) numberPot.push_back(i);

    // With five candidates and startNumber 3 the pool is {3, 4}, so a group size of 4 drops to 2.
    if (static_cast<std::int32_t>(numberPot.size()) < Passenger_Count) {
        world().log().error("PassengerController: fewer candidates than the group size, the whole pool boards");
        Passenger_Count = static_cast<std::int32_t>(numberPot.size());
        DumyArray.assign(static_cast<std::size_t>(Passenger_Count), 0);
    }

    for (std::int32_t n = 0; n < Passenger_Count; ++n) {
        const int p = world().random_range(0, static_cast<int>(numberPot.size()));
        const std::int32_t a = numberPot[static_cast<std::size_t>(p)];
        // Erasing the drawn index prevents a repeat: from {0, 1, 2, 3}, p = 1 takes 1 and leaves
        // {0, 2, 3}.
        numberPot.erase(numberPot.begin() + p);
        if (cb::NavAgent* figure = Passenger_Array[static_cast<std::size_t>(a)].get())
            figure->object().set_active(true);
        if (DummyIndex >= 0 && DummyIndex < static_cast<std::int32_t>(DumyArray.size()))
            DumyArray[static_cast<std::size_t>(DummyIndex)] = a;
        ++DummyIndex;
        world().log().info("randomNumber" + std::to_string(a));
    }
}

void PassengerController::set_gate_collider(bool on) {
    if (cb::Object* gate = OpeningGate.get())
        if (auto* box = gate->get<cb::BoxCollider>()) box->set_enabled(on);
}

void PassengerController::on_frame() {
    // UpdateDisabler lets the steps below run once per component.
    if (!CanOutPoint_Enable || !UpdateDisabler) return;
    if (cb::Object* drop_off = OutPoint.get()) drop_off->set_active(true);
    set_gate_collider(true);
    if (AgentPath* guide = AgentPath::instance.get()) guide->Enable_Path();
    UpdateDisabler = false;
}
