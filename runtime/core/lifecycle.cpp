// Component life-cycle: wake, enable, start, disable, destroy, and the activation rules that
// decide which components receive calls.
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "runtime/core/world_state.h"

namespace cb::detail {

void WorldState::component_attached(Component& c) {
    const CallbackMask mask = c.callback_mask();
    if (mask.frame) frame_list.push_back(&c);
    if (mask.physics_step) physics_list.push_back(&c);
    if (mask.ik_pass) ik_list.push_back(&c);
    for (auto& s : systems) s->component_added(c);
    if (hold_wake > 0) {
        held_wakes.push_back(c.weak_from_this());
        return;
    }
    wake_if_ready(c);
}

void WorldState::wake_if_ready(Component& c) {
    if (c.destroying_ || !c.object_->active_in_hierarchy_) return;
    if (!c.woken_) {
        c.woken_ = true;
        c.on_wake();
    }
    refresh(c);
}

// Brings the receiving flag in line with the component's state, calling enable or disable.
void WorldState::refresh(Component& c) {
    const bool want = c.woken_ && c.enabled_ && !c.destroying_ && c.object_->active_in_hierarchy_;
    if (want == c.receiving_) return;
    c.receiving_ = want;
    if (want) {
        if (!c.started_) pending_start.push_back(&c);
        c.on_enable();
    } else {
        c.on_disable();
    }
}

void WorldState::hierarchy_changed(Object& root) {
    ++structure_version;
    // Recompute the cached flag for the subtree, then notify the components whose state changed.
    std::vector<Object*> turned_on;
    std::vector<Object*> turned_off;
    std::function<void(Object&)> walk = [&](Object& o) {
        const bool now = o.active_self_ && (!o.parent_ || o.parent_->active_in_hierarchy_);
        if (now != o.active_in_hierarchy_) {
            o.active_in_hierarchy_ = now;
            (now ? turned_on : turned_off).push_back(&o);
        }
        for (Object* child : o.children_) walk(*child);
    };
    walk(root);
    for (Object* o : turned_off) {
        // Copy: a disable call may add components to the object.
        const auto comps = o->components_;
        for (const auto& c : comps) {
            refresh(*c);
            stop_routines_of(*c);
        }
    }
    if (hold_wake > 0) return;  // held wakes run once the build is complete
    for (Object* o : turned_on) {
        const auto comps = o->components_;
        for (const auto& c : comps) {
            if (!o->active_in_hierarchy_) break;  // a wake call switched it off again
            wake_if_ready(*c);
        }
    }
}

void WorldState::release_held_wakes() {
    auto held = std::move(held_wakes);
    held_wakes.clear();
    for (auto& w : held)
        if (auto c = w.lock()) wake_if_ready(*c);
}

void WorldState::run_pending_starts() {
    // Starts may enable further components; loop until none is waiting that can start.
    while (!pending_start.empty()) {
        auto batch = std::move(pending_start);
        pending_start.clear();
        bool any = false;
        for (Component* c : batch) {
            if (c->destroying_ || c->started_) continue;
            if (!c->receiving_) {
                pending_start.push_back(c);  // starts when it is next enabled
                continue;
            }
            c->started_ = true;
            any = true;
            c->on_start();
        }
        if (!any) break;
    }
}

void WorldState::teardown_component(Component& c) {
    if (c.destroying_) return;
    if (c.receiving_) {
        c.receiving_ = false;
        c.on_disable();
    }
    c.destroying_ = true;
    ++structure_version;
    stop_routines_of(c);
    if (c.woken_) c.on_destroy();
    for (auto& s : systems) s->component_removed(c);
    lists_dirty = true;
}

void WorldState::teardown_object_tree(Object& root, std::vector<Object*>& removed) {
    for (Object* child : std::vector<Object*>(root.children_)) teardown_object_tree(*child, removed);
    root.destroying_ = true;
    ++structure_version;
    const auto comps = root.components_;
    for (const auto& c : comps) teardown_component(*c);
    removed.push_back(&root);
}

void WorldState::retag(Object& o, std::string tag) {
    if (tag == o.tag_) return;
    if (o.tag_ != kDefaultTag) {
        auto list = tagged.find(o.tag_);
        if (list != tagged.end()) {
            // From the back: objects are most often tagged just after they are made.
            auto& v = list->second;
            auto it = std::find(v.rbegin(), v.rend(), &o);
            if (it != v.rend()) v.erase(std::next(it).base());
            if (v.empty()) tagged.erase(list);
        }
    }
    o.tag_ = std::move(tag);
    if (o.tag_ == kDefaultTag) return;
    auto& v = tagged[o.tag_];
    // Creation order is id order.
    auto at =
        std::upper_bound(v.begin(), v.end(), o.id_, [](std::uint64_t id, const Object* p) { return id < p->id_; });
    v.insert(at, &o);
}

void WorldState::compact_lists() {
    if (!lists_dirty) return;
    auto gone = [](Component* c) { return c->destroying_; };
    std::erase_if(frame_list, gone);
    std::erase_if(physics_list, gone);
    std::erase_if(ik_list, gone);
    std::erase_if(pending_start, gone);
    lists_dirty = false;
}

void WorldState::erase_objects(const std::vector<Object*>& removed) {
    if (removed.empty()) return;
    ++structure_version;
    compact_lists();
    // The objects' components are freed next: no phase list may still reach one.
    for (const auto* list : {&frame_list, &physics_list, &ik_list, &pending_start})
        CB_ASSERT(std::none_of(list->begin(), list->end(), [](const Component* c) { return c->destroying_; }),
                  "a phase list holds a component that is being destroyed");
    for (Object* o : removed) {
        if (o->parent_ && !o->parent_->destroying_) std::erase(o->parent_->children_, o);
        o->parent_ = nullptr;
        o->children_.clear();
    }
    auto sel = selected_control.lock();
    // The tag lists first, while the objects are still alive (erasing them may free them).
    std::vector<std::string_view> tags;
    for (const auto& o : objects)
        if (o->destroying_ && o->tag_ != kDefaultTag) tags.push_back(o->tag_);
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    for (std::string_view tag : tags) {
        auto list = tagged.find(tag);
        if (list == tagged.end()) continue;
        std::erase_if(list->second, [](const Object* o) { return o->destroying_; });
        if (list->second.empty()) tagged.erase(list);
    }
    std::erase_if(objects, [](const std::shared_ptr<Object>& o) { return o->destroying_; });
    if (sel && sel->destroying_) selected_control.reset();
}

}  // namespace cb::detail
