// citybus: the game and the engine it runs on.
//   citybus sim [options] [--script FILE]   headless, deterministic, JSON Lines out
//   citybus play [options]                  the game in a window, in real time, with sound
//   citybus prefs [--data-dir DIR] ACTION   the preference store of a data directory
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/play.h"
#include "app/prefs_tool.h"
#include "app/sim.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"

int main(int argc, char** argv) {
    CLI::App cli{"citybus: drive the bus, carry the passengers"};
    cli.require_subcommand(1);

    citybus::app::SimOptions sim;
    std::string data_dir, device = "desktop", network = "local", remote_file, ad_inventory, script;
    auto* sim_cmd = cli.add_subcommand("sim", "run the game headless on a simulated clock");
    sim_cmd->add_option("--data-dir", data_dir, "where the store and queues live");
    sim_cmd->add_option("--seed", sim.seed, "seed of the game's random numbers")->default_val(1);
    sim_cmd->add_option("--remote-settings", remote_file, "JSON file of remote settings");
    sim_cmd->add_option("--remote-settings-url", sim.remote_settings_url, "fetch remote settings over HTTP");
    sim_cmd->add_option("--device", device, "android, ios or desktop")->check(CLI::IsMember({"android", "ios", "desktop"}));
    sim_cmd->add_option("--network", network, "none, carrier or local")->check(CLI::IsMember({"none", "carrier", "local"}));
    sim_cmd->add_option("--ad-inventory", ad_inventory, "JSON file of the test ad networks' inventory");
    sim_cmd->add_option("--frame-rate", sim.frame_rate, "frames per simulated second")->check(CLI::Range(1, 1000));
    sim_cmd->add_option("--scene", sim.scene, "the first scene");
    sim_cmd->add_option("--script", script, "the script to run");

    citybus::app::PlayOptions play;
    std::string play_dir, play_device = "desktop", play_network, play_remote, play_inventory, screenshot;
    std::vector<std::string> click_names;
    std::vector<double> click_times;
    auto* play_cmd = cli.add_subcommand("play", "play the game in a window");
    play_cmd->add_option("--data-dir", play_dir, "where the store and queues live");
    play_cmd->add_option("--seed", play.seed, "seed of the game's random numbers")->default_val(1);
    play_cmd->add_option("--remote-settings", play_remote, "JSON file of remote settings");
    play_cmd->add_option("--remote-settings-url", play.remote_settings_url, "fetch remote settings over HTTP");
    play_cmd->add_option("--device", play_device, "android, ios or desktop")->check(CLI::IsMember({"android", "ios", "desktop"}));
    play_cmd->add_option("--network", play_network, "none, carrier or local (default: this machine's)")
        ->check(CLI::IsMember({"none", "carrier", "local"}));
    play_cmd->add_option("--ad-inventory", play_inventory, "JSON file of the test ad networks' inventory");
    play_cmd->add_option("--scene", play.scene, "the first scene")->default_val("Splash");
    play_cmd->add_option("--width", play.width, "window width in pixels")->check(CLI::Range(64, 16384))->default_val(1280);
    play_cmd->add_option("--height", play.height, "window height in pixels")->check(CLI::Range(64, 16384))->default_val(720);
    play_cmd->add_flag("--fullscreen", play.fullscreen, "full screen at the desktop's resolution");
    play_cmd->add_flag("!--no-vsync", play.vsync, "draw as fast as possible");
    auto* shot = play_cmd->add_option("--screenshot", screenshot, "save a PNG of the window and exit");
    play_cmd->add_option("--after", play.after_seconds, "seconds of game before the screenshot")
        ->check(CLI::NonNegativeNumber)->default_val(1)->needs(shot);
    auto* click = play_cmd->add_option("--click", click_names, "press the button on the object named NAME");
    play_cmd->add_option("--at", click_times, "seconds of game at which each --click happens")
        ->check(CLI::NonNegativeNumber)->needs(click);

    std::string prefs_dir, action;
    std::vector<std::string> prefs_args;
    bool as_string = false;
    auto* prefs_cmd = cli.add_subcommand("prefs", "list, read, write or reset the preference store");
    prefs_cmd->add_option("--data-dir", prefs_dir, "the data directory");
    prefs_cmd->add_flag("--string", as_string, "write the value as text");
    prefs_cmd->add_option("action", action, "list, get, set or reset")->required();
    prefs_cmd->add_option("args", prefs_args, "KEY [VALUE]");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }

    if (*sim_cmd) {
        sim.data_dir = data_dir.empty() ? cb::runtime::default_data_dir() : std::filesystem::path(data_dir);
        sim.device = *cb::runtime::parse_platform(device);
        sim.network = *cb::runtime::parse_reachability(network);
        if (!remote_file.empty()) sim.remote_settings = remote_file;
        if (!ad_inventory.empty()) sim.ad_inventory = ad_inventory;
        if (!script.empty()) sim.script = script;
        return citybus::app::run_sim(sim, std::cout);
    }
    if (*play_cmd) {
        if (click_times.size() != click_names.size()) {
            std::cerr << "citybus play: give one --at for each --click\n";
            return 2;
        }
        play.data_dir = play_dir.empty() ? cb::runtime::default_data_dir() : std::filesystem::path(play_dir);
        play.device = *cb::runtime::parse_platform(play_device);
        if (!play_network.empty()) play.network = *cb::runtime::parse_reachability(play_network);
        if (!play_remote.empty()) play.remote_settings = play_remote;
        if (!play_inventory.empty()) play.ad_inventory = play_inventory;
        if (!screenshot.empty()) play.screenshot = screenshot;
        for (std::size_t i = 0; i < click_names.size(); ++i) play.clicks.push_back({click_names[i], click_times[i]});
        return citybus::app::run_play(play, std::cerr);
    }
    const auto dir = prefs_dir.empty() ? cb::runtime::default_data_dir() : std::filesystem::path(prefs_dir);
    return citybus::app::run_prefs(dir, action, prefs_args, as_string, std::cout, std::cerr);
}
