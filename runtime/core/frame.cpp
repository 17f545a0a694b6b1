// One frame of the world, phase by phase, and end-of-frame destruction and scene switches.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "runtime/core/world_state.h"

namespace cb::detail {

namespace {
// Stands in from construction on, so that physics can be used before a real one is set: rays hit
// nothing.
class NullPhysics : public Physics {
public:
    [[nodiscard]] std::optional<RayHit> ray_cast(Vec3, Vec3, float) const override { return std::nullopt; }
    [[nodiscard]] Vec3 gravity() const override { return {0, -9.81f, 0}; }
};

// Keeps lines in memory when no log service was given (bare worlds in unit tests).
class FallbackLog : public Log {
public:
    void write(LogLevel, std::string_view) override {}
};
}  // namespace

std::int64_t seconds_to_us(double seconds) {
    // Written as a negation so that NaN also gives 0, along with zero and negative times. 0.02
    // becomes 20000.
    if (!(seconds > 0)) return 0;
    return std::llround(seconds * 1e6);
}

WorldState::WorldState(World& w, Services s, WorldSettings st)
    : world(w),
      services(s),
      settings(st),
      physics_step_us(seconds_to_us(st.physics_step_seconds)),
      random(st.seed),
      null_physics(std::make_unique<NullPhysics>()) {
    physics = null_physics.get();
    if (!services.log) fallback_log = std::make_unique<FallbackLog>();
}

WorldState::~WorldState() = default;

Log& WorldState::log() const { return services.log ? *services.log : *fallback_log; }

void WorldState::run_frame_calls() {
    // Index loop: calls may attach components, which append to the list.
    for (std::size_t i = 0; i < frame_list.size(); ++i) {
        Component* c = frame_list[i];
        if (c->receiving_ && c->started_) c->on_frame();
    }
}

void WorldState::run_physics_steps() {
    if (physics_step_us <= 0) return;
    // Time short of a whole step carries over to the next frame: with a step of 20000, a frame of
    // 50000 runs two steps and leaves 10000.
    physics_accumulator_us += frame_game_us;
    int steps = 0;
    while (physics_accumulator_us >= physics_step_us) {
        physics_accumulator_us -= physics_step_us;
        // The time was already taken off above, so skipped steps are lost, not postponed. With a
        // limit of 3, a frame worth 5 steps runs 3 and still empties the accumulator.
        if (++steps > settings.max_physics_steps_per_frame) continue;  // drop what a long frame cannot catch up
        // Repeated before each step, so a component made in one step can be started in time for
        // the next.
        run_pending_starts();
        in_physics_step = true;
        for (std::size_t i = 0; i < physics_list.size(); ++i) {
            Component* c = physics_list[i];
            if (c->receiving_ && c->started_) c->on_physics_step();
        }
        const double dt = static_cast<double>(physics_step_us) * 1e-6;
        for (auto& s : systems) s->physics_step(world, dt);
        in_physics_step = false;
    }
}

void WorldState::run_delayed_calls() {
    while (!delayed.empty() && delayed.front().due_us <= game_us) {
        CB_ASSERT(std::is_heap(delayed.begin(), delayed.end(), DueLater{}), "the delayed calls are out of order");
        std::pop_heap(delayed.begin(), delayed.end(), DueLater{});
        DelayedCall call = std::move(delayed.back());
        // The call leaves the heap before it runs, since its operation may schedule or cancel
        // others. One scheduled with no delay is due at once and runs in this same loop.
        delayed.pop_back();
        // The locked pointer also keeps the component alive while its operation runs.
        auto target = call.target.lock();
        if (!target || target->destroying_) continue;
        call.operation->run(*target, CallArgs{});
    }
}

// The target is held weakly, so a waiting call does not keep its component alive. The operation is
// held by address and must outlive the wait.
void WorldState::schedule(Component& c, const Operation& op, std::int64_t delay_us) {
    delayed.push_back({c.weak_from_this(), &op, game_us + delay_us, next_delayed_sequence++});
    std::push_heap(delayed.begin(), delayed.end(), DueLater{});
    CB_ASSERT(std::is_heap(delayed.begin(), delayed.end(), DueLater{}), "the delayed calls are out of order");
}

void WorldState::end_of_frame() {
    // Destruction asked for during the frame.
    std::vector<Object*> removed;
    // The list is moved out first, so objects handed in during teardown collect in a fresh list
    // for the next frame's end. Components are taken after the objects, so those added by object
    // teardown still go this frame.
    auto objs = std::move(destroy_objects);
    destroy_objects.clear();
    for (auto& w : objs)
        if (auto o = w.lock(); o && !o->destroying_) teardown_object_tree(*o, removed);
    auto comps = std::move(destroy_components);
    destroy_components.clear();
    std::vector<std::shared_ptr<Component>> ended;  // freed only once no phase list reaches them
    for (auto& w : comps) {
        auto c = w.lock();
        if (!c || c->destroying_) continue;
        teardown_component(*c);
        std::erase(c->object_->components_, c);
        ended.push_back(std::move(c));
    }
    erase_objects(removed);
    compact_lists();

    // Scene switches.
    if (!pending_load.empty()) {
        // Moved to a local and cleared before the switch, so that a load asked for while the new
        // scene is built is kept for a later frame. An immediate load also cancels a waiting
        // background one.
        std::string name = std::move(pending_load);
        pending_load.clear();
        background_load.clear();
        switch_scene(name);
    } else if (!background_load.empty() && real_us >= background_ready_us) {
        std::string name = std::move(background_load);
        background_load.clear();
        switch_scene(name);
    }
    for (auto& s : systems) s->end_of_frame(world);
}

void WorldState::switch_scene(const std::string& name) {
    auto it = scenes.find(name);
    if (it == scenes.end()) return;  // checked when the load was asked for
    for (auto& s : systems) s->scene_ending(world);
    // End every component of the old scene except those on objects that survive loads.
    std::vector<Object*> removed;
    // Walks a copy, because teardown may change the list, and the copy's pointers keep the objects
    // alive meanwhile. Only roots are looked at: children go or stay with their root, whatever
    // their own survives_loads_ says.
    for (const auto& o : std::vector<std::shared_ptr<Object>>(objects)) {
        if (o->destroying_ || o->parent_) continue;
        if (o->survives_loads_) continue;
        teardown_object_tree(*o, removed);
    }
    erase_objects(removed);
    scene_name = name;
    // Raised around the scene's builder and lowered before the held wakes are released, so the
    // release comes once the builder has returned. Listeners are told last.
    ++hold_wake;
    it->second(world);
    --hold_wake;
    release_held_wakes();
    for (auto& l : scene_listeners) l(name);
}

}  // namespace cb::detail
