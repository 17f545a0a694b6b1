#include "app/web/page_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/web/page.h"
#include "platform/input.h"
#include "runtime/core/host_input.h"

namespace citybus::web {

namespace {

constexpr float kGravity = 9.81f;

Page* g_page = nullptr;
bool g_left = false, g_right = false, g_up = false, g_down = false;
bool g_back_pressed = false;

std::optional<cb::Key> key_for(std::string_view code) {
    using cb::Key;
    if (code == "Escape" || code == "Backspace" || code == "BrowserBack") return Key::escape;
    if (code == "KeyP") return Key::p;
    if (code == "ArrowUp") return Key::up;
    if (code == "ArrowDown") return Key::down;
    if (code == "ArrowLeft") return Key::left;
    if (code == "ArrowRight") return Key::right;
    if (code == "KeyW") return Key::w;
    if (code == "KeyA") return Key::a;
    if (code == "KeyS") return Key::s;
    if (code == "KeyD") return Key::d;
    if (code == "Space") return Key::space;
    if (code == "ShiftLeft") return Key::left_shift;
    if (code == "KeyN") return Key::n;
    if (code == "KeyH") return Key::h;
    if (code == "KeyC") return Key::c;
    if (code == "Enter" || code == "NumpadEnter") return Key::enter;
    return std::nullopt;
}

cb::HostInput input() { return cb::HostInput(g_page->world()); }

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
    cb::render::Screen& screen = g_page->screen();
    cb::World& world = g_page->world();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const cb::Vec2 at{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                screen.finger_down(world, t.identifier, at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                screen.finger_move(world, t.identifier, at);
                break;
            default:  // end, and cancel: a cancelled touch still lets go of what it held
                screen.finger_up(world, t.identifier, at);
                break;
        }
    }
    // Taken here: no scrolling, no zoom, and no mouse events made up from the touches.
    return EM_TRUE;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    cb::render::Screen& screen = g_page->screen();
    const cb::Vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        screen.pointer_down(g_page->world(), at);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        screen.pointer_up(g_page->world(), at);
    else
        screen.pointer_move(g_page->world(), at);
    return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::string_view code = e->code;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (code == "ArrowLeft") g_left = down;
    if (code == "ArrowRight") g_right = down;
    if (code == "ArrowUp") g_up = down;
    if (code == "ArrowDown") g_down = down;
    g_page->screen().set_tilt_keys(g_left, g_right, g_up, g_down);
    const std::optional<cb::Key> key = key_for(code);
    if (!key) return EM_FALSE;
    if (!e->repeat) {
        if (down)
            input().press(*key);
        else
            input().release(*key);
    }
    return EM_TRUE;
}

// Keys and fingers held while the page loses the focus would never come up.
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    for (int k = 0; k < static_cast<int>(cb::Key::count_); ++k) input().release(static_cast<cb::Key>(k));
    g_left = g_right = g_up = g_down = false;
    g_page->screen().set_tilt_keys(false, false, false, false);
    g_page->screen().cancel_pointers(g_page->world());
    return EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) on_blur(0, nullptr, nullptr);
    return EM_FALSE;
}

// The screen's angle: 0 upright, 90 turned to the left (landscape with the top to the left).
// clang-format off
EM_JS(int, cb_screen_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle == "number") return screen.orientation.angle;
    return typeof window.orientation == "number" ? window.orientation : 0;
});
// clang-format on

EM_BOOL on_motion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    if (!(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY)) return EM_FALSE;
    // The reading is in the device's own axes (x to the right of the upright screen, y to its
    // top); turned into the screen's axes as it is shown now. The sensor measures the push
    // against gravity, so a side tipped down reads negative: tilting right steers right.
    const double angle = cb_screen_angle() * 3.14159265358979 / 180.0;
    const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY;
    const double screen_x = x * std::cos(angle) + y * std::sin(angle);
    const double screen_y = -x * std::sin(angle) + y * std::cos(angle);
    g_page->screen().set_sensor_tilt(
        cb::Vec3{static_cast<float>(-screen_x / kGravity), static_cast<float>(-screen_y / kGravity), 0});
    return EM_FALSE;
}

}  // namespace

void install_page_input(Page& page) {
    g_page = &page;
    constexpr const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on_visibility);
    emscripten_set_devicemotion_callback(nullptr, EM_TRUE, on_motion);
}

void end_of_frame_input(Page&) {
    if (!g_back_pressed) return;
    g_back_pressed = false;
    input().release(cb::Key::escape);
}

}  // namespace citybus::web

// The browser's back gesture (index.html catches it): the phone's back key, for one frame.
extern "C" EMSCRIPTEN_KEEPALIVE void citybus_back() {
    if (!citybus::web::g_page) return;
    citybus::web::input().press(cb::Key::escape);
    citybus::web::g_back_pressed = true;
}
