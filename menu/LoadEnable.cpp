/*
 * Passes each enabling on to the linked panel, and does nothing while the link is empty.
 */
#include "menu/LoadEnable.h"

void LoadEnable::on_enable() {
    if (CrossPromo* promo = load.get()) promo->waitonEnable();
}
