// citybus: the game and the engine it runs on.
//   citybus sim [options] [--script FILE]   headless, deterministic, JSON Lines out
//   citybus prefs [--data-dir DIR] ACTION   the preference store of a data directory
#include <CLI/CLI.hpp>
#include <iostream>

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
    const auto dir = prefs_dir.empty() ? cb::runtime::default_data_dir() : std::filesystem::path(prefs_dir);
    return citybus::app::run_prefs(dir, action, prefs_args, as_string, std::cout, std::cerr);
}
