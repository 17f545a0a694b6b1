// What a game controller's buttons do in this game (runtime/render/gamepads.h): the d-pad steers,
// brakes and drives as the arrow keys do, A holds the nitro, X the handbrake, B and Back are the
// phone's back key, Start presses the pause button (or, paused, the resume button), Y steps the
// camera's views, the shoulders work the indicators and a press on the left stick sounds the horn.
// The stick and the triggers steer and drive by themselves.
#pragma once

#include <vector>

#include "runtime/render/gamepads.h"

namespace citybus::app {

[[nodiscard]] std::vector<cb::render::PadBinding> game_pad_bindings();

}  // namespace citybus::app
