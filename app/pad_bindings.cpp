/*
 * Builds the table that ties each controller button to a key or to named on-screen buttons.
 */
#include "app/pad_bindings.h"

namespace citybus::app {

std::vector<cb::render::PadBinding> game_pad_bindings() {
    using cb::Key;
    // Each row fills either the key or the names and leaves the other empty. B and Back share one
    // key, so keys may repeat. Start carries two names because pausing and resuming use different
    // buttons.
    return {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::up, {}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::down, {}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::left, {}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::right, {}},
        {SDL_CONTROLLER_BUTTON_A, std::nullopt, {"NitroBtn"}},
        {SDL_CONTROLLER_BUTTON_X, Key::space, {}},
        {SDL_CONTROLLER_BUTTON_B, Key::escape, {}},
        {SDL_CONTROLLER_BUTTON_BACK, Key::escape, {}},
        {SDL_CONTROLLER_BUTTON_START, std::nullopt, {"Paus", "Resume"}},
        {SDL_CONTROLLER_BUTTON_Y, std::nullopt, {"CameraBtn"}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt, {"IndicatorLeftBtn"}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, std::nullopt, {"IndicatorRightBtn"}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::nullopt, {"HornBtn"}},
    };
}

}  // namespace citybus::app
