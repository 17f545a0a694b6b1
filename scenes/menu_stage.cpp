// The menu's stage: the garage floor with its turntable, the lights and the camera that frames
// the bus on show. The bus models themselves belong to the garage.
#include "platform/render.h"
#include "scenes/menu_parts.h"

namespace citybus::scenes::menu {

namespace {

void solid(cb::World& w, const char* name, cb::Vec3 at, cb::Vec3 size, cb::Color colour, cb::MeshShape shape) {
    cb::Object& o = w.create(name);
    o.set_position(at);
    auto& mesh = o.add<cb::MeshRenderer>();
    mesh.shape = shape;
    mesh.size = size;
    mesh.material.color = colour;
}

}  // namespace

void build_menu_stage(cb::World& w) {
    solid(w, "GarageFloor", {0, -0.05f, 0}, {80, 0.1f, 80}, {0.22f, 0.24f, 0.28f, 1}, cb::MeshShape::box);
    solid(w, "GarageWall", {0, 8, 22}, {80, 16, 0.5f}, {0.16f, 0.20f, 0.30f, 1}, cb::MeshShape::box);
    solid(w, "Turntable", {0, 0.02f, 0}, {14, 0.08f, 14}, {0.45f, 0.47f, 0.52f, 1}, cb::MeshShape::cylinder);

    cb::Object& key = w.create("MenuLight");
    key.set_euler_angles({45, -35, 0});
    auto& sun = key.add<cb::Light>();
    sun.kind = cb::Light::Kind::directional;
    sun.color = {1.0f, 0.96f, 0.90f, 1};
    sun.intensity = 1.1f;
    cb::Object& fill = w.create("GarageLamp");
    fill.set_position({-6, 7, -6});
    auto& lamp = fill.add<cb::Light>();
    lamp.color = {0.75f, 0.85f, 1.0f, 1};
    lamp.range = 25;
    lamp.intensity = 0.8f;

    // Ahead of the bus and a little above it, looking down at the turntable.
    cb::Object& eye = w.create("MenuCamera");
    eye.set_position({0, 4.2f, -12.5f});
    eye.set_euler_angles({12, 0, 0});
    auto& camera = eye.add<cb::Camera>();
    camera.field_of_view = 55;
    camera.far_plane = 200;
}

}  // namespace citybus::scenes::menu
