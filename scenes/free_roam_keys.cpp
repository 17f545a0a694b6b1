/*
 * Builds the free-roam keys and counts them as the bus collects them. The trigger, the pick-up
 * component and the rotator sit on the root object, with the visible parts as its children, so
 * hiding the root removes the whole key.
 */
#include "scenes/free_roam_keys.h"

#include "mission/FreeRoamController.h"
#include "platform/render.h"
#include "world/RotatorScript.h"

namespace citybus::scenes {

void key_pickup::on_trigger_enter(cb::Collider& other) {
    // Only the bus's body collects: traffic and passers-by drive or walk through.
    if (other.object().tag() != "Bus") return;
    FreeRoamController::keys += 1;
    // Switching the key off after counting it keeps a second pass from adding to the total.
    object().set_active(false);
}

cb::Object& build_key(cb::World& w, cb::Object* parent, cb::Vec3 at) {
    cb::Object& key = w.create("Key", parent);
    key.set_position(at);
    auto& reach = key.add<cb::BoxCollider>();
    reach.trigger = true;
    // Centred 1.5 up with a height of 3, the box reaches from the ground to 3 above it.
    reach.center = {0, 1.5f, 0};
    reach.size = {3, 3, 3};
    key.add<key_pickup>();

    cb::Object& look = w.create("KeyLook", &key);
    look.set_local_position({0, 1.6f, 0});
    auto& bow = look.add<cb::MeshRenderer>();
    bow.shape = cb::MeshShape::cylinder;
    bow.size = {0.9f, 0.2f, 0.9f};
    bow.material.color = {1.0f, 0.84f, 0.2f, 1};
    look.set_local_euler_angles({90, 0, 0});
    // A child of the bow's object, so it takes on that object's 90-degree turn.
    cb::Object& blade = w.create("KeyBlade", &look);
    blade.set_local_position({0, 0, -0.9f});
    auto& shaft = blade.add<cb::MeshRenderer>();
    shaft.size = {0.2f, 0.2f, 1.2f};
    shaft.material.color = {1.0f, 0.84f, 0.2f, 1};
    key.add<RotatorScript>().Speed = 90;
    return key;
}

}  // namespace citybus::scenes
