// The bus's lamps: the turn indicators, which blink on the side the driver asks for and go out by
// themselves once the turn is made, the reverse lamps, lit while the bus is in reverse, the brake
// lamps, lit while it brakes, and the head lamps, lit while its engine runs. They shine on the
// bus's model (its lamps by role, cb::Lamp) and, the indicators and reverse lamps, as lights on
// the street. The HUD's indicator buttons switch the indicators of the driven bus and light with
// them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace citybus::scenes {

class turn_signals : public cb::Component {
    CB_COMPONENT(turn_signals)
public:
    enum class Side { none, left, right };

    cb::Ref<cb::VehicleController> vehicle;
    cb::Ref<cb::MeshRenderer> look;                // the model whose lamps light
    std::vector<cb::Ref<cb::Object>> left_lamps;   // shown while lit
    std::vector<cb::Ref<cb::Object>> right_lamps;  // shown while lit
    std::vector<cb::Ref<cb::Object>> reverse_lamps;
    cb::Ref<cb::AudioSource> tick;  // the relay's looping tick, heard while a side blinks
    float blink_seconds = 0.35f;    // each half of a blink, game time (the tick's round is two)
    float cancel_turn = 60;         // degrees turned toward the signalled side after which it goes out
    float cancel_steer = 8;         // once the front wheels are back within this many degrees

    // "Left" and "Right" switch that side on, or off when it is on already; "Off" puts both out.
    void Left();
    void Right();
    void Off();

    [[nodiscard]] Side signalling() const { return side_; }
    // Whether the lamps of `side` shine at this moment of their blink.
    [[nodiscard]] bool lit(Side side) const { return side_ == side && side != Side::none && on_phase_; }
    // The model's lamps that shine now (cb::lamp_bit of each).
    [[nodiscard]] std::uint32_t lit_lamps() const;

    [[nodiscard]] const cb::OperationTable& operations() const override;

    Side side_ = Side::none;
    float blink_time_ = 0;  // seconds since the side was switched on
    bool on_phase_ = false;
    float turned_ = 0;        // degrees turned toward the signalled side since it came on
    float last_heading_ = 0;  // degrees, at the last frame
    bool heading_known_ = false;

protected:
    void on_start() override;
    void on_frame() override;
    void on_disable() override;

private:
    void signal(Side side);
    void blink();
    void show();
};

// The HUD's indicator buttons: "Left" and "Right" switch the driven bus's indicators (those of
// the active object tagged "Player"), and each button's face lights amber while its side blinks.
class indicator_buttons : public cb::Component {
    CB_COMPONENT(indicator_buttons)
public:
    cb::Ref<cb::Image> left_face;
    cb::Ref<cb::Image> right_face;
    cb::Color dark{0.30f, 0.36f, 0.48f, 1};
    cb::Color lit{1.0f, 0.62f, 0.05f, 1};

    void Left();
    void Right();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_frame() override;

private:
    [[nodiscard]] turn_signals* driven() const;
};

// The lamps of a drivable bus, on its model `look`, with the lights they cast: amber at its four
// corners, white at the back, all dark until lit.
void add_bus_lamps(cb::World& world, cb::Object& bus, cb::VehicleController& vehicle, cb::MeshRenderer& look,
                   cb::Vec3 size);

}  // namespace citybus::scenes
