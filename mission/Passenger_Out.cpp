/*
 * Releases the leaving passengers at the drop-off point and then reports the level complete.
 * on_start copies the pick-up group's draw, so that group must have filled DumyArray before this
 * runs. Passenger_Enabler later walks one of two lists, chosen by the saved level, with index as
 * its cursor. The cursor is a member, so a routine started again goes on from the entry it had
 * reached.
 */
#include "mission/Passenger_Out.h"

#include <string>

#include "mission/GamePlayController.h"
#include "mission/PassengerController.h"
#include "mission/saved_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"

void Passenger_Out::on_start() {
    cb::register_first(instance, this);
    // A tagged object replaces a preset spot; without one the preset stays.
    if (cb::Object* spot = world().find_with_tag("OutPoint")) Instantiate_Point = spot;

    static const std::vector<std::int32_t> none;
    const PassengerController* group = PassengerController::instance.get();
    const std::vector<std::int32_t>& drawn = group ? group->DumyArray : none;
    world().log().info("Lenth= " + std::to_string(drawn.size()));

    Instantiated_Passenger.assign(drawn.size(), nullptr);
    // Draw order is kept: drawn {3, 0} gives {Passenger[3], Passenger[0]}. An index outside the
    // templates leaves a null entry.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const std::int32_t a = drawn[i];
        if (a >= 0 && static_cast<std::size_t>(a) < Passenger.size())
            Instantiated_Passenger[i] = Passenger[static_cast<std::size_t>(a)];
    }
    for (const cb::Ref<cb::Object>& entry : Instantiated_Passenger) {
        const cb::Object* figure = entry.get();
        world().log().info("DumyArray= " + (figure ? figure->description() : std::string("null")));
    }
}

cb::Routine Passenger_Out::Passenger_Enabler() {
    // The routine runs on the component that opened the door; it ends if this point goes away.
    const cb::Ref<Passenger_Out> self = this;
    for (;;) {
        // The wait comes before each entry, so three entries appear after about 1.5, 3 and 4.5 s,
        // and completion follows the third at once. An empty list completes after the first wait.
        co_await cb::wait_seconds(1.5);
        if (!self) co_return;
        // A fixed level releases every template; a random mission the boarded candidates' ones.
        const std::vector<cb::Ref<cb::Object>>& list =
            world().prefs().get_int(saved_keys::Level) < saved_keys::FirstRandomLevel ? Passenger
                                                                                      : Instantiated_Passenger;
        const auto count = static_cast<std::int32_t>(list.size());
        if (index >= 0 && index < count) {
            if (cb::Object* figure = list[static_cast<std::size_t>(index)].get()) {
                const cb::Object* spot = Instantiate_Point.get();
                cb::Object& copy =
                    spot ? world().copy(*figure, spot->position(), spot->rotation()) : world().copy(*figure);
                copy.set_active(true);
            }
            // Advances for a null entry too, so a missing figure costs one wait but does not stall
            // the release.
            ++index;
        }
        if (index >= count) {
            // The release ends here; its starter (the arrival detector) owns its handle.
            if (GamePlayController* mission = GamePlayController::instance.get()) mission->OnLevelComplete();
            co_return;
        }
    }
}

void Passenger_Out::LevelComplete() {
    if (GamePlayController* mission = GamePlayController::instance.get()) mission->OnLevelComplete();
}

const cb::OperationTable& Passenger_Out::operations() const {
    static const cb::OperationTable table{cb::op("LevelComplete", &Passenger_Out::LevelComplete)};
    return table;
}
