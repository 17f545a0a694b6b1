// The hints of a player's first mission: one short line at a time on what to do next (drive,
// find the stop on the map, stop on it, take the passengers on), each giving way to the next as
// soon as the player has done it. Once they have all been seen, or "OK" is pressed, the store
// remembers it ("FirstRunHints" = 1) and no later mission shows them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

inline constexpr std::string_view kFirstRunHintsKey = "FirstRunHints";

class first_run_hints : public cb::Component {
    CB_COMPONENT(first_run_hints)
public:
    cb::Ref<cb::Object> panel;  // shown while a hint is
    cb::Ref<cb::Text> text;
    float moving_kmh = 8;     // a bus this fast has got going
    float near_stop = 45;     // metres from the pick-up marker at which it is in sight
    float least_seconds = 3;  // the map's hint stays at least this long
    float last_seconds = 6;   // the last hint stays this long at most

    enum class Step { drive, find_stop, stop_on_it, boarding, take_them, done };
    [[nodiscard]] Step step() const { return step_; }
    // The line shown for a step (the first one names the controls of the chosen mode).
    [[nodiscard]] std::string line(Step s) const;

    // Ends the hints for good ("OK").
    void Dismiss();

    [[nodiscard]] const cb::OperationTable& operations() const override;

    Step step_ = Step::drive;
    float step_seconds_ = 0;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void go_to(Step s);
    [[nodiscard]] bool step_done() const;
    [[nodiscard]] static bool door_open();
    [[nodiscard]] cb::VehicleController* bus() const;
};

// The hint line "HintPanel" on `hud`, with its "OK" ("HintOkBtn"), and its component.
void build_first_run_hints(cb::World& world, cb::Object* hud);

}  // namespace citybus::scenes
