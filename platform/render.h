// What the renderer draws: meshes with a material, lights and cameras. Headless runs keep the
// values; the playable build draws them.
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/texture.h"

namespace cb {

struct Material {
    std::string name;
    Color color = Color::white();
    std::string main_texture;     // the texture's name
    Vec2 texture_offset{};        // scrolls the main texture
    Vec2 texture_scale{1, 1};
};

enum class MeshShape { box, cylinder, sphere, plane, capsule, quad, wheel };

class MeshRenderer : public Component {
    CB_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::box;
    std::string mesh;           // a named mesh, when the shape alone is not enough
    Vec3 size{1, 1, 1};         // in the object's local space
    Material material;
};

class Light : public Component {
    CB_COMPONENT(Light)
public:
    enum class Kind { directional, point, spot };
    Kind kind = Kind::point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
};

class Camera : public Component {
    CB_COMPONENT(Camera)
public:
    float field_of_view = 60;   // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    int depth = 0;              // cameras draw in rising depth order
    bool orthographic = false;
    float orthographic_size = 50;
    std::string target_texture; // renders into the named texture (the minimap) when set
};

}  // namespace cb
