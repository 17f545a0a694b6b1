// The window in a browser page: the page's canvas ("#canvas") with a WebGL 2 context, the
// browser's own OpenGL ES 3.0. The page sizes the canvas to the screen (page.cpp); the browser
// shows each frame when the frame's callback returns, so present() has nothing to do.
#include <emscripten/html5.h>

#include <cstdint>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "runtime/render/gl.h"
#include "runtime/render/window.h"

namespace cb::render {

namespace {
constexpr const char* kCanvas = "#canvas";

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_of(void* context) {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
}
}  // namespace

Window::Window(const WindowOptions&) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;  // the 3D view has a framebuffer of its own (scaled_target.h)
    attributes.stencil = false;
    attributes.antialias = false;
    // Kept after the frame is shown, so that a test can read the picture back between frames.
    attributes.preserveDrawingBuffer = true;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) throw WindowError("this browser has no WebGL 2");
    emscripten_webgl_make_context_current(context);
    context_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(context));
}

Window::~Window() { emscripten_webgl_destroy_context(handle_of(context_)); }

Vec2 Window::size() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::fullscreen() const {
    EmscriptenFullscreenChangeEvent status;
    return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen;
}

void Window::set_fullscreen(bool on) {
    if (on)
        emscripten_request_fullscreen(kCanvas, true);
    else
        emscripten_exit_fullscreen();
}

std::string Window::video_driver() const { return "webgl2"; }

std::string Window::gl_renderer() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

Pixels Window::read_pixels() const { return read_framebuffer(drawable_size()); }

void Window::present() {}

void Window::finish() { glFinish(); }

}  // namespace cb::render
