// citybus: the game and the engine it runs on.
//   citybus sim [options] [--script FILE]   headless, deterministic, JSON Lines out
//   citybus play [options]                  the game in a window, in real time, with sound
//   citybus prefs [--data-dir DIR] ACTION   the preference store of a data directory
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>

#include "app/play.h"
#include "app/prefs_tool.h"
#include "app/sim.h"
#include "app/window_launch.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"
#include "runtime/net/url.h"

namespace {

// The command line's words for the options that start a game, the same for `sim` and `play`.
struct GameArgs {
    // An empty string here means the option was not given; the device and log level start with
    // their defaults instead.
    std::string data_dir, device = "desktop", network, remote_file, ad_inventory, log_level = "info", analytics_url;
    std::uint64_t seed = 0;
};

// CLI11 keeps references to these fields and fills them during the parse, so `args` and
// `remote_url` have to live until then. The remote address goes straight into the game's own
// options, which is why apply_game_options does not copy it.
void add_game_options(CLI::App& cmd, GameArgs& args, std::string& remote_url, const char* network_help) {
    cmd.add_option("--data-dir", args.data_dir, "where the store and queues live");
    cmd.add_option("--seed", args.seed, "seed of the game's random numbers");
    cmd.add_option("--remote-settings", args.remote_file, "JSON file of remote settings");
    cmd.add_option("--remote-settings-url", remote_url, "fetch remote settings over HTTP");
    cmd.add_option("--device", args.device, "android, ios or desktop")
        ->check(CLI::IsMember({"android", "ios", "desktop"}));
    cmd.add_option("--network", args.network, network_help)->check(CLI::IsMember({"none", "carrier", "local"}));
    cmd.add_option("--ad-inventory", args.ad_inventory, "JSON file of the test ad networks' inventory");
    cmd.add_option("--analytics-url", args.analytics_url,
                   "send the analytics queue to this collector (default: nowhere)")
        ->check([](const std::string& url) {
            // CLI11 takes an empty string as a pass and other text as the error to show, so a bad
            // address is turned down with the parser's own reason.
            std::string problem;
            return cb::runtime::parse_http_url(url, &problem) ? std::string() : problem;
        });
    cmd.add_option("--log-level", args.log_level, "the least level of log line shown: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
}

// Copies what was given into the game's options.
void apply_game_options(const CLI::App& cmd, const GameArgs& args, citybus::app::GameOptions& o) {
    o.data_dir = args.data_dir;  // empty: the user's places (runtime/host/user_places.h)
    // The count tells a given 0 from no seed at all: --seed 0 is passed on, while without the
    // option the seed stays unset and each command's own default applies.
    if (cmd.get_option("--seed")->count() > 0) o.seed = args.seed;
    // The checks in add_game_options let only listed names through, and the results here are
    // dereferenced directly. A name added to a list there must be known to parse_platform or
    // parse_reachability too.
    o.device = *cb::runtime::parse_platform(args.device);
    if (!args.network.empty()) o.network = *cb::runtime::parse_reachability(args.network);
    if (!args.remote_file.empty()) o.remote_settings = args.remote_file;
    if (!args.ad_inventory.empty()) o.ad_inventory = args.ad_inventory;
    o.analytics_url = args.analytics_url;
    o.log_level = args.log_level == "error"     ? cb::LogLevel::error
                  : args.log_level == "warning" ? cb::LogLevel::warning
                                                : cb::LogLevel::info;
}

}  // namespace

// Builds the command line, parses it, copies the parsed words into the chosen command's options
// and hands over to it; what that command returns becomes the exit code. Mistakes found in the
// command line here give 2, while help and version give 0.
int main(int argc, char** argv) {
    CLI::App cli{"citybus: drive the bus, carry the passengers"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("citybus ") + CITYBUS_VERSION);

    citybus::app::SimOptions sim;
    GameArgs sim_args;
    std::string script;
    auto* sim_cmd = cli.add_subcommand("sim", "run the game headless on a simulated clock");
    add_game_options(*sim_cmd, sim_args, sim.remote_settings_url, "none, carrier or local (default: local)");
    sim_cmd->get_option("--seed")->description("seed of the game's random numbers (default: 1)");
    sim_cmd->add_option("--frame-rate", sim.frame_rate, "frames per simulated second")->check(CLI::Range(1, 1000));
    sim_cmd->add_option("--scene", sim.scene, "the first scene");
    sim_cmd->add_option("--script", script, "the script to run");
    sim_cmd->add_flag("--summary", sim.summary, "end with one line for people: how the missions ended");
    // 0 stands for no sweep: the range check starts at 1, so it cannot be typed.
    int runs = 0;
    std::uint64_t seed_from = 1;
    auto* runs_opt = sim_cmd->add_option("--runs", runs, "a sweep: run the script N times, one mission line each")
                         ->check(CLI::Range(1, 1000000));
    sim_cmd->add_option("--seed-from", seed_from, "the sweep's first seed (default: 1)")->needs(runs_opt);

    citybus::app::PlayOptions play;
    GameArgs play_args;
    std::string screenshot;
    std::vector<std::string> click_names;
    std::vector<double> click_times;
    auto* play_cmd = cli.add_subcommand("play", "play the game in a window");
    add_game_options(*play_cmd, play_args, play.remote_settings_url,
                     "none, carrier or local (default: this machine's)");
    play_cmd->get_option("--seed")->description("seed of the game's random numbers (default: a fresh one)");
    play_cmd->add_option("--scene", play.scene, "the first scene")->default_val("Splash");
    // The window's own settings come from its settings file unless given here (for this run).
    play_cmd->add_option("--width", play.width, "window width in pixels (default: as last time, else 1280)")
        ->check(CLI::Range(64, 16384));
    play_cmd->add_option("--height", play.height, "window height in pixels (default: as last time, else 720)")
        ->check(CLI::Range(64, 16384));
    bool fullscreen = false, vsync = true;
    auto* fullscreen_flag = play_cmd->add_flag("--fullscreen", fullscreen, "full screen at the desktop's resolution");
    // The leading ! makes the flag store false, so giving --no-vsync turns `vsync` off.
    auto* vsync_flag = play_cmd->add_flag("!--no-vsync", vsync, "draw as fast as possible");
    play_cmd->add_option("--audio-device", play.audio_device, "the sound device to play on, by SDL's name");
    play_cmd->add_option("--quality", play.quality, "low (no shadows, fewer pixels), medium or high (default: medium)")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    auto* shot = play_cmd->add_option("--screenshot", screenshot, "save a PNG of the window and exit");
    play_cmd->add_option("--after", play.after_seconds, "seconds of game before the screenshot")
        ->check(CLI::NonNegativeNumber)
        ->default_val(1)
        ->needs(shot);
    // Names and times land in two lists paired by position: --click A --at 2 --click B --at 5
    // presses A at 2 s and B at 5 s.
    auto* click = play_cmd->add_option("--click", click_names, "press the button on the object named NAME");
    play_cmd->add_option("--at", click_times, "seconds of game at which each --click happens")
        ->check(CLI::NonNegativeNumber)
        ->needs(click);

    std::string prefs_dir, action;
    std::vector<std::string> prefs_args;
    bool as_string = false;
    auto* prefs_cmd = cli.add_subcommand("prefs", "list, read, write or reset the preference store");
    prefs_cmd->add_option("--data-dir", prefs_dir, "the data directory");
    prefs_cmd->add_flag("--string", as_string, "write the value as text");
    prefs_cmd->add_option("action", action, "list, get, set or reset")->required();
    prefs_cmd->add_option("args", prefs_args, "KEY [VALUE]");

    // A word that names no command is said back, rather than "a subcommand is required".
    if (argc > 1 && argv[1][0] != '-' &&
        cli.get_subcommands([&](CLI::App* c) { return c->check_name(argv[1]); }).empty()) {
        // This comes before the parse, and a first word that begins with a dash is left to CLI11,
        // so that --help and --version still work.
        std::cerr << "citybus: no command named \"" << argv[1] << "\" (sim, play or prefs; --help for more)\n";
        return 2;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version also arrive as a ParseError, for which exit prints the text and returns
        // 0. CLI11's various other codes are folded into 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    if (*sim_cmd) {
        apply_game_options(*sim_cmd, sim_args, sim);
        if (!script.empty()) sim.script = script;
        if (runs > 0) return citybus::app::run_sweep(sim, runs, seed_from, std::cout);
        return citybus::app::run_sim(sim, std::cout);
    }
    if (*play_cmd) {
        // The loop below indexes both lists by the same `i`, so their lengths have to match first.
        if (click_times.size() != click_names.size()) {
            std::cerr << "citybus play: give one --at for each --click\n";
            return 2;
        }
        apply_game_options(*play_cmd, play_args, play);
        if (!screenshot.empty()) play.screenshot = screenshot;
        // Copied only when given: `fullscreen` and `vsync` hold plain defaults that would
        // otherwise override the window's saved settings.
        if (fullscreen_flag->count() > 0) play.fullscreen = fullscreen;
        if (vsync_flag->count() > 0) play.vsync = vsync;
        for (std::size_t i = 0; i < click_names.size(); ++i) play.clicks.push_back({click_names[i], click_times[i]});
#ifdef CITYBUS_WINDOW
        return citybus::app::run_play(play, std::cerr);
#else
        // Without CITYBUS_WINDOW the words are handed on as typed, after the parse above has
        // already turned down bad ones; nothing copied into `play` goes along.
        return citybus::app::exec_window(argv, std::cerr);
#endif
    }
    // Only prefs gets this far: exactly one subcommand is required, and sim and play have returned
    // by now.
    const auto dir = prefs_dir.empty() ? cb::runtime::default_data_dir() : std::filesystem::path(prefs_dir);
    return citybus::app::run_prefs(dir, action, prefs_args, as_string, std::cout, std::cerr);
}
