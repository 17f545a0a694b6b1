#include "app/play.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <stdlib.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "app/pad_bindings.h"
#include "app/play_log.h"
#include "app/screenshots.h"
#include "app/settings_file.h"
#include "app/sim.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/audio/audio_output.h"
#include "runtime/audio/mixer.h"
#include "runtime/content/asset_dir.h"
#include "runtime/content/model_file.h"
#include "runtime/content/texture_file.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/recording_log.h"
#include "runtime/host/user_places.h"
#include "runtime/render/gamepads.h"
#include "runtime/render/screen.h"
#include "runtime/render/window.h"
#include "scenes/scenes.h"

namespace citybus::app {

namespace {

constexpr std::int64_t kLongestFrameUs = 250'000;  // a stall (a dragged window) is not game time
constexpr std::int64_t kReachabilityCheckUs = 5'000'000;

class Clock {
public:
    Clock() : frequency_(SDL_GetPerformanceFrequency()), last_(SDL_GetPerformanceCounter()), start_(last_) {}
    // Microseconds since the last call.
    std::int64_t lap_us() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const Uint64 ticks = now - last_;
        last_ = now;
        return static_cast<std::int64_t>(ticks / frequency_ * 1'000'000 + ticks % frequency_ * 1'000'000 / frequency_);
    }
    [[nodiscard]] double seconds_since_start() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(frequency_);
    }

private:
    Uint64 frequency_;
    Uint64 last_;
    Uint64 start_;
};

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

std::unique_ptr<cb::render::Window> open_window(const PlayOptions& o, const WindowSettings& asked, std::ostream& err) {
    const cb::render::WindowOptions wo{.title = "citybus",
                                       .width = asked.width,
                                       .height = asked.height,
                                       .fullscreen = asked.fullscreen,
                                       .resizable = true,
                                       .vsync = asked.vsync && !o.screenshot};
    try {
        auto window = std::make_unique<cb::render::Window>(wo);
        // Without a usable display SDL falls back on its offscreen driver by itself: a played run
        // would then go on unseen, so only a screenshot, or a driver chosen on purpose, may use it.
        if (window->video_driver() != "offscreen" || o.screenshot || getenv("SDL_VIDEODRIVER")) return window;
        err << "citybus play: cannot open a window on a display (only the offscreen driver works here)\n";
        return nullptr;
    } catch (const cb::render::WindowError& e) {
        // A screenshot needs no display: draw offscreen instead, unless a driver was chosen.
        if (!o.screenshot || getenv("SDL_VIDEODRIVER")) {
            err << "citybus play: " << e.what() << '\n';
            return nullptr;
        }
        err << "citybus play: no display (" << e.what() << "); drawing offscreen\n";
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        return std::make_unique<cb::render::Window>(wo);
    } catch (const cb::render::WindowError& e) {
        err << "citybus play: " << e.what() << '\n';
        return nullptr;
    }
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

std::string log_file_line(cb::LogLevel level, std::string_view text) {
    return "[" + std::string(cb::to_string(level)) + "] " + std::string(text);
}

void apply_screen_sleep(const cb::Device& device) {
    if (device.sleep_timeout() == cb::kSleepNever)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace

cb::Reachability machine_reachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return cb::Reachability::none;
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        const bool running = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        up = running && !(a->ifa_flags & IFF_LOOPBACK) && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return up ? cb::Reachability::local_network : cb::Reachability::none;
}

std::uint64_t launch_seed(std::optional<std::uint64_t> given) {
    if (given) return *given;
    std::random_device entropy;
    return (static_cast<std::uint64_t>(entropy()) << 32u) ^ entropy();
}

int run_play(const PlayOptions& options, std::ostream& shown_err) {
    // Every line the run says goes to its log file too.
    const cb::runtime::UserPlaces places = cb::runtime::places_for(options.data_dir);
    std::string log_problem;
    PlayLog run_log(places.state, time(nullptr), log_problem);
    const std::unique_ptr<std::ostream> err_and_log = run_log.tee(shown_err);
    std::ostream& err = *err_and_log;
    if (!run_log.open()) err << "citybus play: no log file for this run (" << log_problem << ")\n";
    // A refusal comes before the data directory is touched (scenes added by a test are known
    // only once registered, below).
    if (!options.extra_scenes && !citybus::scenes::is_scene_name(options.scene)) {
        err << "citybus play: no scene named \"" << options.scene << "\"\n";
        return 2;
    }

    // The settings file is read before the engine starts (it may name the analytics address);
    // what is wrong in it is logged once the log exists.
    std::vector<std::string> settings_warnings;
    SettingsFile settings =
        SettingsFile::load(places.config, [&](const std::string& text) { settings_warnings.push_back(text); });

    cb::runtime::EngineOptions eo = engine_options(options);
    eo.seed = launch_seed(options.seed);
    // Said before anything else runs, so that a run worth another look can be played again.
    err << "citybus play: seed " << eo.seed << " (--seed " << eo.seed << " plays it again)\n";
    eo.network = options.network.value_or(machine_reachability());
    // The settings file may name the analytics collector; the command line wins over it.
    if (options.analytics_url.empty()) eo.analytics_url = settings.analytics_url();
    eo.echo_log = true;
    eo.echo_level = options.log_level;
    // A screenshot run steps fixed frames of game; its downloads land at fixed moments too.
    if (options.screenshot) eo.network_answer_seconds = kNetworkAnswerSeconds;
    eo.launch_browser = true;
    // SDL knows how this system opens an address (the desktop's opener, a phone's browser); the
    // address is checked to be http or https before it gets here.
    eo.url_opener = [](const std::vector<std::string>& argv) { return SDL_OpenURL(argv.at(1).c_str()) == 0; };
    std::unique_ptr<cb::runtime::Engine> engine;
    try {
        engine = std::make_unique<cb::runtime::Engine>(eo);
    } catch (const cb::runtime::DataDirInUse& e) {
        err << "citybus play: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // A data directory that cannot be used, or a file named at start that cannot be read (the
        // ad inventory, remote settings), is a bad argument, as in the simulator.
        err << "citybus play: " << e.what() << '\n';
        return 2;
    }
    cb::runtime::RecordingLog& log = engine->log();
    for (const cb::runtime::LogLine& line : log.lines()) run_log.line(log_file_line(line.level, line.text));
    log.add_listener(
        [&run_log](cb::LogLevel level, std::string_view text) { run_log.line(log_file_line(level, text)); });
    for (const std::string& text : settings_warnings) log.warning(text);
    const SettingsFile::Warn warn = [&log](const std::string& text) { log.warning(text); };
    WindowSettings asked = settings.window();
    asked.width = options.width.value_or(asked.width);
    asked.height = options.height.value_or(asked.height);
    asked.fullscreen = options.fullscreen.value_or(asked.fullscreen);
    asked.vsync = options.vsync.value_or(asked.vsync);
    asked.audio_device = options.audio_device.value_or(asked.audio_device);

    cb::World& world = engine->world();
    // On screen an ad stays up until the player closes it.
    cb::runtime::find_test_ad_networks(world)->set_auto_close(false);

    citybus::scenes::register_all(world);
    if (options.extra_scenes) options.extra_scenes(world);
    if (!world.has_scene(options.scene)) {
        err << "citybus play: no scene named \"" << options.scene << "\"\n";
        return 2;
    }

    // The command line's quality wins over the settings file's (which is read checked).
    const std::string quality_name = options.quality.empty() ? asked.quality : options.quality;
    const std::optional<cb::render::Quality> quality = cb::render::parse_quality(quality_name);
    if (!quality) {
        err << "citybus play: no quality named \"" << quality_name << "\" (low, medium or high)\n";
        return 2;
    }
    std::unique_ptr<cb::render::Window> window = open_window(options, asked, err);
    if (!window) return 1;
    // A screenshot run is a program's, not a player's: it leaves the settings as they are.
    std::optional<WindowMemory> memory;
    const auto window_now = [&window] {
        const cb::Vec2 size = window->size();
        return std::tuple(static_cast<int>(size.x), static_cast<int>(size.y), window->fullscreen());
    };
    if (!options.screenshot) {
        const auto [width, height, fullscreen] = window_now();
        memory.emplace(settings, width, height, fullscreen);
    }
    cb::render::Screen screen(*window, engine->log());
    cb::render::Gamepads pads(game_pad_bindings(), engine->log());
    screen.set_quality(*quality);
    // The content files beside the installed executable, else in the source tree it was built from.
    char* base = SDL_GetBasePath();
    const std::string assets = cb::content::find_assets_dir(base ? base : "");
    SDL_free(base);
    if (assets.empty()) engine->log().warning("no assets folder found: models are stand-ins, sounds made in code");
    cb::audio::Mixer mixer(assets.empty() ? "" : assets + "/sounds", &engine->log());
    // Each scene's models and textures are read as it loads, before its first frame is drawn.
    cb::content::ModelLoader models(assets.empty() ? "" : assets + "/models", screen.meshes(), &engine->log());
    cb::content::TextureLoader textures(assets.empty() ? "" : assets + "/textures", screen.textures(), &engine->log());
    world.on_scene_loaded([&models, &textures, &world](const std::string&) {
        models.load_named(world);
        textures.load_named(world);
    });
    const std::unique_ptr<cb::audio::AudioOutput> sound =
        cb::audio::AudioOutput::open(mixer, engine->log(), asked.audio_device);

    std::vector<ScriptedClick> clicks = options.clicks;
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const ScriptedClick& a, const ScriptedClick& b) { return a.at_seconds < b.at_seconds; });
    std::size_t next_click = 0;
    bool click_failed = false;
    const auto after_us = static_cast<std::int64_t>(std::llround(std::max(options.after_seconds, 0.0) * 1e6));
    std::int64_t reachability_checked_us = 0;
    int sleep_timeout = world.device().sleep_timeout();
    apply_screen_sleep(world.device());

    world.load_scene(options.scene);
    // A screenshot run steps the game a fixed frame at a time, as the simulator does, so the
    // picture shows the same moment of the game however fast the machine draws; a played run
    // follows the real time that passed.
    const bool fixed_frames = options.screenshot.has_value();
    Clock clock;
    long frames = 0;
    int status = 0;
    bool running = true;
    std::string scene_on_screen;
    // The frame rate is also counted from the latest scene's first frame, without its building.
    long frames_at_scene = 0;
    double wall_at_scene = 0;
    // The first frame switches to the first scene; it counts a nominal frame.
    std::int64_t frame_us = engine->frame_us();
    clock.lap_us();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (!pads.handle(world, screen.canvas(), event) && !screen.handle(world, event)) running = false;
        if (!running) break;
        screen.update_input(world, static_cast<double>(frame_us) / 1e6);
        while (next_click < clicks.size() &&
               static_cast<double>(world.real_clock_us()) >= clicks[next_click].at_seconds * 1e6) {
            const cb::render::PressResult r = screen.click(world, clicks[next_click].button);
            if (!r.clicked) {
                err << "citybus play: scripted click at " << clicks[next_click].at_seconds << " s: " << r.error << '\n';
                click_failed = true;
            }
            ++next_click;
        }

        world.step_frame(frame_us);
        ++frames;
        if (world.quit_requested()) break;
        mixer.update(world);
        if (world.device().sleep_timeout() != sleep_timeout) {
            sleep_timeout = world.device().sleep_timeout();
            apply_screen_sleep(world.device());
        }
        if (!options.network && world.real_clock_us() - reachability_checked_us >= kReachabilityCheckUs) {
            reachability_checked_us = world.real_clock_us();
            engine->device().set_reachability(machine_reachability());
        }

        screen.draw(world);
        if (world.scene_name() != scene_on_screen) {
            // How long a scene takes to reach the screen, counted to its first frame drawn.
            scene_on_screen = world.scene_name();
            window->finish();
            frames_at_scene = frames;
            wall_at_scene = clock.seconds_since_start();
            char line[200];
            std::snprintf(line, sizeof line, "citybus play: \"%s\" on screen %.0f ms after the start\n",
                          scene_on_screen.c_str(), seconds_since_process_start() * 1000);
            err << line;
        }
        if (screen.take_screenshot_request()) save_screenshot(*window, engine->log());
        if (memory) {
            const auto [width, height, fullscreen] = window_now();
            memory->seen(width, height, fullscreen, clock.seconds_since_start(), warn);
        }
        if (options.screenshot && world.real_clock_us() >= after_us) {
            std::string error;
            if (!cb::render::save_png(window->read_pixels(), *options.screenshot, error)) {
                err << "citybus play: " << error << '\n';
                status = 1;
            }
            break;
        }
        window->present();
        const std::int64_t passed_us = clock.lap_us();
        frame_us = fixed_frames ? engine->frame_us() : std::clamp<std::int64_t>(passed_us, 1, kLongestFrameUs);
    }
    if (memory) memory->flush(warn);
    const double wall = clock.seconds_since_start();
    const double scene_wall = wall - wall_at_scene;
    const long scene_frames = frames - frames_at_scene;
    char line[320];
    std::snprintf(line, sizeof line,
                  "citybus play: %ld frames in %.2f s (%.0f frames a second; %.0f since \"%s\" came on screen; %s on "
                  "%s)\n",
                  frames, wall, wall > 0 ? static_cast<double>(frames) / wall : 0.0,
                  scene_wall > 0 ? static_cast<double>(scene_frames) / scene_wall : 0.0, scene_on_screen.c_str(),
                  window->video_driver().c_str(), window->gl_renderer().c_str());
    err << line;
    if (status == 0 && click_failed) status = 1;
    if (status == 0 && next_click < clicks.size()) {
        err << "citybus play: the run ended before the scripted click on \"" << clicks[next_click].button << "\"\n";
        status = 1;
    }
    return status;
}

}  // namespace citybus::app
