// `citybus play`: the game in a desktop window, in real time, with sound.
//
// Each frame: the window's events become input (keys, mouse, tilt), scripted clicks that are due
// are made, the world runs one frame of the real time that passed (SDL's clock, integer
// microseconds), the sources are mixed, and the frame is drawn. Without a sound device the game
// runs silent; with --screenshot and no display it draws offscreen.
//
// A screenshot run steps the game by fixed frames (60 a second) instead of the real time, so
// `after_seconds` and the clicks' times are seconds of the game's run whatever the machine's
// speed, and the run takes only as long as drawing those frames does. The game's run clock does
// not follow the time scale, so a paused screen is still reached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/game_options.h"
#include "platform/core.h"
#include "platform/device.h"

namespace citybus::app {

// A press of a button at a moment of the run, as a player's tap would make it.
struct ScriptedClick {
    std::string button;     // the object's name
    double at_seconds = 0;  // seconds of the game's run since it started
};

// The game's options (a fresh seed from the system's entropy and the machine's own reachability
// unless given), and the window's own.
struct PlayOptions : GameOptions {
    // The window's settings for this run; those not given come from the settings file
    // (settings_file.h), and what the player changes in the window (its size, F11) is kept there.
    std::optional<int> width;
    std::optional<int> height;
    std::optional<bool> fullscreen;
    std::optional<bool> vsync;
    std::optional<std::string> audio_device;
    // "low", "medium" or "high" (runtime/render/quality.h); the settings file's when not given.
    std::string quality;
    // Saves a PNG of the window once the game has run `after_seconds`, then ends the run.
    std::optional<std::filesystem::path> screenshot;
    double after_seconds = 1;
    std::vector<ScriptedClick> clicks;
    // More scenes, registered after the game's own (demonstrations and tests).
    std::function<void(cb::World&)> extra_scenes;
};

// Runs until the window is closed, the game quits or the screenshot is saved. Returns the exit
// status: 0 for a run that ended normally, 1 when the window cannot be opened, the screenshot
// cannot be written or a scripted click did not reach its button, 2 for an unknown scene or an
// unreadable ad inventory. Problems are one line each on `err`.
int run_play(const PlayOptions& options, std::ostream& err);

// The seed a played run uses: the one given, else a fresh draw from the system's entropy, so
// that every launch plays its own random missions.
[[nodiscard]] std::uint64_t launch_seed(std::optional<std::uint64_t> given);

// Whether the machine has a network interface that is up, besides the loopback one.
[[nodiscard]] cb::Reachability machine_reachability();

}  // namespace citybus::app
