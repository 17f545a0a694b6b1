/*
 * Wires the game's services, world, systems, scenes and output devices together for a browser
 * page, then advances and draws them one display frame at a time. The constructor builds in order
 * of dependence: services first, then the world that receives pointers to them, its systems and
 * scenes, the window, screen and sound, and at the end the first scene. Each later call of `frame`
 * carries data one way, from canvas size and input through the world's step to sound and drawing.
 * Teardown has an order of its own, since the world relies on objects the page owns.
 */
#include "app/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>

#include "runtime/ads/ad_network_hub.h"
#include "runtime/content/model_file.h"
#include "runtime/core/system.h"
#include "runtime/host/user_agent.h"
#include "runtime/navigation/navigation_system.h"
#include "runtime/physics/physics_system.h"
#include "runtime/traffic/traffic_system.h"
#include "runtime/tween/tween_system.h"
#include "runtime/vehicle/vehicle_system.h"
#include "scenes/scenes.h"

// clang-format off
EM_JS(char*, cb_user_agent, (int* touch_points), {
    HEAP32[touch_points >> 2] = navigator.maxTouchPoints || 0;
    const text = navigator.userAgent || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// The page's own notices (index.html): shown once, over the game.
// clang-format off
EM_JS(void, cb_page_notice, (const char* text), { citybusPage.notice(UTF8ToString(text)); });
// clang-format on
// clang-format off
EM_JS(void, cb_page_frame_drawn, (const char* scene), { citybusPage.frameDrawn(UTF8ToString(scene)); });
// clang-format on

namespace citybus::web {

namespace {

// A platform name that parses wins; otherwise the browser's user agent and touch point count
// decide. The script writes the count through the pointer and returns a string from `_malloc`,
// which has to be freed here once it has been read.
cb::DevicePlatform page_platform(const std::string& asked) {
    if (const auto p = cb::runtime::parse_platform(asked)) return *p;
    int touch_points = 0;
    char* ua = cb_user_agent(&touch_points);
    const cb::DevicePlatform p = cb::runtime::platform_from_user_agent(ua, touch_points);
    std::free(ua);
    return p;
}

// Delivers finished downloads at the end of a frame, before drawing, as on the desktop.
class DownloadPump : public cb::detail::System {
public:
    // The world owns this system but the pump only borrows the downloads service, so the service
    // must outlive the world.
    explicit DownloadPump(cb::browser::PageWeb& web) : web_(web) {}
    void end_of_frame(cb::World&) override { web_.poll(); }

private:
    cb::browser::PageWeb& web_;
};

// The canvas's pixels follow its size on screen and the screen's pixel density.
void fit_canvas(const cb::render::Window& window) {
    // Converts CSS pixels to device pixels: a 390 x 844 canvas at ratio 3 becomes 1170 x 2532. A
    // collapsed canvas still gets 1 x 1.
    const cb::Vec2 css = window.size();
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(css.x * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(css.y * ratio)));
    const cb::Vec2 now = window.drawable_size();
    // Setting a canvas's size clears it even when the numbers are the same, so it is done only on
    // a change.
    if (static_cast<int>(now.x) != width || static_cast<int>(now.y) != height)
        emscripten_set_canvas_element_size("#canvas", width, height);
}

}  // namespace

Page::Page(const PageOptions& options) : log_(true), device_(page_platform(options.device)) {
    prefs_ = std::make_unique<cb::browser::PagePrefs>(log_);
    // The clock is asked for at call time because the world does not exist yet; until it does, the
    // time reads 0.
    analytics_ =
        std::make_unique<cb::browser::PageAnalytics>([this] { return world_ ? world_->real_clock() : 0.0; }, log_);
    remote_ = std::make_unique<cb::browser::PageRemoteSettings>(log_);
    if (!options.remote_settings_url.empty()) remote_->fetch(options.remote_settings_url);
    web_ = std::make_unique<cb::browser::PageWeb>(log_);

    const cb::Services services{prefs_.get(), remote_.get(), analytics_.get(), &log_, &device_, web_.get()};
    cb::WorldSettings settings;
    settings.seed = options.seed;
    world_ = std::make_unique<cb::World>(services, settings);
    cb::runtime::add_system(*world_, std::make_unique<DownloadPump>(*web_));
    cb::runtime::install_physics(*world_);
    cb::runtime::install_vehicle(*world_);
    cb::install_navigation(*world_);
    cb::install_traffic(*world_);
    cb::runtime::install_tweens(*world_);
    cb::runtime::AdInventory inventory;
    if (!options.ads_ready)
        for (auto& network : inventory.stock) network.fill(cb::runtime::AdStock::not_ready);
    // The hub has to be installed before the lookup below, which dereferences it.
    cb::runtime::install_ad_network_hub(*world_, inventory);
    // On screen an ad stays up until the player closes it.
    cb::runtime::find_ad_network_hub(*world_)->set_auto_close(false);

    // Registration comes before the name check, or even a valid scene name would be replaced by
    // the fallback.
    citybus::scenes::register_all(*world_);
    std::string scene = options.scene;
    if (!world_->has_scene(scene)) {
        log_.error("there is no scene named \"" + scene + "\"; the game starts from its first scene");
        scene = "Splash";
    }

    window_ = std::make_unique<cb::render::Window>(cb::render::WindowOptions{});
    screen_ = std::make_unique<cb::render::Screen>(*window_, log_);
    sound_ = cb::audio::AudioOutput::open(mixer_, log_);
    // Each scene's models are read as it loads, before its first frame is drawn.
    models_ = std::make_unique<cb::content::ModelLoader>("/assets/models", screen_->meshes(), &log_);
    textures_ = std::make_unique<cb::content::TextureLoader>("/assets/textures", screen_->textures(), &log_);
    // Hooked up before the first `load_scene`, so that the first scene gets its models and
    // textures too.
    world_->on_scene_loaded([this](const std::string&) {
        models_->load_named(*world_);
        textures_->load_named(*world_);
    });
    world_->load_scene(scene);
}

Page::~Page() {
    // The world's components may still use the services while they end.
    sound_.reset();
    screen_.reset();
    // Reset by hand while the mixer and loaders still exist; plain member order would destroy
    // those before the world.
    world_.reset();
}

void Page::frame(std::int64_t real_us) {
    fit_canvas(*window_);
    // Input takes seconds, the world's step microseconds: 16,667 us is passed here as 0.016667. It
    // runs before the step so that the step sees this frame's input.
    screen_->update_input(*world_, static_cast<double>(real_us) / 1e6);
    world_->step_frame(real_us);
    ++frames_;
    mixer_.update(*world_);
    // Checked every frame, so a failure in mid-game is reported as well; the flag keeps the notice
    // to one per page.
    if (prefs_->storage_failed() && !told_storage_failed_) {
        told_storage_failed_ = true;
        cb_page_notice(
            "This browser does not let the game keep its progress: coins and buses last only until the page "
            "is closed.");
    }
    screen_->draw(*world_);
    cb_page_frame_drawn(world_->scene_name().c_str());
}

}  // namespace citybus::web
