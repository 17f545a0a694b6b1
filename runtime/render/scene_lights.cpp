/*
 * Sorts the world's enabled lights into suns and lamps once, then answers for one sphere at a time
 * which of them light it. The picks point into the picker's own lists, so they hold only while the
 * picker lives.
 */
#include "runtime/render/scene_lights.h"

#include <algorithm>

#include "platform/render.h"
#include "runtime/render/scene_parts.h"

namespace cb::render::scene {

LightPicker::LightPicker(const World& world) {
    for (const Light* l : world.find_components<Light>()) {
        if (!l->enabled()) continue;
        const Object& o = l->object();
        const SceneLight light{to_glm(o.position()), to_glm(o.forward().normalized()),
                               glm::vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f),
                               std::max(l->range, 1e-4f), l->kind == Light::Kind::spot};
        if (l->kind == Light::Kind::directional)
            suns_.push_back(light);
        else if (light.color != glm::vec3(0))  // a dark lamp lights nothing: no part pays for it
            lamps_.push_back(light);
        // Dark lamps count too, so a world whose only lights are turned down to nothing stays dark
        // instead of getting the default sun below.
        ++total_;
    }
    // `pick` copies every sun into an array of kMaxSuns without a check, and relies on this cut.
    if (suns_.size() > kMaxSuns) suns_.resize(kMaxSuns);
    if (total_ == 0) suns_.push_back({{}, glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f)), glm::vec3(0.75f), 0, false});
}

PickedLights LightPicker::pick(glm::vec3 center, float radius) {
    PickedLights out;
    for (const SceneLight& l : suns_) out.suns[static_cast<std::size_t>(out.sun_count++)] = &l;
    near_.clear();
    for (const SceneLight& l : lamps_) {
        // Measured from the sphere's surface, and negative for a lamp inside it: a lamp 12 from
        // the centre of a sphere of radius 5 is 7 away, so a range of 8 reaches it.
        const float d = glm::length(l.position - center) - radius;
        if (d < l.range) near_.emplace_back(d, &l);
    }
    out.reaching = static_cast<int>(near_.size());
    if (near_.size() > kMaxLamps) {
        // A partition is enough, as the cut needs only to know which lamps are nearest.
        std::nth_element(near_.begin(), near_.begin() + kMaxLamps, near_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        near_.resize(kMaxLamps);
    }
    for (const auto& [d, l] : near_) {
        out.lamps[static_cast<std::size_t>(out.lamp_count++)] = l;
        out.spot = out.spot || l->spot;
    }
    return out;
}

}  // namespace cb::render::scene
