/*
 * Scales Speed by frame time, so 90 gives a quarter turn per second at any frame rate.
 */
#include "world/RotatorScript.h"

void RotatorScript::on_frame() { object().rotate({0, Speed * world().frame_time(), 0}); }
