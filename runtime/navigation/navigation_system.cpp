// Installing the navigation system, baking the mesh and the world-level path queries.
#include "runtime/navigation/navigation_system.h"

#include <DetourPathCorridor.h>

#include "platform/log.h"
#include "runtime/core/world_state.h"
#include "runtime/navigation/navigation_world.h"

namespace cb {

namespace nav {

NavigationSystem::NavigationSystem(World& world, BuildSettings settings, std::filesystem::path cache_dir)
    : world_(world), settings_(settings), cache_(std::move(cache_dir)) {
    // Whatever the world already holds; agents keep what they were asked before.
    for (Object* o : world.objects())
        for (const auto& c : o->components()) {
            // Only marks the mesh as outdated; baking waits for the end of the frame or the first
            // query.
            if (component_cast<NavSurface>(c.get())) dirty_ = true;
            if (auto* a = component_cast<NavAgent>(c.get())) slot(*a);
        }
}

NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::component_added(Component& c) {
    if (component_cast<NavSurface>(&c)) dirty_ = true;
    if (auto* a = component_cast<NavAgent>(&c)) {
        // A copy of a walking agent starts afresh where its own object stands.
        clear_path(*a);
        books(*a).position_set = false;
        books(*a).warped = false;
        slot(*a);
    }
}

void NavigationSystem::component_removed(Component& c) {
    if (component_cast<NavSurface>(&c)) dirty_ = true;
    if (auto* a = component_cast<NavAgent>(&c)) {
        auto it = index_.find(a);
        if (it == index_.end()) return;
        AgentSlot* s = it->second;
        index_.erase(it);
        // Erasing keeps the order of the remaining slots. The slot is matched by its address,
        // taken before the index entry went.
        std::erase_if(agents_, [s](const auto& p) { return p.get() == s; });
    }
}

void NavigationSystem::end_of_frame(World&) {
    if (dirty_) bake();
}

bool NavigationSystem::bake() {
    // Cleared before the work, so a bake that fails or finds no ground is not repeated at the end
    // of every frame. It waits for the next surface change or an explicit call.
    dirty_ = false;
    ++generation_;  // every corridor refers to the old mesh's polygons
    // The old mesh goes first, so a failed bake leaves no mesh rather than one that no longer fits
    // the scene.
    mesh_.reset();
    const BuildInput input = gather_surfaces(world_);
    if (input.walkable.empty()) return false;  // nothing to walk on: no mesh, and nothing to say
    std::string problem;
    // A null result with no problem text goes on to a normal build without a warning.
    mesh_ = cache_.load(input, settings_, problem);
    if (!problem.empty()) world_.log().warning("Navigation mesh cache: " + problem + "; baked afresh");
    if (mesh_) return true;
    std::string error;
    mesh_ = NavMesh::build(input, settings_, error);
    if (!error.empty()) world_.log().error("Navigation mesh could not be built: " + error);
    // Failing to store costs a warning and nothing more: the fresh mesh stays in use.
    if (mesh_ && !cache_.store(input, settings_, *mesh_, problem))
        world_.log().warning("Navigation mesh cache: " + problem);
    return mesh_ != nullptr;
}

// The pointer holds until the next bake, which destroys this mesh, so callers should not keep it
// across frames.
const NavMesh* NavigationSystem::mesh() {
    if (dirty_) bake();
    return mesh_.get();
}

AgentSlot& NavigationSystem::slot(NavAgent& agent) {
    if (auto it = index_.find(&agent); it != index_.end()) return *it->second;
    // Slots are allocated one by one so that their addresses stay put when the vector grows;
    // index_ keeps plain pointers to them.
    agents_.push_back(std::make_unique<AgentSlot>(agent));
    AgentSlot& s = *agents_.back();
    index_[&agent] = &s;
    return s;
}

}  // namespace nav

namespace {
nav::NavigationSystem* system_of(World& world) { return runtime::find_system<nav::NavigationSystem>(world); }
nav::NavigationSystem& require(World& world) {
    if (auto* s = system_of(world)) return *s;
    // A world without the system gets one with default settings and no cache directory. Custom
    // settings therefore have to be installed before the first query, since a later install
    // returns early.
    install_navigation(world);
    return *system_of(world);
}
}  // namespace

void install_navigation(World& world, const nav::BuildSettings& settings, const std::filesystem::path& cache_dir) {
    if (system_of(world)) return;
    runtime::internals(world).add_system(std::make_unique<nav::NavigationSystem>(world, settings, cache_dir));
}

bool bake_navigation(World& world) { return require(world).bake(); }

const nav::NavMesh* navigation_mesh(World& world) { return require(world).mesh(); }

std::optional<Vec3> nearest_navigation_point(World& world, Vec3 p, float max_distance) {
    const nav::NavMesh* mesh = navigation_mesh(world);
    if (!mesh) return std::nullopt;
    // max_distance applies across x and z only; the vertical reach stays at 3 m.
    auto hit = mesh->nearest(p, {max_distance, nav::kNearExtents.y, max_distance});
    if (!hit) return std::nullopt;
    return hit->point;
}

std::vector<Vec3> find_navigation_path(World& world, Vec3 from, Vec3 to) {
    const nav::NavMesh* mesh = navigation_mesh(world);
    if (!mesh) return {};
    auto start = mesh->nearest(from, nav::kNearExtents);
    auto end = mesh->nearest(to, nav::kNearExtents);
    if (!start || !end) return {};
    bool partial = false;
    Vec3 reached{};
    const auto corridor = mesh->find_corridor(*start, *end, partial, reached);
    // A corridor that stops short of the goal counts as no path here, although find_corridor
    // returns it.
    if (corridor.empty() || partial) return {};
    // The path runs between the points snapped to the mesh, so its ends can differ from the
    // positions asked for.
    return mesh->straight_path(start->point, reached, corridor.data(), static_cast<int>(corridor.size()));
}

}  // namespace cb
