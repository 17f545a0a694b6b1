// Collects the scene's NavSurface boxes in world space for a bake.
#include "platform/navigation.h"
#include "runtime/navigation/navigation_world.h"

namespace cb::nav {

namespace {
WorldBox world_box(const NavSurface& s) {
    const Object& o = s.object();
    const Vec3 half = s.size * 0.5f;
    WorldBox b;
    // The bits of i choose the signs in the corner order WorldBox documents: i = 5 is binary 101,
    // giving (+,-,+). add_top_face depends on this order to find the top.
    for (int i = 0; i < 8; ++i) {
        const Vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        b.corners[i] = o.transform_point(s.center + scale(half, sign));
    }
    return b;
}
}  // namespace

BuildInput gather_surfaces(World& world) {
    BuildInput in;
    for (NavSurface* s : world.find_components<NavSurface>()) {
        // A surface that is switched off adds neither ground nor a cut.
        if (!s->enabled()) continue;
        (s->walkable ? in.walkable : in.blockers).push_back(world_box(*s));
    }
    return in;
}

}  // namespace cb::nav
