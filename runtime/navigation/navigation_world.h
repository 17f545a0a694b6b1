// The navigation system behind navigation_system.h: the baked mesh and one slot per agent.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/navigation.h"
#include "runtime/core/system.h"
#include "runtime/navigation/nav_cache.h"
#include "runtime/navigation/nav_mesh.h"

class dtPathCorridor;

namespace cb::detail {
// The navigation system's way to what it keeps on an agent.
struct NavBooks {
    static NavAgentState& state(NavAgent& a) { return a.state_; }
};
}  // namespace cb::detail

namespace cb::nav {

inline detail::NavAgentState& books(NavAgent& a) { return detail::NavBooks::state(a); }

// How far from a point the mesh is looked for.
constexpr Vec3 kNearExtents{2, 3, 2};

// What the system keeps of one agent between frames.
struct AgentSlot {
    explicit AgentSlot(NavAgent& a);
    ~AgentSlot();
    AgentSlot(const AgentSlot&) = delete;
    AgentSlot& operator=(const AgentSlot&) = delete;

    NavAgent* agent;
    std::unique_ptr<dtPathCorridor> corridor;
    unsigned generation = 0;  // the mesh the corridor belongs to
    bool planned = false;     // the corridor holds the agent's current path
    Vec3 asked{};             // the destination the corridor was planned for
    Vec3 last_next{};         // the agent's next position as the system left it
    Vec3 written{};           // the object's position as the system left it
    bool wrote = false;
    bool warned = false;  // a failure was reported; quiet until the next success
};

class NavigationSystem : public detail::System, public detail::NavPlanner {
public:
    NavigationSystem(World& world, BuildSettings settings, std::filesystem::path cache_dir = {});
    ~NavigationSystem() override;

    void component_added(Component& c) override;
    void component_removed(Component& c) override;
    void after_frame_calls(World& world) override;
    void end_of_frame(World& world) override;
    bool plan(NavAgent& agent) override;

    // Bakes from the world's active surfaces now.
    bool bake();
    // The mesh, baked first when surfaces changed since the last bake.
    const NavMesh* mesh();

private:
    AgentSlot& slot(NavAgent& agent);
    void step(AgentSlot& s, float dt);
    // Where the agent stands now: its simulated position, or its object's when that was moved.
    Vec3 current_position(AgentSlot& s) const;
    void clear_path(NavAgent& a);
    void fail(AgentSlot& s, const std::string& why);
    // Corners, remaining distance and desired velocity from the corridor's position.
    void publish(AgentSlot& s);
    void turn(NavAgent& a, Vec3 velocity, float dt) const;

    World& world_;
    BuildSettings settings_;
    NavCache cache_;
    std::unique_ptr<NavMesh> mesh_;
    bool dirty_ = false;
    unsigned generation_ = 0;
    std::vector<std::unique_ptr<AgentSlot>> agents_;
    std::unordered_map<const NavAgent*, AgentSlot*> index_;
};

// The walkable and blocking boxes of the world's active surfaces.
BuildInput gather_surfaces(World& world);

}  // namespace cb::nav
