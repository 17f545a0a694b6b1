// What the renderer draws: meshes with a material, lights and cameras. Headless runs keep the
// values; the playable build draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core.h"
#include "platform/texture.h"

namespace cb {

struct Material {
    std::string name;
    Color color = Color::white();
    std::string main_texture;       // the texture's name
    TexturePtr main_texture_image;  // a picture made at run time (a download); drawn instead of the named one
    Vec2 texture_offset{};          // scrolls the main texture
    Vec2 texture_scale{1, 1};
};

enum class MeshShape { box, cylinder, sphere, plane, capsule, quad, wheel };

// What a lamp of a vehicle's model is for. A model names each lamp's material after its role
// ("lamp_head", "lamp_brake", "lamp_reverse", "lamp_indicator_left", "lamp_indicator_right"; left
// and right as the driver sees them), and the renderer shows those faces shining while the role's
// bit is in the renderer's `lit_lamps`.
enum class Lamp : std::uint8_t { head, brake, reverse, indicator_left, indicator_right };
inline constexpr int kLampRoles = 5;
[[nodiscard]] constexpr std::uint32_t lamp_bit(Lamp lamp) { return 1u << static_cast<unsigned>(lamp); }

class MeshRenderer : public Component {
    CB_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::box;
    std::string mesh;    // a named mesh, when the shape alone is not enough
    Vec3 size{1, 1, 1};  // in the object's local space
    Material material;
    // Off for the ground and what lies flat on it (roads, pavements, markings), which take the
    // shadows of everything else instead.
    bool cast_shadows = true;
    // 0..31: drawn only by the cameras whose culling_mask holds this bit (the minimap's icons
    // lie on a layer of their own that the chase camera leaves out).
    int layer = 0;
    // The model's lamps that shine (bits of lamp_bit), set by what drives the vehicle.
    std::uint32_t lit_lamps = 0;
    // Set by a scene's builder on what never moves once made (the city's buildings, roads and
    // kerbs): the renderer draws it merged with its like, and one that moves after all alone.
    bool stays_put = false;
};

// Whether a camera with `mask` draws what lies on `layer` (a layer outside 0..31 is drawn by none).
[[nodiscard]] constexpr bool draws_layer(std::uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask >> static_cast<unsigned>(layer) & 1u) != 0;
}

class Light : public Component {
    CB_COMPONENT(Light)
public:
    enum class Kind { directional, point, spot };
    Kind kind = Kind::point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
};

// A stream of small soft sprites for effects (a nitro flame, exhaust, dust, a flash of coins): born
// at the object's position, `rate` a second while it is active and enabled, plus `burst` at once
// each time it becomes so; each leaves along the object's forward axis at `speed` metres a second,
// turned at random within `spread` (0 none, 1 up to a right angle), rises at `rise` (metres a
// second squared; negative falls), grows from `start_size` to `end_size` metres and goes from
// `start_color` to `end_color` over `lifetime` seconds of game time. `glow` adds its light to what
// is behind it (flames, flashes) instead of covering it (smoke, dust). Drawn only, never read
// back: the game's state depends on nothing of them.
class ParticleEmitter : public Component {
    CB_COMPONENT(ParticleEmitter)
public:
    float rate = 20;
    int burst = 0;
    float lifetime = 1;
    float speed = 1;
    float spread = 0.2f;
    float rise = 0;
    float start_size = 0.2f;
    float end_size = 0.5f;
    Color start_color = Color::white();
    Color end_color{1, 1, 1, 0};
    bool glow = false;
};

class Camera : public Component {
    CB_COMPONENT(Camera)
public:
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    int depth = 0;  // cameras draw in rising depth order
    bool orthographic = false;
    float orthographic_size = 50;
    std::string target_texture;        // renders into the named texture (the minimap) when set
    std::uint32_t culling_mask = ~0u;  // the layers it draws (bit n: layer n), every one by default

    // The ray from the camera through a point of the screen (interface pixels of the reference
    // screen, origin at the top left), in world space, with a unit direction.
    // The ray through a point of a screen of `screen` interface pixels (origin top left).
    [[nodiscard]] Ray screen_point_ray(Vec2 point, Vec2 screen = {1280, 720}) const;
};

// The camera that draws to the screen: the first active, enabled camera without a target
// texture, lowest depth first. Null when there is none.
[[nodiscard]] Camera* main_camera(const World& world);

inline Ray Camera::screen_point_ray(Vec2 point, Vec2 screen) const {
    const float kWidth = screen.x;
    const float kHeight = screen.y;
    const float nx = point.x / kWidth * 2 - 1;   // -1 left, +1 right
    const float ny = 1 - point.y / kHeight * 2;  // -1 bottom, +1 top
    const Object& o = object();
    if (orthographic) {
        const float half_h = orthographic_size;
        const float half_w = half_h * kWidth / kHeight;
        return {o.position() + o.right() * (nx * half_w) + o.up() * (ny * half_h), o.forward()};
    }
    const float tan_half = std::tan(field_of_view * 0.5f * kDegToRad);
    const Vec3 local{nx * tan_half * kWidth / kHeight, ny * tan_half, 1};
    return {o.position(), o.transform_direction(local).normalized()};
}

inline Camera* main_camera(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.find_components<Camera>())
        if (c->enabled() && c->target_texture.empty() && (!best || c->depth < best->depth)) best = c;
    return best;
}

}  // namespace cb
