/*
 * Turns SDL controller events into the world's input. `handle` finds the Pad by SDL's instance id
 * and sends its buttons through `button` and `let_go` to keys and on-screen controls, while axis
 * readings are stored and combined afresh over the pads by `update_axes`. The `held` list pairs
 * each press with one release; `removed` and `release_all` empty it through `let_go`, so that
 * nothing stays down when a pad or the focus goes.
 */
#include "runtime/render/gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/host_input.h"

namespace cb::render {

namespace {

// An axis reading (-32768..32767) as -1..1, with the dead zone round the rest position taken out
// and the rest of the travel spread over the whole range.
float shaped(float value, float dead_zone) {
    const float magnitude = std::abs(value);
    if (magnitude <= dead_zone) return 0;
    // Rescaled so that the output starts from 0 at the dead zone's edge, with no jump: with a dead
    // zone of 0.15, -0.575 gives 0.425 / 0.85, so -0.5. The cap catches -32768, which divides to
    // slightly beyond -1.
    return std::copysign(std::min((magnitude - dead_zone) / (1 - dead_zone), 1.0f), value);
}

}  // namespace

Gamepads::Gamepads(std::vector<PadBinding> bindings, Log& log) : bindings_(std::move(bindings)), log_(log) {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_)
        log_.info(std::string("no game controllers: SDL's game controller API does not start (") + SDL_GetError() +
                  ")");
}

Gamepads::~Gamepads() {
    // The controllers are closed while the subsystem still runs; quitting it first would leave
    // these handles dangling.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(World& world, const Canvas& canvas, const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event `which` is a device index; for a removed one it is the instance
            // id, the key of `pads_`.
            added(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            removed(world, canvas, event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto it = pads_.find(event.cbutton.which); it != pads_.end())
                button(world, canvas, it->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (auto it = pads_.find(event.caxis.which);
                it != pads_.end() && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
                it->second.axes[event.caxis.axis] = static_cast<float>(event.caxis.value) / 32767.0f;
                update_axes(world);
            }
            return true;
        case SDL_WINDOWEVENT:
            // Buttons held while the window loses the focus would never come up.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all(world, canvas);
            return false;
        default:
            return false;
    }
}

void Gamepads::added(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) {
        log_.warning(std::string("a game controller cannot be opened (") + SDL_GetError() + ")");
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id)) {  // one already open (its added event came twice)
        // SDL counts the opens of one device, so this gives back the extra one and the pad's own
        // handle stays valid.
        SDL_GameControllerClose(controller);
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    Pad& pad = pads_[id];
    pad.controller = controller;
    pad.name = name ? name : "a game controller";
    log_.info("game controller connected: " + pad.name);
}

void Gamepads::removed(World& world, const Canvas& canvas, SDL_JoystickID id) {
    const auto it = pads_.find(id);
    if (it == pads_.end()) return;
    Pad& pad = it->second;
    while (!pad.held.empty()) let_go(world, canvas, pad, pad.held.back());
    log_.info("game controller disconnected: " + pad.name);
    SDL_GameControllerClose(pad.controller);
    pads_.erase(it);
    // Runs after the pad is erased, so that a stick or trigger pushed when it was unplugged no
    // longer counts.
    update_axes(world);
}

void Gamepads::button(World& world, const Canvas& canvas, Pad& pad, std::uint8_t button, bool down) {
    for (std::size_t b = 0; b < bindings_.size(); ++b) {
        if (bindings_[b].button != static_cast<SDL_GameControllerButton>(button)) continue;
        const bool held = std::find(pad.held.begin(), pad.held.end(), b) != pad.held.end();
        if (!down) {
            if (held) let_go(world, canvas, pad, b);
            continue;
        }
        if (held) continue;
        pad.held.push_back(b);
        const PadBinding& binding = bindings_[b];
        if (binding.key) press_key(world, *binding.key, true);
        for (const std::string& control : binding.controls) {
            // The first control that takes the press keeps its touch until the button comes up. A
            // touch that finds nothing is dropped, which frees its pointer number for the next
            // try.
            auto touch = std::make_unique<Touchscreen>(free_pointer());
            if (touch->hold(world, canvas, control).clicked) {
                pad.holds[b] = std::move(touch);
                break;
            }
        }
    }
}

void Gamepads::let_go(World& world, const Canvas& canvas, Pad& pad, std::size_t binding) {
    // `binding` is passed by value because callers give `pad.held.back()`, the entry this line
    // removes. Removing it is also what ends their loops.
    pad.held.erase(std::remove(pad.held.begin(), pad.held.end(), binding), pad.held.end());
    if (const auto& key = bindings_[binding].key) press_key(world, *key, false);
    if (const auto it = pad.holds.find(binding); it != pad.holds.end()) {
        it->second->let_go(world, canvas);
        pad.holds.erase(it);
    }
}

// A button still physically down sends its up event later; it is no longer in `held` by then, so
// that event does nothing.
void Gamepads::release_all(World& world, const Canvas& canvas) {
    for (auto& [id, pad] : pads_) {
        while (!pad.held.empty()) let_go(world, canvas, pad, pad.held.back());
        pad.axes.fill(0);
    }
    update_axes(world);
}

void Gamepads::press_key(World& world, Key key, bool down) {
    HostInput input(world);
    // Counts the held bindings that want this key: two pads pressing it go 0, 1, 2 and back, and
    // only the steps from 0 to 1 and from 1 to 0 reach the input.
    int& holds = key_holds_[static_cast<std::size_t>(key)];
    if (down && holds++ == 0) input.press(key);
    if (!down && holds > 0 && --holds == 0) input.release(key);
}

void Gamepads::update_axes(World& world) {
    PadAxes combined;
    for (const auto& [id, pad] : pads_) {
        const float steer = shaped(pad.axes[SDL_CONTROLLER_AXIS_LEFTX], kStickDeadZone);
        // Compared by size, so -0.8 beats 0.5 and keeps its sign; on a tie the pad with the lower
        // id wins.
        if (std::abs(steer) > std::abs(combined.steer)) combined.steer = steer;
        combined.throttle =
            std::max(combined.throttle, shaped(pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT], kTriggerDeadZone));
        combined.brake = std::max(combined.brake, shaped(pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT], kTriggerDeadZone));
    }
    // A trigger reads from 0 to 1; a stray negative reading is no pedal.
    combined.throttle = std::max(combined.throttle, 0.0f);
    combined.brake = std::max(combined.brake, 0.0f);
    HostInput(world).set_pad_axes(combined);
}

// Gives the lowest number no held control uses: with 1048576 and 1048578 taken, the result is
// 1048577.
std::int64_t Gamepads::free_pointer() const {
    std::int64_t pointer = kFirstPointer;
    const auto taken = [&](std::int64_t p) {
        return std::any_of(pads_.begin(), pads_.end(), [&](const auto& entry) {
            return std::any_of(entry.second.holds.begin(), entry.second.holds.end(),
                               [&](const auto& hold) { return hold.second->pointer() == p; });
        });
    };
    while (taken(pointer)) ++pointer;
    return pointer;
}

Object* Gamepads::pressed() const {
    for (const auto& [id, pad] : pads_)
        for (const auto& [binding, touch] : pad.holds)
            if (Object* o = touch->pressed()) return o;
    return nullptr;
}

}  // namespace cb::render
