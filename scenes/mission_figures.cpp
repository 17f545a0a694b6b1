#include "scenes/mission_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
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

constexpr cb::Color kTrousers{0.18f, 0.2f, 0.27f, 1};

cb::MeshRenderer& shape(cb::World& w, const char* name, cb::Object& parent, Vec3 at, cb::MeshShape kind, Vec3 size,
                        cb::Color colour) {
    cb::Object& o = w.create(name, &parent);
    o.set_local_position(at);
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.shape = kind;
    mesh.size = size;
    mesh.material.color = colour;
    return mesh;
}

// A limb: an object at its joint, the limb's look hanging `length` metres below it.
cb::Object& limb(cb::World& w, const char* name, cb::Object& parent, Vec3 joint, float length, float thickness,
                 cb::Color colour) {
    cb::Object& pivot = w.create(name, &parent);
    pivot.set_local_position(joint);
    shape(w, "Look", pivot, {0, -length * 0.5f, 0}, cb::MeshShape::capsule, {thickness, length, thickness}, colour);
    return pivot;
}

struct Limbs {
    cb::Object* left_leg;
    cb::Object* right_leg;
    cb::Object* left_arm;
    cb::Object* right_arm;
};

// A figure's look under `root`, standing with its feet at the root's origin: legs to the hips at
// 0.85 m, the body to the shoulders at 1.45 m, the head on top to 1.8 m.
Limbs add_figure_look(cb::World& w, cb::Object& root, int look) {
    const cb::Color clothes = kClothes[static_cast<std::size_t>(look) % kClothes.size()];
    // The body and the head are models (assets/models) in a few shapes and hair styles, the body
    // in the clothes' colour.
    constexpr std::array<const char*, 3> kBodies{"figure_body_slim", "figure_body_broad", "figure_body_coat"};
    constexpr std::array<const char*, 3> kHeads{"figure_head_short", "figure_head_long", "figure_head_cap"};
    const auto pick = static_cast<std::size_t>(look);
    shape(w, "Body", root, {0, 1.14f, 0}, cb::MeshShape::capsule, {1, 1, 1}, clothes).mesh =
        kBodies[(pick / 2) % kBodies.size()];
    shape(w, "Head", root, {0, 1.64f, 0}, cb::MeshShape::sphere, {1, 1, 1}, cb::Color::white()).mesh =
        kHeads[(pick / 3 + pick) % kHeads.size()];
    return {&limb(w, "LeftLeg", root, {-0.11f, 0.86f, 0}, 0.86f, 0.17f, kTrousers),
            &limb(w, "RightLeg", root, {0.11f, 0.86f, 0}, 0.86f, 0.17f, kTrousers),
            &limb(w, "LeftArm", root, {-0.29f, 1.42f, 0}, 0.64f, 0.12f, clothes),
            &limb(w, "RightArm", root, {0.29f, 1.42f, 0}, 0.64f, 0.12f, clothes)};
}

// A walking figure's look and the stride cycle that moves its limbs.
walk_cycle& add_walking_look(cb::World& w, cb::Object& figure, int look) {
    const Limbs limbs = add_figure_look(w, figure, look);
    auto& cycle = figure.add<walk_cycle>();
    cycle.mover = figure.get<cb::CharacterMover>();
    cycle.agent = figure.get<cb::NavAgent>();
    cycle.left_leg = limbs.left_leg;
    cycle.right_leg = limbs.right_leg;
    cycle.left_arm = limbs.left_arm;
    cycle.right_arm = limbs.right_arm;
    return cycle;
}

// The run-over figure: the same look lying on its front along the ground, arms and legs flung
// out, its feet where the figure stood.
cb::Object& build_ragdoll(cb::World& w, cb::Object& figure, int look) {
    cb::Object& ragdoll = w.create("Regdoll", &figure);
    // Tipped forward onto the ground: the figure's up turns to its forward, and the body's
    // thickness lifts it clear of the ground.
    ragdoll.set_local_position({0, 0.15f, 0});
    ragdoll.set_local_euler_angles({90, 0, 0});
    const Limbs limbs = add_figure_look(w, ragdoll, look);
    limbs.left_leg->set_local_euler_angles({0, 0, -14});
    limbs.right_leg->set_local_euler_angles({0, 0, 18});
    limbs.left_arm->set_local_euler_angles({0, 0, -70});
    limbs.right_arm->set_local_euler_angles({0, 0, 110});
    return ragdoll;
}

}  // namespace

float walk_cycle::speed() const {
    if (const cb::CharacterMover* m = mover.get(); m && m->enabled())
        return std::max(m->forward_amount(), 0.0f) * m->walkSpeed;
    if (const cb::NavAgent* a = agent.get(); a && a->enabled()) {
        const Vec3 v = a->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    return 0;
}

void walk_cycle::on_frame() {
    constexpr float kEaseRate = 5;  // per second: the limbs settle within a step of stopping
    const float dt = world().frame_time();
    const float v = speed();
    const float want = full_speed > 0 ? std::min(v / full_speed, 1.0f) : 0;
    amount_ += (want - amount_) * std::min(kEaseRate * dt, 1.0f);
    if (want == 0 && amount_ < 0.01f) amount_ = 0;
    if (stride > 0)
        phase_ = std::fmod(phase_ + 2 * std::numbers::pi_v<float> * v * dt / stride, 2 * std::numbers::pi_v<float>);
    const float swing = std::sin(phase_) * amount_;
    auto set = [](const cb::Ref<cb::Object>& joint, float degrees) {
        if (cb::Object* o = joint.get()) o->set_local_euler_angles({degrees, 0, 0});
    };
    set(left_leg, leg_swing * swing);
    set(right_leg, -leg_swing * swing);
    set(left_arm, -arm_swing * swing);
    set(right_arm, arm_swing * swing);
}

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
    add_walking_look(w, figure, look);
    cb::Object& ragdoll = build_ragdoll(w, figure, look);
    ragdoll.set_active(false);
    figure.add<PassengerDeath>().Regdoll = &ragdoll;
    figure.set_active(false);
    return figure;
}

cb::Object& build_leaving_figure(cb::World& w, cb::Object& point, Vec3 destination, int look) {
    cb::Object& figure = w.create("Leaving" + std::to_string(look), &point);
    auto& agent = figure.add<cb::NavAgent>();
    agent.speed = 1.4f;
    add_walking_look(w, figure, look);
    figure.add<walk_off>().destination = destination;
    figure.set_active(false);
    return figure;
}

}  // namespace citybus::scenes
