// The engine core: scene objects, components and their life-cycle, weak handles, published
// operations, delayed calls, timed routines, time, scenes and the services a component reaches.
//
// Everything here runs on the main thread. One frame runs, in this order:
//   input; zero or more fixed physics steps, each being the components' physics-step calls, the
//   physics simulation and then the trigger and collision calls; the components' frame calls;
//   timed routines and due delayed calls; the animation pass (with its inverse-kinematics calls);
//   tweens; end-of-frame destruction and scene switches; drawing.
// Game time is real time times the global time scale. Both clocks are kept in integer
// microseconds so that waits never drift.
#pragma once

#include <array>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/assert.h"

#include "platform/math.h"

namespace cb {

class World;
class Object;
class Component;
class Collider;
struct Collision;
struct PointerEvent;
class Prefs;
class RemoteSettings;
class Analytics;
class Log;
class Device;
class Web;
class Physics;
class Input;

namespace detail {
struct WorldState;
}
namespace runtime {
inline detail::WorldState& internals(World& world);  // defined in runtime/core/world_state.h
}

namespace detail {
struct CloneContext;
void clone_fixup(CloneContext& ctx, std::function<void(CloneContext&)> fix);
CloneContext* current_clone();
std::shared_ptr<Object> remap_object(CloneContext& ctx, const std::shared_ptr<Object>& old);
std::shared_ptr<Component> remap_component(CloneContext& ctx, const std::shared_ptr<Component>& old);
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Weak handles

// A weak reference to an object or a component. It reads as empty once its target has been
// destroyed (at the end of the frame in which destruction was asked for, or when its scene ended).
// Inside a copied template tree, a handle to something within the tree is redirected to the
// matching part of the copy, just as a copied scene object would be expected to behave.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}               // NOLINT: a null handle converts implicitly, like a pointer
    Ref(T* target) { assign(target); }   // NOLINT: handles are set from plain pointers in scenes
    Ref(T& target) { assign(&target); }  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.weak()) {}  // NOLINT: upcast, like a pointer

    Ref(const Ref& other) : ptr_(other.ptr_) { register_fixup(); }
    // Self-assignment is harmless: a weak_ptr assigned to itself stays the same.
    Ref& operator=(const Ref& other) {  // NOLINT(bugprone-unhandled-self-assignment)
        ptr_ = other.ptr_;
        return *this;
    }
    Ref(Ref&&) noexcept = default;
    Ref& operator=(Ref&&) noexcept = default;
    ~Ref() = default;

    [[nodiscard]] T* get() const { return ptr_.lock().get(); }
    T* operator->() const {
        T* target = get();
        CB_ASSERT(target, "an empty handle is dereferenced; check it first");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return !ptr_.expired(); }
    [[nodiscard]] bool empty() const { return ptr_.expired(); }
    void reset() { ptr_.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.empty(); }

    [[nodiscard]] const std::weak_ptr<T>& weak() const { return ptr_; }

private:
    void assign(T* target);
    void register_fixup();

    std::weak_ptr<T> ptr_;
};

// ---------------------------------------------------------------------------------------------
// Published operations

// What a published operation is called with: an integer or a text argument for operations that
// take one, and the control that caused the call (the clicked button's object) for those that take it.
struct CallArgs {
    int integer = 0;
    Object* sender = nullptr;
    std::string text;  // for operations that take a text (a scene name set on a button)
};

enum class ArgKind { none, integer, sender, text };

struct Operation {
    std::string name;
    ArgKind arg = ArgKind::none;
    std::function<void(Component&, const CallArgs&)> run;
};

// The operations a component type publishes by name. One table per type serves delayed calls,
// button bindings in scenes and the simulator's `call`.
class OperationTable {
public:
    OperationTable(std::initializer_list<Operation> ops) : ops_(ops) {}
    OperationTable() = default;
    [[nodiscard]] const Operation* find(std::string_view name) const {
        for (const Operation& o : ops_)
            if (o.name == name) return &o;
        return nullptr;
    }
    [[nodiscard]] const std::vector<Operation>& all() const { return ops_; }

private:
    std::vector<Operation> ops_;
};

template <class T>
Operation op(std::string name, void (T::*fn)()) {
    return {std::move(name), ArgKind::none, [fn](Component& c, const CallArgs&) { (static_cast<T&>(c).*fn)(); }};
}
template <class T>
Operation op(std::string name, void (T::*fn)(int)) {
    return {std::move(name), ArgKind::integer,
            [fn](Component& c, const CallArgs& a) { (static_cast<T&>(c).*fn)(a.integer); }};
}
template <class T>
Operation op(std::string name, void (T::*fn)(const std::string&)) {
    return {std::move(name), ArgKind::text,
            [fn](Component& c, const CallArgs& a) { (static_cast<T&>(c).*fn)(a.text); }};
}
// An operation that receives the control that was pressed (for handlers that dispatch on its name).
template <class T>
Operation op(std::string name, void (T::*fn)(Object*)) {
    return {std::move(name), ArgKind::sender,
            [fn](Component& c, const CallArgs& a) { (static_cast<T&>(c).*fn)(a.sender); }};
}

// ---------------------------------------------------------------------------------------------
// Timed routines

// A timed routine is a coroutine returning Routine. It runs at once, up to its first wait, when
// started with Component::start_routine, and then resumes from the engine's routine phase:
//     cb::Routine Clock() { co_await cb::wait_real_seconds(1); for (;;) { ...; co_await ... } }
// A routine belongs to its component: it ends when the component is destroyed or its object is
// deactivated, or when stopped through its handle. A wait of any length resumes no earlier than
// the next frame.
class Routine {
public:
    enum class WaitKind { frame, game, real };
    struct promise_type {
        WaitKind wait = WaitKind::frame;
        std::int64_t wait_us = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, nullptr); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
struct RoutineWait {
    Routine::WaitKind kind;
    std::int64_t us;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().wait_us = us;
    }
    void await_resume() const noexcept {}
};
std::int64_t seconds_to_us(double seconds);
}  // namespace detail

// Wait `seconds` of game time (scaled; does not advance while the time scale is 0).
inline detail::RoutineWait wait_seconds(double seconds) {
    return {Routine::WaitKind::game, detail::seconds_to_us(seconds)};
}
// Wait `seconds` of real time (unscaled; runs on while the game is paused).
inline detail::RoutineWait wait_real_seconds(double seconds) {
    return {Routine::WaitKind::real, detail::seconds_to_us(seconds)};
}
// Wait for the next frame.
inline detail::RoutineWait next_frame() { return {Routine::WaitKind::frame, 0}; }

// Names a running routine so that it can be stopped. Empty when no routine was started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// ---------------------------------------------------------------------------------------------
// Components

namespace detail {
// Components of one type live side by side in blocks of a pool of their own, so that a phase
// walking many of them reads memory in order instead of one allocation beside each object. A
// pool outlives every world (a weak handle may hold a component's block until it is dropped).
class BlockPool;
BlockPool& new_block_pool(std::size_t size, std::size_t align);
void* take_block(BlockPool& pool);
void give_block(BlockPool& pool, void* block) noexcept;

template <class T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}  // NOLINT: rebinding, as allocators do
    static BlockPool& pool() {
        static BlockPool& of_type = new_block_pool(sizeof(T), alignof(T));
        return of_type;
    }
    T* allocate(std::size_t n) {
        if (n != 1) return std::allocator<T>{}.allocate(n);
        return static_cast<T*>(take_block(pool()));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) return std::allocator<T>{}.deallocate(p, n);
        give_block(pool(), p);
    }
    template <class U>
    friend bool operator==(const PooledAllocator&, const PooledAllocator<U>&) noexcept {
        return true;
    }
};
// A new component of type T (its shared state in the same block).
template <class T, class... Args>
std::shared_ptr<T> make_component(Args&&... args) {
    return std::allocate_shared<T>(PooledAllocator<T>{}, std::forward<Args>(args)...);
}
}  // namespace detail

// Which life-cycle calls a component type implements; computed from its overrides so that the
// engine walks only the components that have something to do in each phase.
struct CallbackMask {
    bool frame = false;
    bool physics_step = false;
    bool ik_pass = false;
};

// Base of every component. A component lives on one object and receives its life-cycle calls
// only while it is enabled and its object is active in the hierarchy (wake needs only the latter).
// Derived types declare CB_COMPONENT(TypeName) in their body.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // Copies carry the fields of the derived type and the enabled flag; never the engine's state.
    // The copy is a new owner's object, so its shared-from-this state starts afresh.
    Component(const Component& other)  // NOLINT(bugprone-copy-constructor-init)
        : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    [[nodiscard]] Object& object() const { return *object_; }
    [[nodiscard]] World& world() const;
    [[nodiscard]] const std::string& name() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, object active in the hierarchy, not being destroyed.
    [[nodiscard]] bool active_and_enabled() const;

    // The type's name, as its class is named.
    [[nodiscard]] virtual std::string_view type_name() const = 0;
    // The operations the type publishes; none unless it overrides this.
    [[nodiscard]] virtual const OperationTable& operations() const;
    [[nodiscard]] virtual std::shared_ptr<Component> clone() const = 0;
    [[nodiscard]] virtual CallbackMask callback_mask() const = 0;
    // The type's number, handed out by CB_COMPONENT (see component_cast).
    [[nodiscard]] virtual std::uint32_t type_number() const = 0;

    // Runs the published operation `operation` of this component after `seconds` of game time.
    // It runs even while the object is inactive, and is dropped when the component is destroyed.
    // An operation the type does not publish is one error line and nothing scheduled.
    bool call_later(std::string_view operation, double seconds);
    // Runs a published operation now. Returns false (with one error line) for an unknown name.
    bool call(std::string_view operation, const CallArgs& args = {});
    void cancel_delayed_calls();

    // Starts a timed routine owned by this component; it runs up to its first wait at once.
    // On an inactive object nothing starts (one error line) and the handle is empty.
    RoutineHandle start_routine(Routine routine);
    // Stops a routine of this component. A routine stopping itself runs on to its next wait.
    void stop_routine(RoutineHandle handle);
    void stop_all_routines();

    // Life-cycle calls. Only the engine calls these.
protected:
    friend struct detail::WorldState;
    virtual void on_wake() {}
    virtual void on_enable() {}
    virtual void on_start() {}
    virtual void on_frame() {}
    virtual void on_physics_step() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    // The animation pass's inverse-kinematics call, once per frame for each animator layer.
    virtual void on_ik_pass(int /*layer*/) {}
    virtual void on_app_pause(bool /*paused*/) {}

private:
    friend class Object;
    friend class World;
    template <class T>
    friend T* component_cast(Component* c);
    Object* object_ = nullptr;
    std::uint32_t type_ = 0;  // type_number(), kept from the attach on
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool receiving_ = false;  // enabled, woken and active in the hierarchy, not destroyed
    bool destroying_ = false;
};

namespace detail {
// Type numbers are dense, from 1, handed out the first time a type asks for its own.
std::uint32_t next_type_number();
template <class T>
std::uint32_t type_number_of() {
    static const std::uint32_t number = next_type_number();
    return number;
}
// Whether T declares CB_COMPONENT itself (rather than being an abstract base, or inheriting it).
template <class T>
concept DeclaresComponent = requires {
    typename T::ComponentSelf;
}
&&std::is_same_v<typename T::ComponentSelf, T>;

// Whether components of the type numbered `type` are T's: the language's answer for `sample`,
// asked once per pair of types and remembered (it depends on the types alone).
template <class T>
bool type_is_a(std::uint32_t type, Component& sample) {
    constexpr std::uint32_t kKnown = 1024;  // more types than this are asked every time
    enum : std::uint8_t { unknown, yes, no };
    static std::array<std::atomic<std::uint8_t>, kKnown> answers{};
    if (type >= kKnown) return dynamic_cast<T*>(&sample) != nullptr;
    std::uint8_t answer = answers[type].load(std::memory_order_relaxed);
    if (answer == unknown) {
        answer = dynamic_cast<T*>(&sample) ? yes : no;
        answers[type].store(answer, std::memory_order_relaxed);
    }
    return answer == yes;
}
}  // namespace detail

// `c` as a T, or null when it is none: dynamic_cast's answer for attached components. A type that
// declares CB_COMPONENT is recognised by its number; a base class (Collider) or an interface
// through the types that derive from it, each type asked once.
template <class T>
T* component_cast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);  // an interface beside Component
    } else {
        if (c->type_ == 0) return dynamic_cast<T*>(c);  // not attached yet
        if constexpr (detail::DeclaresComponent<T>) {
            if (c->type_ == detail::type_number_of<T>()) return static_cast<T*>(c);
            if constexpr (std::is_final_v<T>) return nullptr;
        }
        return detail::type_is_a<T>(c->type_, *c) ? static_cast<T*>(c) : nullptr;
    }
}
template <class T>
const T* component_cast(const Component* c) {
    return component_cast<T>(const_cast<Component*>(c));
}

#define CB_DETAIL_OVERRIDES(fn, ...) (!std::is_same_v<decltype(&Self::fn), void (::cb::Component::*)(__VA_ARGS__)>)

// Declares what the engine needs to know of a component type. Put it at the top of the class.
#define CB_COMPONENT(Type)                                                                                    \
public:                                                                                                       \
    using ComponentSelf = Type;                                                                               \
    static constexpr std::string_view kTypeName = #Type;                                                      \
    [[nodiscard]] std::uint32_t type_number() const override { return ::cb::detail::type_number_of<Type>(); } \
    [[nodiscard]] std::string_view type_name() const override { return kTypeName; }                           \
    [[nodiscard]] std::shared_ptr<::cb::Component> clone() const override {                                   \
        return ::cb::detail::make_component<Type>(*this);                                                     \
    }                                                                                                         \
    [[nodiscard]] ::cb::CallbackMask callback_mask() const override {                                         \
        using Self = Type;                                                                                    \
        return {CB_DETAIL_OVERRIDES(on_frame), CB_DETAIL_OVERRIDES(on_physics_step),                          \
                CB_DETAIL_OVERRIDES(on_ik_pass, int)};                                                        \
    }                                                                                                         \
                                                                                                              \
private:

// ---------------------------------------------------------------------------------------------
// Scene objects

class Object : public std::enable_shared_from_this<Object> {
public:
    Object(World& world, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    [[nodiscard]] bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    // The object's name with its kind, as log lines describe objects: "Name (object)".
    [[nodiscard]] std::string description() const { return name_ + " (object)"; }

    // Activation. An object is active in the hierarchy when it and all its ancestors are active.
    [[nodiscard]] bool active_self() const { return active_self_; }
    [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    // True from the frame destruction was asked for until it happens.
    [[nodiscard]] bool destroying() const { return destroy_requested_ || destroying_; }

    // Hierarchy. Re-parenting keeps the world pose unless told otherwise.
    [[nodiscard]] Object* parent() const { return parent_; }
    void set_parent(Object* parent, bool keep_world_pose = true);
    void detach() { set_parent(nullptr); }
    [[nodiscard]] std::size_t child_count() const { return children_.size(); }
    [[nodiscard]] Object* child(std::size_t index) const { return children_.at(index); }
    [[nodiscard]] const std::vector<Object*>& children() const { return children_; }
    // The first descendant (depth first) named `name`, active or not.
    [[nodiscard]] Object* find_child(std::string_view name) const;

    // Transform. Local values are relative to the parent; world values compose the chain.
    [[nodiscard]] Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        ++pose_version_;
    }
    [[nodiscard]] Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat r) {
        local_rotation_ = r.normalized();
        ++pose_version_;
    }
    [[nodiscard]] Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        ++pose_version_;
    }
    // Grows whenever the local transform is set, so that the runtime mirrors only what moved.
    [[nodiscard]] std::uint64_t pose_version() const { return pose_version_; }
    [[nodiscard]] Vec3 position() const;
    void set_position(Vec3 p);
    [[nodiscard]] Quat rotation() const;
    void set_rotation(Quat r);
    [[nodiscard]] Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
    [[nodiscard]] Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }
    [[nodiscard]] Vec3 lossy_scale() const;
    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
    [[nodiscard]] Vec3 transform_point(Vec3 local) const;
    [[nodiscard]] Vec3 inverse_transform_point(Vec3 world_point) const;
    [[nodiscard]] Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    [[nodiscard]] Vec3 inverse_transform_direction(Vec3 dir) const { return rotation().inverse() * dir; }
    void translate(Vec3 world_offset) { set_position(position() + world_offset); }
    void rotate(Vec3 local_euler_degrees) { set_local_rotation(local_rotation_ * Quat::euler(local_euler_degrees)); }

    // Components. Adding one to an active object wakes and enables it at once, except while a
    // scene is being built, when every object wakes after the builder has set all fields.
    template <class T>
    T& add() {
        static_assert(detail::DeclaresComponent<T>, "a component type declares CB_COMPONENT(Type) in its body");
        auto c = detail::make_component<T>();
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* get() const {
        for (const auto& c : components_)
            if (auto* t = component_cast<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = component_cast<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // On this object or its descendants, depth first; inactive descendants only when asked.
    template <class T>
    [[nodiscard]] T* get_in_children(bool include_inactive = false) const {
        for (Component* c : components_in_tree(include_inactive))
            if (auto* t = component_cast<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> get_all_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_in_tree(include_inactive))
            if (auto* t = component_cast<T>(c)) out.push_back(t);
        return out;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend struct detail::WorldState;
    void attach(std::shared_ptr<Component> c);
    [[nodiscard]] std::vector<Component*> components_in_tree(bool include_inactive) const;

    World* world_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_requested_ = false;
    bool destroying_ = false;
    bool survives_loads_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_ = Vec3::one();
    std::uint64_t pose_version_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The services a world reaches, owned outside it (see runtime/engine.h).
struct Services {
    Prefs* prefs = nullptr;
    RemoteSettings* remote = nullptr;
    Analytics* analytics = nullptr;
    Log* log = nullptr;
    Device* device = nullptr;
    Web* web = nullptr;
};

// Builds the content of a named scene into the world.
using SceneBuilder = std::function<void(World&)>;

struct WorldSettings {
    std::uint64_t seed = 1;                 // the one random generator's seed
    double physics_step_seconds = 0.02;     // fixed physics step length in game time
    int max_physics_steps_per_frame = 8;    // a long frame runs at most this many steps
    double background_load_seconds = 0.25;  // real time a background scene load takes to be ready
};

// The engine: one world of scene objects, the clocks, the scene switcher and the services.
class World {
public:
    World(Services services, WorldSettings settings = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Objects -------------------------------------------------------------------------------
    Object& create(std::string name, Object* parent = nullptr);
    // The first active object with this name or tag, or null.
    [[nodiscard]] Object* find(std::string_view name) const;
    [[nodiscard]] Object* find_with_tag(std::string_view tag) const;
    [[nodiscard]] std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    // The first component of type T on an active object, or null.
    template <class T>
    [[nodiscard]] T* find_component() const {
        Component* c = first_live_component([](Component* any) { return component_cast<T>(any) != nullptr; });
        return c ? component_cast<T>(c) : nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> find_components() const {
        std::vector<T*> out;
        for (Component* c : live_components())
            if (auto* t = component_cast<T>(c)) out.push_back(t);
        return out;
    }
    // Every object of the world, in creation order (inactive ones too).
    [[nodiscard]] std::vector<Object*> objects() const;

    // A copy of `original` and its whole tree with their components and fields, placed at the
    // given world pose (or at the original's). Handles into the tree point into the copy.
    Object& copy(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
    Object& copy(const Object& original);
    // Destruction happens at the end of the current frame.
    void destroy(Object& object);
    void destroy(Component& component);
    // The object (a root) is kept when another scene loads.
    void keep_across_loads(Object& object);

    // Time ------------------------------------------------------------------------------------
    [[nodiscard]] double time_scale() const;
    void set_time_scale(double scale);
    // Seconds of game time this frame took; inside a physics-step call, the physics step length.
    [[nodiscard]] float frame_time() const;
    // Seconds of real time this frame took.
    [[nodiscard]] float real_frame_time() const;
    [[nodiscard]] float physics_step_length() const;
    [[nodiscard]] double game_clock() const;
    [[nodiscard]] double real_clock() const;
    [[nodiscard]] std::int64_t game_clock_us() const;
    [[nodiscard]] std::int64_t real_clock_us() const;
    [[nodiscard]] std::uint64_t frame_count() const;

    // Runs one frame that advances the real clock by `real_us` microseconds.
    void step_frame(std::int64_t real_us);

    // Scenes ----------------------------------------------------------------------------------
    void register_scene(std::string name, SceneBuilder builder);
    [[nodiscard]] bool has_scene(std::string_view name) const;
    // Replaces the current scene at the end of this frame. An unknown name is one error line.
    void load_scene(std::string_view name);
    // Keeps the current scene running until the new one is ready, then switches.
    void load_scene_in_background(std::string_view name);
    // 0 to 1 while a background load is under way, else 0.
    [[nodiscard]] float loading_progress() const;
    void reload_scene();
    [[nodiscard]] const std::string& scene_name() const;
    void quit();
    [[nodiscard]] bool quit_requested() const;
    // Called after each scene switch with the new scene's name.
    void on_scene_loaded(std::function<void(const std::string&)> listener);

    // Interface -------------------------------------------------------------------------------
    // The control the pointer last pressed (set by every click), or null.
    [[nodiscard]] Object* selected_control() const;
    void set_selected_control(Object* control);

    // Random: one seeded generator for the whole game.
    // A uniform integer in [min, max); min when max <= min.
    int random_range(int min, int max);
    // A uniform float in [min, max].
    float random_range(float min, float max);
    float random_value();  // in [0, 1]

    // Audio: the global volume, 0 to 1.
    [[nodiscard]] float audio_volume() const;
    void set_audio_volume(float volume);

    // Services --------------------------------------------------------------------------------
    [[nodiscard]] Prefs& prefs() const;
    [[nodiscard]] RemoteSettings& remote() const;
    [[nodiscard]] Analytics& analytics() const;
    [[nodiscard]] Log& log() const;
    [[nodiscard]] Device& device() const;
    [[nodiscard]] Web& web() const;
    [[nodiscard]] Physics& physics() const;
    [[nodiscard]] Input& input() const;

    // Event delivery, used by physics, the interface and test harnesses.
    void send_trigger_enter(Object& receiver, Collider& other);
    void send_trigger_stay(Object& receiver, Collider& other);
    void send_trigger_exit(Object& receiver, Collider& other);
    void send_collision_enter(Object& receiver, const Collision& collision);
    void send_pointer_down(Object& receiver, const PointerEvent& event);
    void send_pointer_up(Object& receiver, const PointerEvent& event);
    void send_app_pause(bool paused);

private:
    // The runtime's way to the world's books (runtime/core/world_state.h); hosts feed input
    // through runtime/core/host_input.h.
    friend detail::WorldState& runtime::internals(World& world);

    [[nodiscard]] std::vector<Component*> live_components() const;
    // The first of live_components() that `matches`, without listing them all.
    [[nodiscard]] Component* first_live_component(bool (*matches)(Component*)) const;
    std::unique_ptr<detail::WorldState> state_;
};

// ---------------------------------------------------------------------------------------------
// Ref implementation details

template <class T>
void Ref<T>::assign(T* target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<Component, T>) {
        ptr_ = std::static_pointer_cast<T>(static_cast<Component*>(target)->shared_from_this());
    } else {
        static_assert(std::is_same_v<T, Object>, "handles point to objects or components");
        ptr_ = target->shared_from_this();
    }
}

template <class T>
void Ref<T>::register_fixup() {
    detail::CloneContext* ctx = detail::current_clone();
    if (!ctx || ptr_.expired()) return;
    detail::clone_fixup(*ctx, [this](detail::CloneContext& c) {
        if constexpr (std::is_base_of_v<Component, T>) {
            auto mapped = detail::remap_component(c, ptr_.lock());
            if (mapped) ptr_ = std::dynamic_pointer_cast<T>(mapped);
        } else {
            auto mapped = detail::remap_object(c, ptr_.lock());
            if (mapped) ptr_ = mapped;
        }
    });
}

// A registration slot for a component type's single `instance`.
// First live one wins: register_first returns true when this component took the slot.
template <class T>
bool register_first(Ref<T>& slot, T* self) {
    if (slot) return slot.get() == self;
    slot = self;
    return true;
}
// Last one wins.
template <class T>
void register_last(Ref<T>& slot, T* self) {
    slot = self;
}

}  // namespace cb
