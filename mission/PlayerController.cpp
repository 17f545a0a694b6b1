/*
 * Adds a penalty to the mission for a traffic hit and uses isCollision as a latch, cleared by a
 * counted hit and set again by a delayed call to CollisionTrue.
 */
#include "mission/PlayerController.h"

#include "mission/GamePlayController.h"

namespace {
constexpr std::int32_t kTrafficPenalty = 50;
constexpr double kCoolDown = 3.0;  // seconds of game time
}  // namespace

void PlayerController::on_start() { cb::register_first(instance, this); }

void PlayerController::on_collision_enter(const cb::Collision& collision) {
    cb::Object* other = collision.other;
    // Falls back on the collider's own object when the collision names none.
    if (!other && collision.collider) other = &collision.collider->object();
    if (!other || !other->compare_tag("TrafficCar") || !isCollision) return;
    // Hits at 0, 1 and 4 s add 100 points: the one at 1 s falls in the pause.
    isCollision = false;
    if (GamePlayController* mission = GamePlayController::instance.get()) mission->Palenty += kTrafficPenalty;
    call_later("CollisionTrue", kCoolDown);
}

void PlayerController::CollisionTrue() { isCollision = true; }

const cb::OperationTable& PlayerController::operations() const {
    static const cb::OperationTable table{cb::op("CollisionTrue", &PlayerController::CollisionTrue)};
    return table;
}
