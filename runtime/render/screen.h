// The game on screen: draws a world into the window each frame and turns the window's events
// into the world's input.
//
// Drawing, in order: the cameras that draw into a named texture where the interface shows that
// texture cut or tinted (256 pixels square, lit by the directional lights only), the world from
// the screen's view (view.h) or a dark screen when there is no camera, the interface widgets
// (interface_pass.h) with the camera pictures shown whole drawn in their place
// (camera_pictures.h), and the test ads on top (ad_overlay.h). Drawing reads the world only.
//
// Input, fed between frames: keys press and release the input's keys (sdl_keys.h; F11 switches
// full screen), the left mouse button is the pointer (runtime/interface/touchscreen.h), and the device tilt comes from
// the arrow keys (left/right, up/down) or, while the right mouse button is held, from where the
// mouse is relative to the window's centre; it eases toward what is asked at 4 units a second.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core.h"
#include "platform/log.h"
#include "runtime/interface/layout.h"
#include "runtime/interface/touchscreen.h"
#include "runtime/render/quality.h"
#include "runtime/render/scene_pass.h"
#include "runtime/render/window.h"

union SDL_Event;

namespace cb::render {

class MeshLibrary;
class TextureCache;

struct FrameReport {
    bool has_view = false;  // a camera drew the world
    SceneStats scene;
    PixelSize scene_pixels;     // what the 3D view was drawn at, before it was stretched to the window
    int texture_views = 0;      // views of the cameras that draw into a texture, shown
    int kept_views = 0;         // of those, the maps shown from their picture of a frame before
    int interface_objects = 0;  // interface objects that showed something
};

class Screen {
public:
    // Needs the window's GL context current. Texts use DejaVu Sans when the system has it, else
    // Dear ImGui's built-in font (one info line).
    Screen(Window& window, Log& log);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // One window event. Returns false when the window asks to be closed.
    bool handle(World& world, const SDL_Event& event);
    // The tilt keys held (left, right, up, down), for a face that reads its keys itself.
    void set_tilt_keys(bool left, bool right, bool up, bool down);
    // The device's orientation sensor as a tilt (-1 to 1 each way), or none to tilt by the keys
    // and the mouse instead.
    void set_sensor_tilt(std::optional<Vec3> tilt);
    // Eases the tilt toward what the sensor, or else the keys and the mouse, ask; `real_seconds`
    // since the last call.
    void update_input(World& world, double real_seconds);
    // Draws the frame into the window's back buffer (shown by Window::present()).
    FrameReport draw(World& world);

    // The pointer, in window pixels, as the mouse drives it.
    void pointer_move(World& world, Vec2 window_point);
    void pointer_down(World& world, Vec2 window_point);
    void pointer_up(World& world, Vec2 window_point);
    // Fingers on a touch screen, each its own pointer by the id the system gives it, in window
    // pixels: throttle and wheel, or brake and joystick, held at once.
    void finger_down(World& world, std::int64_t id, Vec2 window_point);
    void finger_move(World& world, std::int64_t id, Vec2 window_point);
    void finger_up(World& world, std::int64_t id, Vec2 window_point);
    // Lets go of the mouse and every finger without clicking (the window or page lost focus).
    void cancel_pointers(World& world);
    // What a pointer or finger holds down, or null (drawn pressed).
    [[nodiscard]] Object* pressed() const;
    // Presses the active button on the object named `name` where it is drawn, as every face
    // does (Touchscreen::press_button).
    PressResult click(World& world, std::string_view name);

    // Whether the screenshot key (F12) was pressed since the last call.
    [[nodiscard]] bool take_screenshot_request() { return std::exchange(screenshot_requested_, false); }

    // How much the window draws (quality.h); medium unless set.
    void set_quality(Quality q);
    [[nodiscard]] Quality quality() const;

    // The named meshes the scene draws (MeshRenderer::mesh): a model loader fills it.
    [[nodiscard]] MeshLibrary& meshes();
    // The textures materials name: a texture loader gives them their pictures.
    [[nodiscard]] TextureCache& textures();

    [[nodiscard]] Canvas canvas() const { return Canvas(window_.size()); }
    [[nodiscard]] Window& window() const { return window_; }

private:
    struct Parts;
    Window& window_;
    Log& log_;
    std::unique_ptr<Parts> parts_;
    bool screenshot_requested_ = false;
};

}  // namespace cb::render
