// Writes models as binary glTF 2.0 (.glb): one mesh of one primitive per colour, positions and
// normals as floats, indices as 32-bit integers, each colour a material's base colour. Parts are
// given in the game's space (left-handed, +X to the right, +Y up, +Z ahead) and written in glTF's
// (right-handed, the model's front toward +Z, so +X to its left): x is mirrored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace citybus::assets {

// sRGB colour with alpha, as the game's materials give it.
struct Rgba {
    float r, g, b, a = 1;
    auto operator<=>(const Rgba&) const = default;
};

struct Vec {
    float x = 0, y = 0, z = 0;
};

class ModelWriter {
public:
    // A triangle of the given colour; its corners in order about `normal` (either winding is
    // taken: each is written so that it faces along the normal).
    void triangle(Rgba colour, Vec a, Vec b, Vec c, Vec normal);
    // Flat-shaded convex quad (corners in order round it).
    void quad(Rgba colour, Vec a, Vec b, Vec c, Vec d, Vec normal);
    // A box from its centre and full size.
    void box(Rgba colour, Vec centre, Vec size);
    // A box whose top is narrower than its bottom (by `taper` metres a side, in x and z), for
    // roofs and bonnets.
    void tapered_box(Rgba colour, Vec centre, Vec size, float taper_x, float taper_z);
    // A cylinder about the X axis (a wheel), `sides` flat sides, smooth-shaded round.
    void cylinder_x(Rgba colour, Vec centre, float radius, float width, int sides);
    // A cylinder about the Y axis (a post, a trunk), standing on `base`.
    void cylinder_y(Rgba colour, Vec base, float radius, float height, int sides);
    // A cone about the Y axis standing on `base` (a tree's crown).
    void cone_y(Rgba colour, Vec base, float radius, float height, int sides);
    // A low-poly ball (an octahedron whose faces are split in four `splits` times: 8, 32, 128
    // triangles), smooth-shaded.
    void ball(Rgba colour, Vec centre, Vec radii, int splits = 1);
    // A lamp: a box in the colour it shows when off, of a material named "lamp_<role>" (head,
    // brake, reverse, indicator_left, indicator_right: left and right as the driver sees them)
    // whose emissive colour `lit` is what it shines in, so the game lights it by its role.
    void lamp(const std::string& role, Rgba off, Rgba lit, Vec centre, Vec size);

    [[nodiscard]] std::size_t triangles() const;
    // The whole model as .glb bytes; `name` names its mesh and node.
    [[nodiscard]] std::vector<std::uint8_t> glb(const std::string& name) const;

private:
    struct Part {
        std::vector<std::array<float, 3>> positions, normals;
        std::vector<std::uint32_t> indices;
        Rgba lit{0, 0, 0};  // a lamp's emissive colour
    };
    // A part's material: a lamp's name (empty for plain paint) and the colour.
    using Key = std::pair<std::string, Rgba>;
    void vertex(Part& p, Vec at, Vec normal);
    void triangle_into(Part& p, Vec a, Vec b, Vec c, Vec normal);
    void box_into(const Key& key, Vec centre, Vec size, float taper_x, float taper_z);
    std::map<Key, Part> parts_;
};

}  // namespace citybus::assets
