/*
 * Keeps a navigation agent at the bus and has it plan a route to the goal every frame. on_wake
 * switches the agent off; Enable_Path switches it on and fills Player, goal and agent. Until then
 * on_frame returns early.
 */
#include "world/AgentPath.h"

void AgentPath::on_wake() {
    if (auto* nav = object().get<cb::NavAgent>()) nav->set_enabled(false);
}

void AgentPath::on_start() { cb::register_last(instance, this); }

void AgentPath::Enable_Path() {
    Player = world().find_with_tag("Player");
    cb::NavAgent* nav = object().get<cb::NavAgent>();
    if (nav) nav->set_enabled(true);
    goal = world().find_with_tag(DestinationPointTag);
    agent = nav;
}

void AgentPath::on_frame() {
    const cb::Object* bus = Player.get();
    cb::NavAgent* nav = agent.get();
    if (!bus || !nav) return;
    // The agent does not drive itself: it is put where the bus is and re-planned from there.
    nav->set_next_position(bus->position());
    // Read afresh each frame, so a goal that moves is followed.
    if (const cb::Object* destination = goal.get()) nav->set_destination(destination->position());
}

const cb::OperationTable& AgentPath::operations() const {
    static const cb::OperationTable table{cb::op("Enable_Path", &AgentPath::Enable_Path)};
    return table;
}
