// Scene objects: activation, hierarchy and transform.
#include <algorithm>
#include <utility>

#include "runtime/core/world_state.h"

namespace cb {

// Ids only grow, so id order is creation order; retag() relies on this to keep each tag's list
// sorted.
Object::Object(World& world, std::string name)
    : world_(&world), id_(runtime::internals(world).next_object_id++), name_(std::move(name)) {}

Object::~Object() = default;

void Object::set_tag(std::string tag) { runtime::internals(*world_).retag(*this, std::move(tag)); }

void Object::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    runtime::internals(*world_).hierarchy_changed(*this);
}

Object* Object::find_child(std::string_view name) const {
    // Depth first: a child's whole subtree is searched before its next sibling, so a deep match
    // under the first child wins over a direct second child.
    for (Object* c : children_) {
        if (c->name_ == name) return c;
        if (Object* deeper = c->find_child(name)) return deeper;
    }
    return nullptr;
}

void Object::set_parent(Object* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return;  // an object cannot become its own descendant
    // Read the world pose before relinking, because these getters follow parent_ and would
    // otherwise answer for the new parent.
    const Vec3 pos = position();
    const Quat rot = rotation();
    const Vec3 lossy = lossy_scale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world_pose) {
        // Both setters convert through parent_, so they must run after it points to the new
        // parent.
        set_position(pos);
        set_rotation(rot);
        const Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3::one();
        // Divides out the new parent's scale per axis: a world scale of 6 under a parent scale of
        // 2 gives a local 3. An axis where the parent's scale is 0 cannot be divided, so it takes
        // the world figure unchanged.
        local_scale_ = {ps.x != 0 ? lossy.x / ps.x : lossy.x, ps.y != 0 ? lossy.y / ps.y : lossy.y,
                        ps.z != 0 ? lossy.z / ps.z : lossy.z};
        // local_scale_ is written directly, so the version is raised here as the setters do for
        // their own changes.
        ++pose_version_;
    }
    // The new parent may differ in activity. This comes last because it can run enable, disable
    // and wake calls, which should find the object already linked and placed.
    runtime::internals(*world_).hierarchy_changed(*this);
}

namespace {
// An object's world position, rotation and scale, composed down its chain in one pass: each
// figure the same as position(), rotation() and lossy_scale() give one by one, but a chain of
// depth d costs d steps rather than d * d.
struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
WorldPose world_pose(const Object& o) {
    const Object* parent = o.parent();
    if (!parent) return {o.local_position(), o.local_rotation(), o.local_scale()};
    const WorldPose up = world_pose(*parent);
    // Scale, then rotate, then translate: with an unrotated parent at x 10 and scale 2, a local x
    // of 3 lands at 10 + 2 * 3 = 16.
    return {up.position + up.rotation * cb::scale(up.scale, o.local_position()),
            (up.rotation * o.local_rotation()).normalized(), cb::scale(up.scale, o.local_scale())};
}
}  // namespace

Vec3 Object::position() const {
    if (!parent_) return local_position_;
    const WorldPose up = world_pose(*parent_);
    return up.position + up.rotation * scale(up.scale, local_position_);
}

void Object::set_position(Vec3 p) {
    local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
    ++pose_version_;
}

Quat Object::rotation() const {
    return parent_ ? (parent_->rotation() * local_rotation_).normalized() : local_rotation_;
}

void Object::set_rotation(Quat r) {
    // Solves world = parent * local for local; the inverse must stand on the left, as quaternion
    // products do not commute.
    local_rotation_ = parent_ ? (parent_->rotation().inverse() * r).normalized() : r.normalized();
    ++pose_version_;
}

Vec3 Object::lossy_scale() const { return parent_ ? scale(parent_->lossy_scale(), local_scale_) : local_scale_; }

Vec3 Object::transform_point(Vec3 local) const {
    const WorldPose w = world_pose(*this);
    return w.position + w.rotation * scale(w.scale, local);
}

Vec3 Object::inverse_transform_point(Vec3 world_point) const {
    const WorldPose w = world_pose(*this);
    const Vec3 s = w.scale;
    // Undoes transform_point() in reverse order: translation, rotation, then scale. An axis scaled
    // to 0 has no inverse and yields 0.
    const Vec3 v = w.rotation.inverse() * (world_point - w.position);
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Object::attach(std::shared_ptr<Component> c) {
    // The owner and type must be set before component_attached(), which may call on_wake() at once
    // and reads object_ to do so.
    c->object_ = this;
    c->type_ = c->type_number();
    // Taken before the move below, which leaves c empty.
    Component& attached = *c;
    components_.push_back(std::move(c));
    ++runtime::internals(*world_).structure_version;
    runtime::internals(*world_).component_attached(attached);
}

std::vector<Component*> Object::components_in_tree(bool include_inactive) const {
    std::vector<Component*> out;
    // A plain recursive call (not a std::function): this runs for every lookup in children.
    const auto walk = [&](const auto& self, const Object& o) -> void {
        // Leaving here skips the whole subtree, since nothing below an inactive object can be
        // active in the hierarchy.
        if (!include_inactive && !o.active_in_hierarchy_) return;
        for (const auto& c : o.components_)
            if (!c->destroying_) out.push_back(c.get());
        for (const Object* child : o.children_) self(self, *child);
    };
    walk(walk, *this);
    return out;
}

}  // namespace cb
