/*
 * Steers a figure each frame by giving its navigation agent a destination and passing the agent's
 * desired velocity to the character mover.
 */
#include "mission/PassengerWalker.h"

#include "world/RayCastControllerScript.h"

void PassengerWalker::on_start() {
    cb::NavAgent* nav = object().get_in_children<cb::NavAgent>();
    agent = nav;
    character = object().get<cb::CharacterMover>();
    if (nav) {
        // The agent writes the position but not the rotation, which is left to the mover.
        nav->update_position = true;
        nav->update_rotation = false;
    }
    if (!target) target = world().find_with_tag("Target");
}

void PassengerWalker::on_frame() {
    cb::NavAgent* nav = agent.get();
    if (!nav) return;
    const RayCastControllerScript* door = RayCastControllerScript::instance.get();
    // Renewed every frame while the flag is set, so the figure follows a target that moves.
    if (const cb::Object* goal = target.get(); door && door->PassengerCanMove && goal)
        nav->set_destination(goal->position());
    cb::CharacterMover* mover = character.get();
    if (!mover) return;
    // Until the door opens the agent has no destination, so the figure stands still.
    if (nav->remaining_distance() > nav->stopping_distance)
        mover->Move(nav->desired_velocity(), false, false);
    else
        mover->Move(cb::Vec3::zero(), false, false);
}
