// The keys the game reads, as the keyboard gives them: arrows and WASD, space, left shift,
// Escape (the phone's back key; the Android back button too), P, N, H, C and Enter.
#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "platform/input.h"

namespace cb::render {

[[nodiscard]] std::optional<Key> key_for(SDL_Scancode scancode);

}  // namespace cb::render
