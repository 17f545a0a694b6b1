// Game controllers through SDL's game controller API, which knows the layout of the common pads
// (an Xbox-style A/B/X/Y, Start, Back, shoulders, d-pad, two sticks and two triggers).
//
// Controllers come and go while the game runs (SDL's device added and removed events; those
// connected at start arrive as added events too), each one line in the log. What they do feeds
// the world's input the ways every other face does: the left stick's x and the triggers become
// Input::pad_axes() (MobileControls steers and drives with them), and each bound button either
// holds a key of the input while it is held (as the keyboard's key would) or holds an on-screen
// control through a pointer of its own (as a finger on it would: a panel or an ad over the
// control keeps it from being pressed, and a button held so is clicked when it is let go). With
// several controllers their sticks and triggers are taken together (the farthest pushed stick,
// the deepest pressed trigger), and a key stays down while any of them holds it.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/input.h"
#include "platform/log.h"
#include "runtime/interface/layout.h"
#include "runtime/interface/touchscreen.h"

namespace cb::render {

// What one button of a controller does: a key, or the first of the named on-screen controls that
// is shown and takes a press where it is drawn.
struct PadBinding {
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    std::optional<Key> key;
    std::vector<std::string> controls;
};

class Gamepads {
public:
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kTriggerDeadZone = 0.05f;
    // Pointers of held controls are numbered from here, clear of the mouse and the fingers.
    static constexpr std::int64_t kFirstPointer = std::int64_t{1} << 20;

    // Starts SDL's game controller subsystem (a line in `log` when it cannot start: no pads).
    Gamepads(std::vector<PadBinding> bindings, Log& log);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // One SDL event: true when it was a controller's and has been dealt with. A window that loses
    // the focus lets go of everything the controllers held (false: the screen wants it too).
    bool handle(World& world, const Canvas& canvas, const SDL_Event& event);
    // Lets go of every key and control the controllers hold, and centres their sticks.
    void release_all(World& world, const Canvas& canvas);

    [[nodiscard]] int connected() const { return static_cast<int>(pads_.size()); }
    // An on-screen control a controller holds down (drawn pressed), or null.
    [[nodiscard]] Object* pressed() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::string name;
        std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
        // Per binding held: the pointer holding its control, when it holds one.
        std::map<std::size_t, std::unique_ptr<Touchscreen>> holds;
        std::vector<std::size_t> held;  // bindings whose button is down
    };
    void added(int device_index);
    void removed(World& world, const Canvas& canvas, SDL_JoystickID id);
    void button(World& world, const Canvas& canvas, Pad& pad, std::uint8_t button, bool down);
    void let_go(World& world, const Canvas& canvas, Pad& pad, std::size_t binding);
    void press_key(World& world, Key key, bool down);
    void update_axes(World& world);
    [[nodiscard]] std::int64_t free_pointer() const;

    std::vector<PadBinding> bindings_;
    Log& log_;
    bool started_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
    std::array<int, static_cast<std::size_t>(Key::count_)> key_holds_{};
};

}  // namespace cb::render
