/*
 * Picks the view the screen is drawn from and gathers the views drawn into textures. A camera's
 * target texture decides which: an empty name competes for the screen, any other goes to the
 * texture list. Each View copies the lens values at the time of the call but holds a plain pointer
 * to its source object, so it must not outlive that object.
 */
#include "runtime/interface/view.h"

#include <algorithm>

namespace cb::render {

namespace {

// The chase camera rig is found by its type's name, so that drawing needs nothing of the
// vehicle package beyond what the world holds.
constexpr std::string_view kChaseRigType = "VehicleCamera";

const Object* chase_view_object(const World& world) {
    for (Object* o : world.objects()) {
        if (!o->active_in_hierarchy() || o->destroying()) continue;
        for (const auto& c : o->components()) {
            if (c->type_name() != kChaseRigType || !c->enabled()) continue;
            const Object* view = o->child_count() > 0 ? o->child(0) : o;
            // The child can be inactive while its rig is active; the search then goes on to the
            // next rig.
            if (view->active_in_hierarchy()) return view;
        }
    }
    return nullptr;
}

}  // namespace

View view_of(const Camera& camera) {
    const Object& o = camera.object();
    return {o.position(),       o.rotation(),        camera.field_of_view,     camera.near_plane,
            camera.far_plane,   camera.orthographic, camera.orthographic_size, &o,
            camera.culling_mask};
}

std::optional<View> screen_view(const World& world) {
    const Object* chase = chase_view_object(world);
    std::optional<View> best;
    int best_depth = 0;
    if (chase) {
        const Camera* lens = chase->get<Camera>();
        if (lens && lens->enabled() && lens->target_texture.empty()) {
            best = view_of(*lens);
            best_depth = lens->depth;
        } else {
            // A disabled camera, or one that draws into a texture, does not count as the view's
            // lens; best_depth then stays 0.
            best = View{chase->position(), chase->rotation()};
            best->source = chase;
        }
    }
    for (const Camera* c : world.find_components<Camera>()) {
        // The chase object was weighed above. With no view yet, the first camera is taken whatever
        // its depth, so a lone camera at depth -1 is still shown.
        if (!c->enabled() || !c->target_texture.empty() || &c->object() == chase) continue;
        // At equal depth the view found first (the chase view, then the earlier camera) stays.
        if (!best || c->depth > best_depth) {
            best = view_of(*c);
            best_depth = c->depth;
        }
    }
    return best;
}

std::vector<TextureView> texture_views(const World& world) {
    std::vector<const Camera*> cameras;
    for (const Camera* c : world.find_components<Camera>())
        if (c->enabled() && !c->target_texture.empty()) cameras.push_back(c);
    // The sort is stable, so cameras of equal depth keep the order the world gave them and the
    // later one draws on top.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    std::vector<TextureView> out;
    out.reserve(cameras.size());
    for (const Camera* c : cameras) out.push_back({c->target_texture, view_of(*c)});
    return out;
}

}  // namespace cb::render
