/*
 * Two flags latch the swaps: each swap clears its own flag and sets the other's, so repeated
 * enters or exits change nothing until the opposite event.
 */
#include "world/RoutOnOff.h"

void RoutOnOff::on_start() {
    // Both start armed, so whichever event comes first takes effect.
    isRout1 = true;
    isRout2 = true;
}

void RoutOnOff::on_trigger_enter(cb::Collider& other) {
    if (!other.object().compare_tag("Bus") || !isRout1) return;
    isRout1 = false;
    if (cb::Object* outside = Rout_2.get()) outside->set_active(false);
    if (cb::Object* inside = Rout_1.get()) inside->set_active(true);
    isRout2 = true;
}

void RoutOnOff::on_trigger_exit(cb::Collider& other) {
    if (!other.object().compare_tag("Bus") || !isRout2) return;
    isRout2 = false;
    if (cb::Object* inside = Rout_1.get()) inside->set_active(false);
    if (cb::Object* outside = Rout_2.get()) outside->set_active(true);
    isRout1 = true;
}
