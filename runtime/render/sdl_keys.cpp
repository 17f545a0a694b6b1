/*
 * Turns SDL scancodes into the game's keys with a plain switch; a scancode names a key's place on
 * the board, so W, A, S and D keep their shape under any keyboard layout.
 */
#include "runtime/render/sdl_keys.h"

namespace cb::render {

std::optional<Key> key_for(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::escape;
        case SDL_SCANCODE_P:
            return Key::p;
        case SDL_SCANCODE_UP:
            return Key::up;
        case SDL_SCANCODE_DOWN:
            return Key::down;
        case SDL_SCANCODE_LEFT:
            return Key::left;
        case SDL_SCANCODE_RIGHT:
            return Key::right;
        case SDL_SCANCODE_W:
            return Key::w;
        case SDL_SCANCODE_A:
            return Key::a;
        case SDL_SCANCODE_S:
            return Key::s;
        case SDL_SCANCODE_D:
            return Key::d;
        case SDL_SCANCODE_SPACE:
            return Key::space;
        case SDL_SCANCODE_LSHIFT:
            return Key::left_shift;
        case SDL_SCANCODE_N:
            return Key::n;
        case SDL_SCANCODE_H:
            return Key::h;
        case SDL_SCANCODE_C:
            return Key::c;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::enter;
        default:
            // Screen::handle presses or releases only when a key comes back, so a scancode without
            // a case changes nothing in the world's input.
            return std::nullopt;
    }
}

}  // namespace cb::render
