#include "runtime/render/screen.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "platform/ui.h"
#include "runtime/core/host_input.h"
#include "runtime/interface/view.h"
#include "runtime/render/ad_overlay.h"
#include "runtime/render/camera_pictures.h"
#include "runtime/render/gl.h"
#include "runtime/render/interface_pass.h"
#include "runtime/render/mesh_library.h"
#include "runtime/render/scaled_target.h"
#if !defined(__EMSCRIPTEN__)
#include "runtime/render/sdl_keys.h"
#endif
#include "runtime/render/textures.h"

namespace cb::render {

namespace {

// Large enough that big texts stay sharp; smaller ones are scaled down from it.
constexpr float kFontPixels = 48;
constexpr std::array<const char*, 2> kFontFiles{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr Color kSky{0.55f, 0.73f, 0.92f, 1};
constexpr Color kTextureBackground{0.16f, 0.18f, 0.2f, 1};
constexpr Color kNoCamera{0.05f, 0.05f, 0.07f, 1};
constexpr float kTiltRate = 4;  // units a second
// Render targets (the minimap, when it is not drawn in place) are square pictures of this many
// pixels a side: enough for a map shown a few hundred pixels wide.
constexpr int kTargetPixels = 256;

float ease(float from, float to, float step) {
    if (from < to) return std::min(from + step, to);
    return std::max(from - step, to);
}

}  // namespace

struct Screen::Parts {
    ImGuiContext* imgui = nullptr;
    ImFont* font = nullptr;
    TextureCache textures;
    MeshLibrary meshes;
    std::unique_ptr<ScenePass> scene;
    Quality quality = Quality::medium;
    ScaledTarget scaled;
    bool scaled_failed = false;  // the GL could not make the view's own target: drawn into the window
    std::unique_ptr<InterfacePass> interface;
    std::unique_ptr<CameraPictures> pictures;
    AdOverlay ads;
    Touchscreen touch;
    // Touch screens: every finger is a pointer of its own, by the id the system gives it.
    std::map<std::int64_t, Touchscreen> fingers;
    // Tilt: what the keys hold and whether the mouse steers it.
    bool tilt_left = false, tilt_right = false, tilt_up = false, tilt_down = false;
    bool mouse_tilt = false;
    std::optional<Vec3> sensor_tilt;  // the device's own, where it has a sensor
    Vec2 mouse{};
    Vec3 tilt{};
};

Screen::Screen(Window& window, Log& log) : window_(window), log_(log), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    IMGUI_CHECKVERSION();
    p.imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    for (const char* file : kFontFiles) {
        if (!std::filesystem::exists(file)) continue;
        p.font = io.Fonts->AddFontFromFileTTF(file, kFontPixels);
        if (p.font) break;
    }
    if (!p.font) {
        log_.info("no DejaVu Sans font on this system; texts use the built-in font");
        p.font = io.Fonts->AddFontDefault();
    }
    ImGui_ImplOpenGL3_Init(kGlslVersion);
    p.scene = std::make_unique<ScenePass>(p.textures, p.meshes);
    p.interface = std::make_unique<InterfacePass>(p.textures, p.font);
    p.pictures = std::make_unique<CameraPictures>(*p.scene, p.textures, kTargetPixels, kTextureBackground);
}

Screen::~Screen() {
    ImGui::SetCurrentContext(parts_->imgui);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(parts_->imgui);
}

#if !defined(__EMSCRIPTEN__)
bool Screen::handle(World& world, const SDL_Event& event) {
    Parts& p = *parts_;
    HostInput input(world);
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys held while the window loses focus would never come up.
                for (int k = 0; k < static_cast<int>(Key::count_); ++k) input.release(static_cast<Key>(k));
                p.tilt_left = p.tilt_right = p.tilt_up = p.tilt_down = p.mouse_tilt = false;
                cancel_pointers(world);
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in fractions of the window; each is a pointer of its own.
            const Vec2 size = window_.size();
            const Vec2 at{event.tfinger.x * size.x, event.tfinger.y * size.y};
            const auto id = static_cast<std::int64_t>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN)
                finger_down(world, id, at);
            else if (event.type == SDL_FINGERMOTION)
                finger_move(world, id, at);
            else
                finger_up(world, id, at);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Scancode code = event.key.keysym.scancode;
            if (down && code == SDL_SCANCODE_F12 && !event.key.repeat) {
                screenshot_requested_ = true;
                return true;
            }
            if (down && code == SDL_SCANCODE_F11 && !event.key.repeat) {
                window_.set_fullscreen(!window_.fullscreen());
                return true;
            }
            if (code == SDL_SCANCODE_LEFT) p.tilt_left = down;
            if (code == SDL_SCANCODE_RIGHT) p.tilt_right = down;
            if (code == SDL_SCANCODE_UP) p.tilt_up = down;
            if (code == SDL_SCANCODE_DOWN) p.tilt_down = down;
            if (event.key.repeat) return true;
            if (const auto key = key_for(code)) {
                if (down)
                    input.press(*key);
                else
                    input.release(*key);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events of the first finger; the finger events serve it.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            pointer_move(world, {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;
            const Vec2 at{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT) {
                if (down)
                    pointer_down(world, at);
                else
                    pointer_up(world, at);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                p.mouse_tilt = down;
                p.mouse = at;
            }
            return true;
        }
        default:
            return true;
    }
}

#endif

void Screen::set_tilt_keys(bool left, bool right, bool up, bool down) {
    Parts& p = *parts_;
    p.tilt_left = left;
    p.tilt_right = right;
    p.tilt_up = up;
    p.tilt_down = down;
}

void Screen::set_sensor_tilt(std::optional<Vec3> tilt) { parts_->sensor_tilt = tilt; }

void Screen::pointer_move(World& world, Vec2 window_point) {
    parts_->mouse = window_point;
    parts_->touch.pointer_move(world, canvas(), window_point);
}

void Screen::pointer_down(World& world, Vec2 window_point) {
    parts_->mouse = window_point;
    parts_->touch.pointer_down(world, canvas(), window_point);
}

void Screen::pointer_up(World& world, Vec2 window_point) {
    parts_->mouse = window_point;
    parts_->touch.pointer_up(world, canvas(), window_point);
}

void Screen::finger_down(World& world, std::int64_t id, Vec2 window_point) {
    Parts& p = *parts_;
    if (p.fingers.count(id)) return;
    // The finger's pointer id: the lowest one free, above the mouse's 0, so ids stay small
    // whatever the system numbers its fingers.
    std::int64_t pointer = 1;
    while (std::any_of(p.fingers.begin(), p.fingers.end(),
                       [&](const auto& finger) { return finger.second.pointer() == pointer; }))
        ++pointer;
    p.fingers.try_emplace(id, pointer).first->second.pointer_down(world, canvas(), window_point);
}

void Screen::finger_move(World& world, std::int64_t id, Vec2 window_point) {
    Parts& p = *parts_;
    if (const auto it = p.fingers.find(id); it != p.fingers.end())
        it->second.pointer_move(world, canvas(), window_point);
}

void Screen::finger_up(World& world, std::int64_t id, Vec2 window_point) {
    Parts& p = *parts_;
    const auto it = p.fingers.find(id);
    if (it == p.fingers.end()) return;
    it->second.pointer_up(world, canvas(), window_point);
    p.fingers.erase(it);
}

void Screen::cancel_pointers(World& world) {
    Parts& p = *parts_;
    p.touch.cancel(world);
    for (auto& [id, finger] : p.fingers) finger.cancel(world);
    p.fingers.clear();
}

Object* Screen::pressed() const {
    if (Object* o = parts_->touch.pressed()) return o;
    for (const auto& [id, finger] : parts_->fingers)
        if (Object* o = finger.pressed()) return o;
    return nullptr;
}

PressResult Screen::click(World& world, std::string_view name) {
    return parts_->touch.press_button(world, canvas(), name);
}

void Screen::update_input(World& world, double real_seconds) {
    Parts& p = *parts_;
    Vec3 want{static_cast<float>(p.tilt_right) - static_cast<float>(p.tilt_left),
              static_cast<float>(p.tilt_up) - static_cast<float>(p.tilt_down), 0};
    if (p.sensor_tilt) {
        want = {std::clamp(p.sensor_tilt->x, -1.0f, 1.0f), std::clamp(p.sensor_tilt->y, -1.0f, 1.0f), 0};
    } else if (p.mouse_tilt) {
        const Vec2 size = window_.size();
        want.x = std::clamp((p.mouse.x - size.x * 0.5f) / (size.x * 0.5f), -1.0f, 1.0f);
        want.y = std::clamp((size.y * 0.5f - p.mouse.y) / (size.y * 0.5f), -1.0f, 1.0f);
    }
    const auto step = static_cast<float>(std::max(real_seconds, 0.0) * kTiltRate);
    p.tilt = {ease(p.tilt.x, want.x, step), ease(p.tilt.y, want.y, step), 0};
    HostInput input(world);
    input.set_tilt(p.tilt);
    // Widgets that follow the pointer need the screen's shape, which the window gives.
    input.set_interface_size(canvas().size());
}

MeshLibrary& Screen::meshes() { return parts_->meshes; }
TextureCache& Screen::textures() { return parts_->textures; }

void Screen::set_quality(Quality q) { parts_->quality = q; }
Quality Screen::quality() const { return parts_->quality; }

FrameReport Screen::draw(World& world) {
    Parts& p = *parts_;
    ImGui::SetCurrentContext(p.imgui);
    FrameReport report;
    p.textures.collect();
    p.pictures->begin(world, texture_views(world));

    // The interface is laid out first (no drawing yet), so that the render targets it shows
    // are known before the scene; the camera pictures it shows whole are drawn in its turn.
    // Dear ImGui only draws here (the pointer router takes the input), so it needs no platform
    // backend: the screen's size and pixel density are all it is told.
    const Vec2 size = window_.size();
    const Vec2 drawable = window_.drawable_size();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {size.x, size.y};
    io.DisplayFramebufferScale = {size.x > 0 ? drawable.x / size.x : 1, size.y > 0 ? drawable.y / size.y : 1};
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const Canvas c = canvas();
    report.interface_objects =
        p.interface->draw(world, c, *ImGui::GetBackgroundDrawList(), pressed(), p.pictures.get());
    p.ads.draw(world, c, *ImGui::GetForegroundDrawList(), p.font);
    ImGui::Render();

    p.pictures->draw_targets();
    const int width = static_cast<int>(drawable.x), height = static_cast<int>(drawable.y);
    if (const std::optional<View> view = screen_view(world)) {
        p.scene->set_shadows(quality_shadows(p.quality));
        p.scene->set_soft_shadows(p.quality == Quality::high);
        const PixelSize window_pixels{width, height};
        const PixelSize pixels = scene_pixels(p.quality, window_pixels);
        // The view is drawn into a framebuffer of its own, at fewer pixels than the window's or as
        // many, and copied onto the window, whose framebuffer has no depth (window.cpp).
        bool own = !p.scaled_failed;
        if (own && !p.scaled.bind(pixels)) {
            log_.warning(
                "the GL cannot make a framebuffer for the 3D view; it is drawn straight into the window, "
                "which has no depth buffer, so near faces may not hide far ones");
            p.scaled_failed = true;
            own = false;
        }
        if (own) {
            const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
            report.scene = p.scene->draw(world, *view, DrawArea{0, 0, pixels.width, pixels.height, aspect}, kSky);
            p.scaled.show(window_pixels);
        } else {
            report.scene = p.scene->draw(world, *view, width, height, kSky);
        }
        report.scene_pixels = own ? pixels : window_pixels;
        report.has_view = true;
    } else {
        glViewport(0, 0, width, height);
        glClearColor(kNoCamera.r, kNoCamera.g, kNoCamera.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    report.texture_views = p.pictures->drawn();
    report.kept_views = p.pictures->kept();
    return report;
}

}  // namespace cb::render
