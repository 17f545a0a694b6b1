// The public face of the world: objects, copies, time, scenes, random numbers and services.
#include <stdexcept>

#include "platform/animation.h"
#include "platform/log.h"
#include "runtime/core/world_state.h"

namespace cb {

namespace {
// Implements the calls that game code and the engine make on a world, nearly all working on the
// one WorldState behind state_. Creating and copying objects change the object list at once, while
// destroy and the scene loads only record a request in that state. step_frame advances both clocks
// first and then runs the phases in a fixed order, ending with end_of_frame. Searches and event
// delivery pass over inactive objects. The pointer below is set only while World::copy clones
// components, which is how a clone running deep inside that call finds its context.
thread_local detail::CloneContext* g_clone = nullptr;

// Turns a null service pointer into a std::logic_error at the accessor that asked for it, for
// example "no web service is attached to this world".
template <class T>
T& require(T* service, const char* what) {
    if (!service) throw std::logic_error(std::string("no ") + what + " service is attached to this world");
    return *service;
}
}  // namespace

namespace detail {
// Null except during the clone loop of World::copy on this thread, so callers must allow for null.
CloneContext* current_clone() { return g_clone; }
// Queues work that needs the finished maps. The fixes run after every component is cloned, so a
// handle to a component cloned later than its holder still resolves.
void clone_fixup(CloneContext& ctx, std::function<void(CloneContext&)> fix) { ctx.fixups.push_back(std::move(fix)); }
// Null means that the old object is not part of the copied tree (or was null itself); the caller
// decides what to do with such a handle.
std::shared_ptr<Object> remap_object(CloneContext& ctx, const std::shared_ptr<Object>& old) {
    auto it = ctx.objects.find(old.get());
    return it == ctx.objects.end() ? nullptr : it->second;
}
// The component map fills up during the clone loop, so a lookup is complete only from a fixup.
// Components being destroyed are not cloned and give null here.
std::shared_ptr<Component> remap_component(CloneContext& ctx, const std::shared_ptr<Component>& old) {
    auto it = ctx.components.find(old.get());
    return it == ctx.components.end() ? nullptr : it->second;
}
}  // namespace detail

// state_ is still null while WorldState's constructor runs, so that constructor may keep the World
// reference but must not call World methods that read state_.
World::World(Services services, WorldSettings settings)
    : state_(std::make_unique<detail::WorldState>(*this, services, settings)) {}

World::~World() {
    // End everything: routines first (their frames point into components), then the objects.
    auto& s = *state_;
    for (auto& slot : s.routines)
        if (slot.handle) {
            slot.handle.destroy();
            slot.handle = nullptr;
        }
    // The slots and the per-owner id lists go together, since the ids refer to the slots.
    s.routines.clear();
    s.routines_by_owner.clear();
    std::vector<Object*> removed;
    // Walks a copy of the list, whose shared pointers keep each object alive even if teardown
    // changes the world's own list. Only roots are taken, as their children are ended through the
    // tree.
    for (const auto& o : std::vector<std::shared_ptr<Object>>(s.objects))
        if (!o->parent_ && !o->destroying_) s.teardown_object_tree(*o, removed);
    s.erase_objects(removed);
    // Systems go last, so they still exist while the components are torn down.
    s.systems.clear();
}

// The returned reference stays valid when the list grows, because the list holds shared pointers
// and not the objects. Under an inactive parent the new object starts inactive as well.
Object& World::create(std::string name, Object* parent) {
    auto o = std::make_shared<Object>(*this, std::move(name));
    state_->objects.push_back(o);
    ++state_->structure_version;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o.get());
        o->active_in_hierarchy_ = parent->active_in_hierarchy_;
    }
    return *o;
}

// A linear scan in creation order: of several active objects with the same name, the oldest wins.
Object* World::find(std::string_view name) const {
    for (const auto& o : state_->objects)
        if (o->active_in_hierarchy_ && !o->destroying_ && o->name_ == name) return o.get();
    return nullptr;
}

Object* World::find_with_tag(std::string_view tag) const {
    // Objects with the default tag are not kept in the tag index, so they can only be found by
    // scanning all objects.
    if (tag == detail::WorldState::kDefaultTag) {
        for (const auto& o : state_->objects)
            if (o->active_in_hierarchy_ && !o->destroying_ && o->tag_ == tag) return o.get();
        return nullptr;
    }
    auto list = state_->tagged.find(tag);
    if (list == state_->tagged.end()) return nullptr;
    // The index also lists inactive objects, hence the test on each entry.
    for (Object* o : list->second)
        if (o->active_in_hierarchy_ && !o->destroying_) return o;
    return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    if (tag == detail::WorldState::kDefaultTag) {
        for (const auto& o : state_->objects)
            if (o->active_in_hierarchy_ && !o->destroying_ && o->tag_ == tag) out.push_back(o.get());
        return out;
    }
    auto list = state_->tagged.find(tag);
    if (list == state_->tagged.end()) return out;
    for (Object* o : list->second)
        if (o->active_in_hierarchy_ && !o->destroying_) out.push_back(o);
    return out;
}

// Unlike the searches, this includes inactive objects and leaves out only those being destroyed.
std::vector<Object*> World::objects() const {
    std::vector<Object*> out;
    out.reserve(state_->objects.size());
    for (const auto& o : state_->objects)
        if (!o->destroying_) out.push_back(o.get());
    return out;
}

// Tests the object's activity but not whether the component itself is enabled; callers that care
// must check that, as send_app_pause does.
std::vector<Component*> World::live_components() const {
    std::vector<Component*> out;
    for (const auto& o : state_->objects) {
        if (!o->active_in_hierarchy_ || o->destroying_) continue;
        for (const auto& c : o->components_)
            if (!c->destroying_) out.push_back(c.get());
    }
    return out;
}

Component* World::first_live_component(bool (*matches)(Component*)) const {
    for (const auto& o : state_->objects) {
        if (!o->active_in_hierarchy_ || o->destroying_) continue;
        for (const auto& c : o->components_)
            if (!c->destroying_ && matches(c.get())) return c.get();
    }
    return nullptr;
}

// Passes the world pose and no parent, so a copy of a nested object becomes a root at the same
// place.
Object& World::copy(const Object& original) {
    return copy(original, original.position(), original.rotation(), nullptr);
}

Object& World::copy(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    auto& s = *state_;
    detail::CloneContext ctx;
    // The objects first, so that handles to any of them can be redirected.
    std::function<Object&(const Object&, Object*)> copy_tree = [&](const Object& from, Object* to_parent) -> Object& {
        // Created without a parent and linked by hand below, because activity must come from the
        // copied active_self_ as well as from the parent. Parents are created before their
        // children.
        Object& o = create(from.name_, nullptr);
        o.set_tag(from.tag_);
        o.active_self_ = from.active_self_;
        o.local_position_ = from.local_position_;
        o.local_rotation_ = from.local_rotation_;
        o.local_scale_ = from.local_scale_;
        if (to_parent) {
            o.parent_ = to_parent;
            to_parent->children_.push_back(&o);
        }
        o.active_in_hierarchy_ = o.active_self_ && (!to_parent || to_parent->active_in_hierarchy_);
        ctx.objects[&from] = o.shared_from_this();
        for (const Object* child : from.children_) copy_tree(*child, &o);
        return o;
    };
    // Holds back waking until the whole copy is assembled, so no component wakes while its
    // siblings are still missing. It is a count because copies can nest inside another hold.
    ++s.hold_wake;
    Object& root = copy_tree(original, nullptr);
    // Root placement: under the parent if given, at the requested world pose.
    root.active_in_hierarchy_ = root.active_self_;
    // Linked only after the original has been walked. A parent inside the original tree therefore
    // gains the copy as a child without the walk running into it.
    if (parent) {
        root.parent_ = parent;
        parent->children_.push_back(&root);
    }
    root.set_position(position);
    root.set_rotation(rotation);
    // Recompute activity for the whole copy now that the root has its parent.
    std::function<void(Object&)> settle = [&](Object& o) {
        // Goes from parent to child, since each object reads its parent's flag. With an inactive
        // parent the root becomes inactive, and so does everything under it, whatever their own
        // active_self_ says.
        o.active_in_hierarchy_ = o.active_self_ && (!o.parent_ || o.parent_->active_in_hierarchy_);
        for (Object* c : o.children_) settle(*c);
    };
    settle(root);
    // Then the components, field by field, with handles into the tree remapped afterwards.
    std::vector<std::pair<Object*, std::shared_ptr<Component>>> made;
    g_clone = &ctx;
    try {
        // This map is ordered by address, not by creation, which is why the clones are collected
        // in a list and sorted before attaching.
        for (auto& [from, to] : ctx.objects)
            for (const auto& c : from->components_) {
                if (c->destroying_) continue;
                auto copy = c->clone();
                ctx.components[c.get()] = copy;
                made.emplace_back(to.get(), std::move(copy));
            }
    } catch (...) {
        // Both must be undone before rethrowing: a stale pointer would refer to a dead local, and
        // a leftover count would keep later wakes held.
        g_clone = nullptr;
        --s.hold_wake;
        throw;
    }
    g_clone = nullptr;
    for (auto& fix : ctx.fixups) fix(ctx);
    // Attach in the original's order: object creation order, then component order.
    std::stable_sort(made.begin(), made.end(),
                     [](const auto& a, const auto& b) { return a.first->id_ < b.first->id_; });
    // The sort is stable and each object's clones were added in a row, so components of one object
    // keep their order.
    for (auto& [obj, comp] : made) obj->attach(std::move(comp));
    --s.hold_wake;
    // Only the outermost hold releases. A copy made inside another hold goes from 2 back to 1 and
    // leaves its wakes to the outer one.
    if (s.hold_wake == 0) s.release_held_wakes();
    return root;
}

// Only queues the object; a repeated request is ignored. Until destroying_ is set, the searches
// still return it. The weak pointer does not prolong its life.
void World::destroy(Object& object) {
    if (object.destroy_requested_ || object.destroying_) return;
    object.destroy_requested_ = true;
    state_->destroy_objects.push_back(object.weak_from_this());
}

void World::destroy(Component& component) { state_->destroy_components.push_back(component.weak_from_this()); }

// The flag is kept on the root, so asking for a child keeps its whole tree.
void World::keep_across_loads(Object& object) {
    Object* root = &object;
    if (object.parent_) {
        state_->log().warning("Only root objects survive scene loads; keeping the root of \"" + object.name_ + "\"");
        while (root->parent_) root = root->parent_;
    }
    root->survives_loads_ = true;
}

// Time -----------------------------------------------------------------------------------------

double World::time_scale() const { return state_->time_scale; }
// A negative scale becomes 0, so the game clock can stop but not run backwards.
void World::set_time_scale(double scale) { state_->time_scale = scale < 0 ? 0 : scale; }
// Inside a physics step this gives the step's length instead of the frame's, so the same component
// code can scale by it in either phase.
float World::frame_time() const {
    const auto& s = *state_;
    return static_cast<float>(static_cast<double>(s.in_physics_step ? s.physics_step_us : s.frame_game_us) * 1e-6);
}
float World::real_frame_time() const { return static_cast<float>(static_cast<double>(state_->frame_real_us) * 1e-6); }
float World::physics_step_length() const {
    return static_cast<float>(static_cast<double>(state_->physics_step_us) * 1e-6);
}
double World::game_clock() const { return static_cast<double>(state_->game_us) * 1e-6; }
double World::real_clock() const { return static_cast<double>(state_->real_us) * 1e-6; }
std::int64_t World::game_clock_us() const { return state_->game_us; }
std::int64_t World::real_clock_us() const { return state_->real_us; }
std::uint64_t World::frame_count() const { return state_->frame; }

void World::step_frame(std::int64_t real_us) {
    auto& s = *state_;
    // A frame run from inside a frame would walk the phase lists and heaps it is changing.
    CB_ASSERT(!s.in_frame, "World::step_frame is called from inside a frame");
    s.in_frame = true;
    // Clears the flag on leaving the function by any route; without it an exception from a
    // component would leave the world refusing further frames.
    struct FrameEnd {
        detail::WorldState& state;
        ~FrameEnd() { state.in_frame = false; }
    } frame_end{s};
    if (real_us < 0) real_us = 0;
    ++s.frame;
    s.frame_real_us = real_us;
    // Rounded to whole microseconds, halves away from zero: 16667 at scale 0.5 is 8333.5 and
    // becomes 8334. The clocks add up these integers and gather no floating-point drift.
    s.frame_game_us = std::llround(static_cast<double>(real_us) * s.time_scale);
    s.real_us += s.frame_real_us;
    s.game_us += s.frame_game_us;

    s.input.sample();
    s.run_pending_starts();
    s.run_physics_steps();
    // Runs a second time so that components that became ready during the physics steps are started
    // before this frame's calls.
    s.run_pending_starts();
    s.run_frame_calls();
    s.run_routines();
    s.run_delayed_calls();
    for (auto& sys : s.systems) sys->after_frame_calls(*this);
    // Goes by index and reads the size again each time, because a call may attach components and
    // reallocate the list.
    for (std::size_t i = 0; i < s.ik_list.size(); ++i) {
        Component* c = s.ik_list[i];
        if (!c->receiving_ || !c->started_) continue;
        // One inverse-kinematics call per layer of the object's animator.
        const Animator* animator = c->object().get<Animator>();
        // Without an animator, or with one of zero layers, there is still one call, for layer 0;
        // three layers give calls 0, 1 and 2. The loop tests receiving_ again since a call may
        // switch its component off.
        const int layers = animator ? std::max(1, animator->layers) : 1;
        for (int layer = 0; layer < layers && c->receiving_; ++layer) detail::WorldState::call_ik_pass(*c, layer);
    }
    for (auto& sys : s.systems) sys->tween_phase(*this);
    s.end_of_frame();
}

// Scenes ---------------------------------------------------------------------------------------

void World::register_scene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    state_->scenes[std::move(name)] = std::move(builder);
}

bool World::has_scene(std::string_view name) const { return state_->scenes.find(name) != state_->scenes.end(); }

void World::load_scene(std::string_view name) {
    if (!has_scene(name)) {
        state_->log().error("Scene \"" + std::string(name) +
                            "\" cannot be loaded: no scene of that name is registered");
        return;
    }
    // Only the name is stored here, so a later request made before the switch replaces this one.
    // An unknown name leaves an earlier request in place.
    state_->pending_load = std::string(name);
}

void World::load_scene_in_background(std::string_view name) {
    auto& s = *state_;
    if (!has_scene(name)) {
        s.log().error("Scene \"" + std::string(name) + "\" cannot be loaded: no scene of that name is registered");
        return;
    }
    if (!s.background_load.empty()) return;  // one background load at a time
    s.background_load = std::string(name);
    // Measured on the real clock, so loading goes on while the time scale is 0.
    s.background_started_us = s.real_us;
    s.background_ready_us = s.real_us + detail::seconds_to_us(s.settings.background_load_seconds);
}

// The share of the simulated loading time that has passed: started at 2,000,000, ready at
// 3,000,000 and now at 2,250,000 gives 0.25. It is 0 with no load under way, and 1 at once when
// the loading time is zero.
float World::loading_progress() const {
    const auto& s = *state_;
    if (s.background_load.empty()) return 0;
    const auto total = s.background_ready_us - s.background_started_us;
    if (total <= 0) return 1;
    return std::min(1.0f, static_cast<float>(s.real_us - s.background_started_us) / static_cast<float>(total));
}

void World::reload_scene() {
    if (!state_->scene_name.empty()) load_scene(state_->scene_name);
}

const std::string& World::scene_name() const { return state_->scene_name; }
// Only sets a flag. The current frame runs to its end, and Engine::frames checks the flag before
// the next one.
void World::quit() { state_->quit = true; }
bool World::quit_requested() const { return state_->quit; }
void World::on_scene_loaded(std::function<void(const std::string&)> listener) {
    state_->scene_listeners.push_back(std::move(listener));
}

// Interface, random, audio ----------------------------------------------------------------------

Object* World::selected_control() const { return state_->selected_control.lock().get(); }
// Held weakly, so once the control is gone selected_control returns null.
void World::set_selected_control(Object* control) {
    state_->selected_control = control ? control->weak_from_this() : std::weak_ptr<Object>{};
}

int World::random_range(int min, int max) {
    // An empty or reversed range returns min without drawing a number, so the random sequence does
    // not move on.
    if (max <= min) return min;
    // Widened before subtracting: from -2,000,000,000 to 2,000,000,000 the span is 4,000,000,000,
    // which an int cannot hold.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(state_->random.below(span)));
}

// Draws a number even when min equals max, unlike the integer form. A draw of 0.25 between 2 and 6
// gives 3.
float World::random_range(float min, float max) {
    return min + static_cast<float>(state_->random.unit()) * (max - min);
}

float World::random_value() { return static_cast<float>(state_->random.unit()); }

float World::audio_volume() const { return state_->audio_volume; }
void World::set_audio_volume(float volume) { state_->audio_volume = std::clamp(volume, 0.0f, 1.0f); }

// Services -------------------------------------------------------------------------------------

Prefs& World::prefs() const { return require(state_->services.prefs, "preference store"); }
RemoteSettings& World::remote() const { return require(state_->services.remote, "remote settings"); }
Analytics& World::analytics() const { return require(state_->services.analytics, "analytics"); }
Log& World::log() const { return state_->log(); }
Device& World::device() const { return require(state_->services.device, "device"); }
Web& World::web() const { return require(state_->services.web, "web"); }
Physics& World::physics() const { return *state_->physics; }
Input& World::input() const { return state_->input; }

// Event delivery -------------------------------------------------------------------------------

namespace {
template <class F>
void deliver(Object& receiver, F&& f) {
    if (!receiver.active_in_hierarchy()) return;
    // A copy: a call may add or remove components.
    const auto comps = receiver.components();  // NOLINT(performance-unnecessary-copy-initialization)
    // Each component is tested just before its call, so one that an earlier call disabled is
    // skipped.
    for (const auto& c : comps)
        if (c->active_and_enabled()) f(*c);
}
}  // namespace

// Delivery goes one way, to the receiver's components; for both sides to hear of a contact, it
// must be sent once for each.
void World::send_trigger_enter(Object& receiver, Collider& other) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_trigger_enter(c, other); });
}
void World::send_trigger_stay(Object& receiver, Collider& other) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_trigger_stay(c, other); });
}
void World::send_trigger_exit(Object& receiver, Collider& other) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_trigger_exit(c, other); });
}
void World::send_collision_enter(Object& receiver, const Collision& collision) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_collision_enter(c, collision); });
}
void World::send_pointer_down(Object& receiver, const PointerEvent& event) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_pointer_down(c, event); });
}
void World::send_pointer_up(Object& receiver, const PointerEvent& event) {
    deliver(receiver, [&](Component& c) { detail::WorldState::call_pointer_up(c, event); });
}
void World::send_app_pause(bool paused) {
    // The list is taken before the first call, so components added by a handler do not get this
    // event.
    for (Component* c : live_components())
        if (c->active_and_enabled()) detail::WorldState::call_app_pause(*c, paused);
}

}  // namespace cb
