// `citybus sim`: the game headless on a simulated clock, driven by a script, reporting what
// happens as JSON Lines on standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/log.h"

namespace citybus::app {

struct SimOptions {
    std::filesystem::path data_dir;               // everything of the run under it; empty: the user's places
    cb::LogLevel log_level = cb::LogLevel::info;  // the least level of log line shown
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> remote_settings;
    std::string remote_settings_url;
    std::string analytics_url;  // where the analytics queue is sent; empty: nowhere
    cb::DevicePlatform device = cb::DevicePlatform::desktop;
    cb::Reachability network = cb::Reachability::local_network;
    std::optional<std::filesystem::path> ad_inventory;
    int frame_rate = 60;
    std::string scene = "Splash";
    std::optional<std::filesystem::path> script;
    bool summary = false;  // after the JSON Lines, one line for people on how the missions ended
};

// A sweep in one process: the script run `runs` times with the seeds `seed_from`, `seed_from` + 1,
// ..., each run on a fresh data directory (under `options.data_dir`, only the cache kept between
// runs) exactly as a separate `citybus sim --seed N` on an empty data directory would play it.
// Prints only the `mission` lines, plus one with "outcome": "unfinished" (and the run's exit
// status) for a run in which no mission ended. Returns 2 for a script that cannot be read,
// else 0.
int run_sweep(const SimOptions& options, int runs, std::uint64_t seed_from, std::ostream& out);

// Seconds of simulated time from a download's request to its completion.
inline constexpr double kNetworkAnswerSeconds = 0.5;

// Runs the simulation. Returns the exit status: 0 when the script ran to its end (or the game
// quit), 1 when a command failed, 2 for a script line that cannot be read.
int run_sim(const SimOptions& options, std::ostream& out);

}  // namespace citybus::app
