// The game's window: SDL2 with an OpenGL 3.3 core context.
//
// Works on an X or Wayland display, under Xvfb, and with SDL_VIDEODRIVER=offscreen (EGL, no
// display server), which is what screenshot tests use. Debian's GLEW knows only GLX: under EGL
// glewInit reports that there is no GLX display after it has loaded the core entry points, which
// is harmless; the window checks the entry points it needs instead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"

struct SDL_Window;

namespace cb::render {

struct WindowOptions {
    std::string title = "citybus";
    int width = 1280;  // window pixels
    int height = 720;
    bool fullscreen = false;  // the desktop's resolution, without a mode change
    bool resizable = true;
    bool vsync = true;  // wait for the display between frames when the driver can
};

// A failure to open the window or its context, with one line saying what failed.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture read back from the window: RGBA, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] Color at(int x, int y) const;
};

// The default framebuffer's picture of `size` pixels, as drawn so far.
[[nodiscard]] Pixels read_framebuffer(Vec2 size);

// Writes a PNG; false with `error` set when the file cannot be written.
[[nodiscard]] bool save_png(const Pixels& pixels, const std::filesystem::path& file, std::string& error);

class Window {
public:
    // Starts SDL's video, opens the window and makes its GL context current.
    // Throws WindowError naming what failed.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] SDL_Window* sdl() const { return window_; }
    [[nodiscard]] void* gl_context() const { return context_; }
    // Logical window size (what pointer events and the interface use).
    [[nodiscard]] Vec2 size() const;
    // Size of the drawable surface in pixels (larger than size() on high-density displays).
    [[nodiscard]] Vec2 drawable_size() const;
    [[nodiscard]] bool fullscreen() const;
    void set_fullscreen(bool on);
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    [[nodiscard]] std::string video_driver() const;
    [[nodiscard]] std::string gl_renderer() const;

    // The frame drawn so far (before present()).
    [[nodiscard]] Pixels read_pixels() const;
    // Shows the frame, then waits until the frame before it is drawn. A driver that does not wait
    // for the display (offscreen, no vsync, a software renderer) would otherwise take frames far
    // faster than it draws them and fall seconds behind; one frame in flight keeps the drawing
    // and the next frame's work overlapping.
    void present();
    // Waits until everything asked of GL so far is drawn.
    void finish();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    // The fence after the frame last shown (the browser keeps its own frames in flight).
    [[maybe_unused]] void* in_flight_ = nullptr;
};

}  // namespace cb::render
