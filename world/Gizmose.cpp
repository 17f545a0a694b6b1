/*
 * Builds the marker afresh on each call from the object's current position.
 */
#include "world/Gizmose.h"

Gizmose::Marker Gizmose::selected_marker() const { return Marker{object().position(), 1, {1, 0, 0, 1}, true}; }
