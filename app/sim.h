// `citybus sim`: the game headless on a simulated clock, driven by a script, reporting what
// happens as JSON Lines on standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/game_options.h"

namespace citybus::app {

// The game's options (seed 1 and the local network unless given), and the simulator's own.
struct SimOptions : GameOptions {
    int frame_rate = 60;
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
