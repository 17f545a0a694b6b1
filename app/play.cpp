#include "app/play.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string_view>

#include "app/pad_bindings.h"
#include "app/play_log.h"
#include "app/play_loop.h"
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

std::string log_file_line(cb::LogLevel level, std::string_view text) {
    return "[" + std::string(cb::to_string(level)) + "] " + std::string(text);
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

// The engine's options for a played run: the game's, with the window's ways of doing things.
cb::runtime::EngineOptions play_engine_options(const PlayOptions& options, const SettingsFile& settings) {
    cb::runtime::EngineOptions eo = engine_options(options);
    eo.seed = launch_seed(options.seed);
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
    return eo;
}

// The window the run asks for: the settings file's, with what the command line gives instead.
WindowSettings asked_window(const PlayOptions& options, const SettingsFile& settings) {
    WindowSettings asked = settings.window();
    asked.width = options.width.value_or(asked.width);
    asked.height = options.height.value_or(asked.height);
    asked.fullscreen = options.fullscreen.value_or(asked.fullscreen);
    asked.vsync = options.vsync.value_or(asked.vsync);
    asked.audio_device = options.audio_device.value_or(asked.audio_device);
    return asked;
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

    cb::runtime::EngineOptions eo = play_engine_options(options, settings);
    // Said before anything else runs, so that a run worth another look can be played again.
    err << "citybus play: seed " << eo.seed << " (--seed " << eo.seed << " plays it again)\n";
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
    const WindowSettings asked = asked_window(options, settings);
    cb::World& world = engine->world();
    // On screen an ad stays up until the player closes it.
    cb::runtime::find_ad_network_hub(world)->set_auto_close(false);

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
    if (!options.screenshot) {
        const cb::Vec2 size = window->size();
        memory.emplace(settings, static_cast<int>(size.x), static_cast<int>(size.y), window->fullscreen());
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

    PlayLoop loop(options,
                  PlayParts{.engine = *engine,
                            .window = *window,
                            .screen = screen,
                            .pads = pads,
                            .mixer = mixer,
                            .memory = memory ? &*memory : nullptr},
                  warn, err);
    return loop.run();
}

}  // namespace citybus::app
