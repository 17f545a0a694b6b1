// The sun's shadow map: the depth of what casts a shadow, seen along the sun over a square of the
// ground round a point (where the eye looks), in a depth texture that the scene's shader reads
// with the hardware's comparison and linear filtering (percentage-closer filtering, so shadow
// edges are soft over a texel or two rather than stepped).
#pragma once

#include <glm/glm.hpp>

namespace cb::render {

class ShadowMap {
public:
    explicit ShadowMap(int texels);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Aims the map along `sun` (a unit direction pointing down) over the square of `half_extent`
    // metres round `focus`, reaching `depth` metres above and below it. The square moves in whole
    // texels, so shadows do not crawl as the eye moves.
    void aim(glm::vec3 focus, glm::vec3 sun, float half_extent, float depth);
    // World space to the map's clip space (for drawing into it, and for culling what casts).
    [[nodiscard]] const glm::mat4& view_proj() const { return view_proj_; }
    // World space to the map's texture coordinates and depth (0 to 1), for the scene's shader.
    [[nodiscard]] glm::mat4 lookup() const;
    [[nodiscard]] int texels() const { return texels_; }
    [[nodiscard]] unsigned texture() const { return texture_; }

    // Binds the map's framebuffer, clears it and sets the viewport; `end` binds the framebuffer
    // that was bound before `begin` again.
    void begin();
    void end() const;

private:
    int texels_;
    unsigned framebuffer_ = 0, texture_ = 0;
    int previous_ = 0;
    glm::mat4 view_proj_{1};
};

}  // namespace cb::render
