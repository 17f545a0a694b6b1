// The engine's internal state behind cb::World. Runtime systems (physics, navigation, tweens,
// ad networks, drawing) plug into the frame through System (system.h).
#pragma once

// Only the runtime's own libraries are built with this defined: hosts and tests reach a world
// through HostInput (host_input.h), System (system.h) and the testing headers.
#ifndef CITYBUS_RUNTIME_COMPILATION
#error "world_state.h is the runtime's own: use runtime/core/host_input.h or runtime/core/system.h"
#endif

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assert.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "runtime/core/input_state.h"
#include "runtime/core/random.h"
#include "runtime/core/system.h"

namespace cb::detail {

struct RoutineSlot {
    std::uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    Routine::WaitKind wait = Routine::WaitKind::frame;
    std::int64_t until_us = 0;
    std::uint64_t suspended_frame = 0;
    bool stopped = false;
    bool running = false;
};

struct DelayedCall {
    std::weak_ptr<Component> target;
    const Operation* operation = nullptr;
    std::int64_t due_us = 0;
    std::uint64_t sequence = 0;
};

// The order of the delayed-call heap: the earliest due first, and calls due together in the
// order they were scheduled. "Later" is the heap's less-than, so the front is the next call.
struct DueLater {
    bool operator()(const DelayedCall& a, const DelayedCall& b) const {
        return a.due_us != b.due_us ? a.due_us > b.due_us : a.sequence > b.sequence;
    }
};

struct CloneContext {
    std::map<const Object*, std::shared_ptr<Object>> objects;
    std::map<const Component*, std::shared_ptr<Component>> components;
    std::vector<std::function<void(CloneContext&)>> fixups;
};

struct WorldState {
    WorldState(World& w, Services s, WorldSettings st);
    ~WorldState();

    World& world;
    Services services;
    WorldSettings settings;

    // Objects in creation order; the world owns them.
    std::vector<std::shared_ptr<Object>> objects;
    // The objects of each tag but the default one, in creation order (active or not), so that a
    // search by tag walks only them.
    std::map<std::string, std::vector<Object*>, std::less<>> tagged;
    static constexpr std::string_view kDefaultTag = "Untagged";
    void retag(Object& o, std::string tag);
    std::uint64_t next_object_id = 1;

    // Components with something to do in a phase, in attach order.
    std::vector<Component*> frame_list;
    std::vector<Component*> physics_list;
    std::vector<Component*> ik_list;
    std::vector<Component*> pending_start;
    bool lists_dirty = false;  // a component was torn down: compact the lists

    // Waking is held back while a scene builds or a copy is assembled.
    int hold_wake = 0;
    std::vector<std::weak_ptr<Component>> held_wakes;

    std::vector<RoutineSlot> routines;  // in id order (ids only grow; finished slots go at the routine phase's end)
    std::uint64_t next_routine_id = 1;
    // The ids of each component's routines, in start order, so that ending a component costs what
    // it owns. An id stays until its slot is swept.
    std::unordered_map<const Component*, std::vector<std::uint64_t>> routines_by_owner;
    std::vector<DelayedCall> delayed;  // a min-heap on (due, sequence)
    std::uint64_t next_delayed_sequence = 0;

    std::vector<std::weak_ptr<Object>> destroy_objects;
    std::vector<std::weak_ptr<Component>> destroy_components;

    // Clocks, all in integer microseconds.
    double time_scale = 1.0;
    std::int64_t game_us = 0;
    std::int64_t real_us = 0;
    std::int64_t frame_game_us = 0;
    std::int64_t frame_real_us = 0;
    std::int64_t physics_step_us;
    std::int64_t physics_accumulator_us = 0;
    bool in_physics_step = false;
    bool in_frame = false;  // inside World::step_frame, which must not be re-entered
    std::uint64_t frame = 0;

    // Scenes.
    std::map<std::string, SceneBuilder, std::less<>> scenes;
    std::string scene_name;
    std::string pending_load;
    std::string background_load;
    std::int64_t background_started_us = 0;
    std::int64_t background_ready_us = 0;
    bool quit = false;
    std::vector<std::function<void(const std::string&)>> scene_listeners;

    std::weak_ptr<Object> selected_control;
    Random random;
    float audio_volume = 1;
    InputState input;
    Physics* physics = nullptr;
    std::unique_ptr<Physics> null_physics;
    std::unique_ptr<Log> fallback_log;

    std::vector<std::unique_ptr<System>> systems;
    // Grows whenever an object's activity, parent or components, or a component's enabled or
    // destroyed state, may have changed (what a system mirroring the scene must look at again).
    std::uint64_t structure_version = 0;

    // --- operations used across the core ---
    // Found again through runtime::find_system (system.h).
    void add_system(std::unique_ptr<System> system) { systems.push_back(std::move(system)); }

    void component_attached(Component& c);
    void wake_if_ready(Component& c);
    void refresh(Component& c);
    void hierarchy_changed(Object& root);
    void release_held_wakes();
    void run_pending_starts();

    void run_frame_calls();
    void run_physics_steps();
    void run_routines();
    void run_delayed_calls();
    void end_of_frame();

    void teardown_object_tree(Object& root, std::vector<Object*>& removed);
    void teardown_component(Component& c);
    void compact_lists();
    void erase_objects(const std::vector<Object*>& removed);
    void switch_scene(const std::string& name);

    RoutineHandle start_routine(Component& owner, Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_routines_of(const Component& owner);
    // The slot of a running or waiting routine, or null.
    RoutineSlot* find_routine(std::uint64_t id);
    // Drops the slots of routines that ended.
    void sweep_routines();
    void finish_slot(RoutineSlot& slot);
    void set_wait(RoutineSlot& slot);

    void schedule(Component& c, const Operation& op, std::int64_t delay_us);

    [[nodiscard]] Log& log() const;

    // Component calls are protected; the world state is their friend and hands them on.
    static void call_trigger_enter(Component& c, Collider& o) { c.on_trigger_enter(o); }
    static void call_trigger_stay(Component& c, Collider& o) { c.on_trigger_stay(o); }
    static void call_trigger_exit(Component& c, Collider& o) { c.on_trigger_exit(o); }
    static void call_collision_enter(Component& c, const Collision& o) { c.on_collision_enter(o); }
    static void call_pointer_down(Component& c, const PointerEvent& e) { c.on_pointer_down(e); }
    static void call_pointer_up(Component& c, const PointerEvent& e) { c.on_pointer_up(e); }
    static void call_app_pause(Component& c, bool paused) { c.on_app_pause(paused); }
    static void call_ik_pass(Component& c, int layer) { c.on_ik_pass(layer); }
};

}  // namespace cb::detail

namespace cb::runtime {
// The runtime's view of a world's internals. Hosts and game code never call it (this header
// does not compile outside the runtime): input comes through HostInput (host_input.h).
inline detail::WorldState& internals(World& w) { return *w.state_; }
}  // namespace cb::runtime
