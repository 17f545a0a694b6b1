#include "runtime/render/window.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runtime/render/gl.h"

namespace cb::render {

namespace {

[[noreturn]] void fail(const std::string& what) { throw WindowError(what + ": " + SDL_GetError()); }

// The entry points the renderer calls that GLEW may leave unset when it stops early.
bool core_entry_points_loaded() {
    return glGenVertexArrays && glCreateShader && glGenFramebuffers && glBufferData && glUniformMatrix4fv &&
           glGenerateMipmap && glBlitFramebuffer && glFenceSync && glClientWaitSync && glDeleteSync;
}

}  // namespace

Window::Window(const WindowOptions& options) {
#if defined(__GLIBC__)
    // A software GL allocates its binning memory for every frame and frees it when the frame is
    // drawn; with the default trim threshold the heap hands those pages back each time and faults
    // them in again the next frame. Keeping up to 64 MiB of freed memory spares that.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("cannot start SDL's video");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Colour alone: the 3D view has a framebuffer of its own (scaled_target.h), and a software GL
    // copies a picture onto a framebuffer without depth by its fast path for window-aligned ones.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot open a " + std::to_string(options.width) + "x" + std::to_string(options.height) + " window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot create an OpenGL 3.3 core context");
    }
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // Without GLX (EGL, offscreen) GLEW reports the missing display once the core is loaded.
    if ((glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) || !core_entry_points_loaded()) {
        const std::string why = reinterpret_cast<const char*>(glewGetErrorString(glew));
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("cannot load the OpenGL 3.3 entry points (GLEW: " + why + ")");
    }
    // Leave no error behind from GLEW's probing.
    while (glGetError() != GL_NO_ERROR) {
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
}

Window::~Window() {
    if (in_flight_) glDeleteSync(static_cast<GLsync>(in_flight_));
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::set_fullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

std::string Window::video_driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

std::string Window::gl_renderer() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

Pixels Window::read_pixels() const { return read_framebuffer(drawable_size()); }

void Window::present() {
    SDL_GL_SwapWindow(window_);
    constexpr GLuint64 kLongestWaitNs = 1'000'000'000;
    GLsync shown = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (in_flight_) {
        auto* before = static_cast<GLsync>(in_flight_);
        glClientWaitSync(before, GL_SYNC_FLUSH_COMMANDS_BIT, kLongestWaitNs);
        glDeleteSync(before);
    }
    glFlush();
    in_flight_ = shown;
}

void Window::finish() { glFinish(); }

}  // namespace cb::render
