// The game in a browser page: the same scenes, components and runtime as the desktop's window,
// with the page's services (runtime/browser), drawn on the page's canvas through WebGL 2 and
// played by touch, mouse and keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/web/page_options.h"
#include "platform/core.h"
#include "runtime/audio/audio_output.h"
#include "runtime/audio/mixer.h"
#include "runtime/browser/page_analytics.h"
#include "runtime/browser/page_prefs.h"
#include "runtime/browser/page_remote_settings.h"
#include "runtime/browser/page_web.h"
#include "runtime/content/model_file.h"
#include "runtime/content/texture_file.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/recording_log.h"
#include "runtime/render/screen.h"
#include "runtime/render/window.h"

namespace citybus::web {

class Page {
public:
    explicit Page(const PageOptions& options);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // One frame of the page: `real_us` of real time passed since the last one.
    void frame(std::int64_t real_us);

    [[nodiscard]] cb::World& world() { return *world_; }
    [[nodiscard]] cb::render::Screen& screen() { return *screen_; }
    [[nodiscard]] cb::render::Window& window() { return *window_; }
    [[nodiscard]] cb::runtime::RecordingLog& log() { return log_; }
    [[nodiscard]] cb::browser::PagePrefs& prefs() { return *prefs_; }
    [[nodiscard]] std::int64_t frames() const { return frames_; }

private:
    cb::runtime::RecordingLog log_;
    cb::runtime::ConfiguredDevice device_;
    std::unique_ptr<cb::browser::PagePrefs> prefs_;
    std::unique_ptr<cb::browser::PageAnalytics> analytics_;
    std::unique_ptr<cb::browser::PageRemoteSettings> remote_;
    std::unique_ptr<cb::browser::PageWeb> web_;
    std::unique_ptr<cb::World> world_;
    std::unique_ptr<cb::render::Window> window_;
    std::unique_ptr<cb::render::Screen> screen_;
    std::unique_ptr<cb::content::ModelLoader> models_;
    std::unique_ptr<cb::content::TextureLoader> textures_;
    // The page's content files are embedded at /assets (app/web/CMakeLists.txt).
    cb::audio::Mixer mixer_{"/assets/sounds", &log_};
    std::unique_ptr<cb::audio::AudioOutput> sound_;
    std::int64_t frames_ = 0;
    bool told_storage_failed_ = false;
};

}  // namespace citybus::web
