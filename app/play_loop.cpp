#include "app/play_loop.h"

#include <SDL.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <tuple>

#include "app/screenshots.h"
#include "runtime/audio/mixer.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/recording_log.h"
#include "runtime/render/gamepads.h"
#include "runtime/render/screen.h"
#include "runtime/render/window.h"

namespace citybus::app {

namespace {

constexpr std::int64_t kLongestFrameUs = 250'000;  // a stall (a dragged window) is not game time
constexpr std::int64_t kReachabilityCheckUs = 5'000'000;

// The screenshot key: the frame just drawn, saved in the user's pictures directory.
void save_screenshot(cb::render::Window& window, cb::Log& log) {
    const auto dir = pictures_dir([](const std::string& name) {
        const char* value = getenv(name.c_str());
        return std::string(value ? value : "");
    });
    if (!dir) {
        log.warning("no pictures directory for the screenshot (no HOME)");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    const std::filesystem::path path = screenshot_path(*dir, time(nullptr));
    std::string error;
    if (cb::render::save_png(window.read_pixels(), path, error))
        log.info("screenshot saved to " + path.string());
    else
        log.warning("screenshot not saved: " + error);
}

// Seconds since this process started (the kernel's record of it, so the loading of the program
// and its libraries counts too); -1 when the system does not say.
double seconds_since_process_start() {
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line)) return -1;
    // The name in parentheses may hold blanks: the fields are counted after its closing one.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(line.substr(name_end + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long start_ticks = 0;
    timespec now{};
    if (!(fields >> start_ticks) || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           static_cast<double>(start_ticks) / ticks_per_second;
}

// A screen that may sleep dims after the system's own timeout; the game asks for never while
// it plays (SDL keeps the screen awake by default, so both ways are set).
void apply_screen_sleep(const cb::Device& device) {
    if (device.sleep_timeout() == cb::kSleepNever)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace

PlayLoop::Clock::Clock()
    : frequency_(SDL_GetPerformanceFrequency()), last_(SDL_GetPerformanceCounter()), start_(last_) {}

std::int64_t PlayLoop::Clock::lap_us() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const std::uint64_t ticks = now - last_;
    last_ = now;
    return static_cast<std::int64_t>(ticks / frequency_ * 1'000'000 + ticks % frequency_ * 1'000'000 / frequency_);
}

double PlayLoop::Clock::seconds_since_start() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(frequency_);
}

PlayLoop::PlayLoop(const PlayOptions& options, PlayParts parts, SettingsFile::Warn warn, std::ostream& err)
    : options_(options),
      parts_(parts),
      warn_(std::move(warn)),
      err_(err),
      clicks_(options.clicks),
      screenshot_at_us_(static_cast<std::int64_t>(std::llround(std::max(options.after_seconds, 0.0) * 1e6))) {
    std::stable_sort(clicks_.begin(), clicks_.end(),
                     [](const ScriptedClick& a, const ScriptedClick& b) { return a.at_seconds < b.at_seconds; });
}

int PlayLoop::run() {
    cb::World& world = parts_.engine.world();
    sleep_timeout_ = world.device().sleep_timeout();
    apply_screen_sleep(world.device());
    world.load_scene(options_.scene);
    // The first frame switches to the first scene; it counts a nominal frame.
    frame_us_ = parts_.engine.frame_us();
    clock_.lap_us();
    while (handle_events()) {
        press_due_clicks();
        if (!step()) break;
        follow_device();
        draw();
        if (take_run_screenshot()) break;
        parts_.window.present();
        time_next_frame();
    }
    return finish();
}

bool PlayLoop::handle_events() {
    cb::World& world = parts_.engine.world();
    bool open = true;
    // Every waiting event is taken, also after the one that closes the window.
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (!parts_.pads.handle(world, parts_.screen.canvas(), event) && !parts_.screen.handle(world, event))
            open = false;
    if (open) parts_.screen.update_input(world, static_cast<double>(frame_us_) / 1e6);
    return open;
}

void PlayLoop::press_due_clicks() {
    cb::World& world = parts_.engine.world();
    while (next_click_ < clicks_.size() &&
           static_cast<double>(world.real_clock_us()) >= clicks_[next_click_].at_seconds * 1e6) {
        const cb::render::PressResult r = parts_.screen.click(world, clicks_[next_click_].button);
        if (!r.clicked) {
            err_ << "citybus play: scripted click at " << clicks_[next_click_].at_seconds << " s: " << r.error << '\n';
            click_failed_ = true;
        }
        ++next_click_;
    }
}

bool PlayLoop::step() {
    cb::World& world = parts_.engine.world();
    world.step_frame(frame_us_);
    ++frames_;
    if (world.quit_requested()) return false;
    parts_.mixer.update(world);
    return true;
}

void PlayLoop::follow_device() {
    const cb::World& world = parts_.engine.world();
    if (world.device().sleep_timeout() != sleep_timeout_) {
        sleep_timeout_ = world.device().sleep_timeout();
        apply_screen_sleep(world.device());
    }
    // A reachability given on the command line stays; else the machine's is looked at now and then.
    if (!options_.network && world.real_clock_us() - reachability_checked_us_ >= kReachabilityCheckUs) {
        reachability_checked_us_ = world.real_clock_us();
        parts_.engine.device().set_reachability(machine_reachability());
    }
}

void PlayLoop::draw() {
    cb::World& world = parts_.engine.world();
    parts_.screen.draw(world);
    if (world.scene_name() != scene_on_screen_) {
        // How long a scene takes to reach the screen, counted to its first frame drawn.
        scene_on_screen_ = world.scene_name();
        parts_.window.finish();
        frames_at_scene_ = frames_;
        wall_at_scene_ = clock_.seconds_since_start();
        char line[200];
        std::snprintf(line, sizeof line, "citybus play: \"%s\" on screen %.0f ms after the start\n",
                      scene_on_screen_.c_str(), seconds_since_process_start() * 1000);
        err_ << line;
    }
    if (parts_.screen.take_screenshot_request()) save_screenshot(parts_.window, parts_.engine.log());
    if (parts_.memory) {
        const cb::Vec2 size = parts_.window.size();
        parts_.memory->seen(static_cast<int>(size.x), static_cast<int>(size.y), parts_.window.fullscreen(),
                            clock_.seconds_since_start(), warn_);
    }
}

bool PlayLoop::take_run_screenshot() {
    if (!options_.screenshot || parts_.engine.world().real_clock_us() < screenshot_at_us_) return false;
    std::string error;
    if (!cb::render::save_png(parts_.window.read_pixels(), *options_.screenshot, error)) {
        err_ << "citybus play: " << error << '\n';
        status_ = 1;
    }
    return true;
}

void PlayLoop::time_next_frame() {
    // A screenshot run steps the game a fixed frame at a time, as the simulator does, so the
    // picture shows the same moment of the game however fast the machine draws; a played run
    // follows the real time that passed.
    const std::int64_t passed_us = clock_.lap_us();
    frame_us_ =
        options_.screenshot ? parts_.engine.frame_us() : std::clamp<std::int64_t>(passed_us, 1, kLongestFrameUs);
}

int PlayLoop::finish() {
    if (parts_.memory) parts_.memory->flush(warn_);
    const double wall = clock_.seconds_since_start();
    const double scene_wall = wall - wall_at_scene_;
    const long scene_frames = frames_ - frames_at_scene_;
    char line[320];
    std::snprintf(line, sizeof line,
                  "citybus play: %ld frames in %.2f s (%.0f frames a second; %.0f since \"%s\" came on screen; %s on "
                  "%s)\n",
                  frames_, wall, wall > 0 ? static_cast<double>(frames_) / wall : 0.0,
                  scene_wall > 0 ? static_cast<double>(scene_frames) / scene_wall : 0.0, scene_on_screen_.c_str(),
                  parts_.window.video_driver().c_str(), parts_.window.gl_renderer().c_str());
    err_ << line;
    if (status_ == 0 && click_failed_) status_ = 1;
    if (status_ == 0 && next_click_ < clicks_.size()) {
        err_ << "citybus play: the run ended before the scripted click on \"" << clicks_[next_click_].button << "\"\n";
        status_ = 1;
    }
    return status_;
}

}  // namespace citybus::app
