#include "scenes/mission_figures.h"

#include <array>
#include <string>

#include "mission/PassengerDeath.h"
#include "mission/PassengerWalker.h"
#include "platform/animation.h"
#include "platform/character.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace citybus::scenes {

using cb::Vec3;

namespace {

constexpr std::array<cb::Color, 6> kClothes{{{0.85f, 0.25f, 0.25f, 1},
                                             {0.25f, 0.45f, 0.85f, 1},
                                             {0.30f, 0.70f, 0.35f, 1},
                                             {0.90f, 0.70f, 0.20f, 1},
                                             {0.60f, 0.35f, 0.75f, 1},
                                             {0.20f, 0.65f, 0.70f, 1}}};

// A standing figure's look: a body and a head.
void add_figure_look(cb::World& w, cb::Object& figure, int look) {
    auto& body = figure.add<cb::MeshRenderer>();
    body.shape = cb::MeshShape::capsule;
    body.size = {0.55f, 1.5f, 0.4f};
    body.material.color = kClothes[static_cast<std::size_t>(look) % kClothes.size()];
    cb::Object& head = w.create("Head", &figure);
    head.set_local_position({0, 1.6f, 0});
    auto& face = head.add<cb::MeshRenderer>();
    face.shape = cb::MeshShape::sphere;
    face.size = {0.35f, 0.35f, 0.35f};
    face.material.color = {0.93f, 0.78f, 0.62f, 1};
}

}  // namespace

void walk_off::on_start() {
    if (auto* agent = object().get<cb::NavAgent>()) agent->set_destination(destination);
}

cb::Object& build_waiting_passenger(cb::World& w, cb::Object& group, Vec3 at, float facing, int look) {
    cb::Object& figure = w.create("Passenger" + std::to_string(look), &group);
    figure.set_tag("People");
    figure.set_position(at);
    figure.set_euler_angles({0, facing, 0});
    auto& touch = figure.add<cb::BoxCollider>();
    touch.trigger = true;
    touch.size = {0.6f, 1.8f, 0.6f};
    touch.center = {0, 0.9f, 0};
    auto& agent = figure.add<cb::NavAgent>();
    agent.speed = 1.6f;
    agent.stopping_distance = 0.2f;
    figure.add<cb::Animator>();
    figure.add<cb::CharacterMover>();
    figure.add<PassengerWalker>();
    add_figure_look(w, figure, look);

    // The ragdoll lies where the figure stood once the bus has hit it.
    cb::Object& ragdoll = w.create("Regdoll", &figure);
    ragdoll.set_local_position({0, 0.25f, 0.8f});
    ragdoll.set_local_euler_angles({90, 0, 0});
    auto& limp = ragdoll.add<cb::MeshRenderer>();
    limp.shape = cb::MeshShape::capsule;
    limp.size = {0.55f, 1.5f, 0.4f};
    limp.material.color = kClothes[static_cast<std::size_t>(look) % kClothes.size()];
    ragdoll.set_active(false);
    figure.add<PassengerDeath>().Regdoll = &ragdoll;
    figure.set_active(false);
    return figure;
}

cb::Object& build_leaving_figure(cb::World& w, cb::Object& point, Vec3 destination, int look) {
    cb::Object& figure = w.create("Leaving" + std::to_string(look), &point);
    auto& agent = figure.add<cb::NavAgent>();
    agent.speed = 1.4f;
    add_figure_look(w, figure, look);
    figure.add<walk_off>().destination = destination;
    figure.set_active(false);
    return figure;
}

}  // namespace citybus::scenes
