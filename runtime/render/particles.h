// The particles of every ParticleEmitter, moved on by the game clock each time the scene is drawn
// (a paused game holds them still). Each emitter's stream is kept by its object's id and draws
// its chances from a generator seeded by that id, so a run of fixed frames shows the same
// particles every time; nothing here touches the world's own random numbers or any state the
// game reads. An emitter not seen in an update (inactive, disabled or gone) loses its particles.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core.h"

namespace cb::render {

// One sprite to draw: where, how large (metres across) and in what colour (sRGB, with alpha).
struct ParticleSprite {
    float position[3];
    float size;
    float color[4];
};

class ParticleSystem {
public:
    // Most particles one emitter keeps alive; past it, births wait.
    static constexpr std::size_t kMaxPerEmitter = 256;

    // Moves every stream on by the game time since the last update (none the first time, at most
    // a tenth of a second) and gathers the sprites.
    void update(const World& world);

    [[nodiscard]] const std::vector<ParticleSprite>& glowing() const { return glowing_; }
    [[nodiscard]] const std::vector<ParticleSprite>& covering() const { return covering_; }
    [[nodiscard]] std::size_t live() const { return glowing_.size() + covering_.size(); }

private:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, lifetime = 1;
    };
    struct Stream {
        std::vector<Particle> particles;
        double owed = 0;  // births due but not yet made (a fraction carries to the next update)
        std::uint64_t random = 0;
        Vec3 last_position;
        bool seen = false;
    };
    std::unordered_map<std::uint64_t, Stream> streams_;
    std::vector<ParticleSprite> glowing_, covering_;
    std::int64_t clock_us_ = -1;
};

}  // namespace cb::render
