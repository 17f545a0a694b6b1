#include "world/Rotate_Material.h"

#include <cmath>

#include "platform/render.h"

void Rotate_Material::on_frame() {
    // fmod keeps the sign of the dividend: a negative speed scrolls between -1 and 0.
    offset.y = std::fmod(offset.y + speed * world().frame_time(), 1.0f);
    if (auto* renderer = object().get<cb::MeshRenderer>()) renderer->material.texture_offset = {-offset.x, -offset.y};
}
