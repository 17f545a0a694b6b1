/*
 * Registers one AdIds and destroys the object of later copies.
 */
#include "ads/AdIds.h"

void AdIds::on_wake() {
    if (_instance && _instance.get() != this) {
        world().destroy(object());
        return;
    }
    _instance = this;
}
