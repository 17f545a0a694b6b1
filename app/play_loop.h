// The window's loop. Each frame: the window's events become input, the scripted clicks that are
// due are pressed, the world runs one frame, the sources are mixed, the screen sleep and the
// machine's reachability follow the device, and the frame is drawn. The run ends when the window
// is closed, the game quits or the run's screenshot is saved; its last line says how many frames
// were drawn how fast.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/play.h"
#include "app/settings_file.h"

namespace cb::audio {
class Mixer;
}
namespace cb::render {
class Gamepads;
class Screen;
class Window;
}  // namespace cb::render
namespace cb::runtime {
class Engine;
}

namespace citybus::app {

// What the loop drives; all of it outlives the loop.
struct PlayParts {
    cb::runtime::Engine& engine;
    cb::render::Window& window;
    cb::render::Screen& screen;
    cb::render::Gamepads& pads;
    cb::audio::Mixer& mixer;
    WindowMemory* memory = nullptr;  // null in a screenshot run, which leaves the settings as they are
};

class PlayLoop {
public:
    // `options` and `err` outlive the loop; `warn` takes the settings file's write failures.
    PlayLoop(const PlayOptions& options, PlayParts parts, SettingsFile::Warn warn, std::ostream& err);
    // Loads the options' scene and plays it; returns the run's exit status (see run_play).
    int run();

private:
    // SDL's high-resolution counter, read in microseconds.
    class Clock {
    public:
        Clock();
        // Microseconds since the last call.
        std::int64_t lap_us();
        [[nodiscard]] double seconds_since_start() const;

    private:
        std::uint64_t frequency_;
        std::uint64_t last_;
        std::uint64_t start_;
    };

    // The window's and the pads' events; false once the window is closed.
    bool handle_events();
    void press_due_clicks();
    // One frame of the world; false once the game asked to quit.
    bool step();
    void follow_device();
    void draw();
    // The run's screenshot, once its moment has come; true when the run ends with it.
    bool take_run_screenshot();
    // The game time the next frame runs.
    void time_next_frame();
    // Writes what is left and the frame rate line; the exit status.
    int finish();

    const PlayOptions& options_;
    PlayParts parts_;
    SettingsFile::Warn warn_;
    std::ostream& err_;

    std::vector<ScriptedClick> clicks_;  // in time order
    std::size_t next_click_ = 0;
    bool click_failed_ = false;
    std::int64_t screenshot_at_us_ = 0;
    std::int64_t reachability_checked_us_ = 0;
    int sleep_timeout_ = 0;  // the device's, as last applied to the screen

    Clock clock_;
    std::int64_t frame_us_ = 0;
    long frames_ = 0;
    int status_ = 0;
    // The frame rate is also counted from the latest scene's first frame, without its building.
    std::string scene_on_screen_;
    long frames_at_scene_ = 0;
    double wall_at_scene_ = 0;
};

}  // namespace citybus::app
