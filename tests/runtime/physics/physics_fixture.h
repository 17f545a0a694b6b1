// A bare world with physics installed, on a manual clock, and helpers that build the least scene
// a physics behaviour needs: ground, boxes, triggers, and a probe that records contact calls.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "runtime/physics/physics_system.h"
#include "support/test_log.h"

namespace cb::test {

constexpr std::int64_t kFrameUs = 16667;  // 60 frames a second

// Records the trigger and collision calls it receives as "<label>: <kind> <other object>".
class ContactProbe : public Component {
    CB_COMPONENT(ContactProbe)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label = "probe";
    std::vector<std::string> collision_tags;  // the other object's tag of every collision enter
    std::vector<Collision> hits;              // every collision enter
    Collider* entered = nullptr;              // the collider passed to the latest trigger enter
    int stays = 0;

protected:
    void on_trigger_enter(Collider& other) override {
        entered = &other;
        note("enter " + other.object().name());
    }
    void on_trigger_stay(Collider&) override { ++stays; }
    void on_trigger_exit(Collider& other) override { note("exit " + other.object().name()); }
    void on_collision_enter(const Collision& c) override {
        collision_tags.push_back(c.other ? c.other->tag() : "");
        hits.push_back(c);
        note("collision " + (c.other ? c.other->name() : std::string("?")));
    }

private:
    void note(const std::string& what) {
        if (journal) journal->push_back(label + ": " + what);
    }
};

struct PhysicsFixture : ::testing::Test {
    TestLog log;
    std::vector<std::string> j;  // contact journal; outlives the world's final calls
    World world{Services{.log = &log}};
    runtime::PhysicsSystem& physics = runtime::install_physics(world);

    void frames(int n, std::int64_t us = kFrameUs) {
        for (int i = 0; i < n; ++i) world.step_frame(us);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 1e6 / kFrameUs))); }

    // A static box whose top face lies at y = 0.
    Object& ground(Vec3 size = {200, 1, 200}, Vec3 centre = {}) {
        Object& g = world.create("Ground");
        g.set_position({centre.x, -size.y * 0.5f, centre.z});
        g.add<BoxCollider>().size = size;
        return g;
    }

    Object& box(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, bool trigger = false) {
        Object& o = world.create(name);
        o.set_position(position);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.trigger = trigger;
        return o;
    }

    Rigidbody& body(Object& o, bool kinematic, bool gravity = true, float mass = 1) {
        auto& rb = o.add<Rigidbody>();
        rb.kinematic = kinematic;
        rb.use_gravity = gravity;
        rb.mass = mass;
        return rb;
    }

    ContactProbe& probe(Object& o, const std::string& label) {
        auto& p = o.add<ContactProbe>();
        p.journal = &j;
        p.label = label;
        return p;
    }
};

}  // namespace cb::test
