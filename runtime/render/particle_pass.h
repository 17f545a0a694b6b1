// Draws the particles (particles.h) as soft round sprites facing the eye, all of one kind in one
// instanced draw: the covering ones (smoke, dust) blended farthest first, then the glowing ones
// (flames, flashes) added to what is behind them. They are tested against the scene's depth but
// write none, so they never hide each other or what comes after.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "runtime/render/particles.h"

namespace cb::render {

class ParticlePass {
public:
    ParticlePass();
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    // With the scene's depth bound; `eye` is the view's position, `right` and `up` its axes.
    void draw(const ParticleSystem& particles, const glm::mat4& view_proj, glm::vec3 eye, glm::vec3 right,
              glm::vec3 up);

private:
    void draw_sprites(const std::vector<ParticleSprite>& sprites) const;
    unsigned program_ = 0, vao_ = 0, corners_ = 0, instances_ = 0;
    int view_proj_ = -1, right_ = -1, up_ = -1, glow_ = -1;
    std::vector<ParticleSprite> sorted_;
};

}  // namespace cb::render
