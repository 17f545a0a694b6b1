// Ease curves. The standard curves come from tweeny; the flash family is our own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>  // tweeny needs the fixed-width integers declared before it (g++ 12)
#include <utility>

#include <tweeny/tweeny.h>

#include "platform/tween.h"

namespace cb {

namespace {

// The number of half swings a flash makes; odd, so that it ends on the end value.
constexpr int kFlashSwings = 5;

// A triangle wave through 0 at t = 0 and 1 at t = 1, swinging kFlashSwings times between them.
float flash_wave(float t) {
    // One unit of x is one half swing: the whole part counts finished swings, the rest is the way
    // through the current one. At t = 0.3, x is 1.5, so swing 1 is half done.
    const float x = t * static_cast<float>(kFlashSwings);
    const float swing = std::floor(x);
    const float within = x - swing;
    // Even swings climb and odd ones fall, so neighbours join without a jump. At t = 1, x is 5 and
    // within is 0, and the falling branch gives 1; an even swing count would end on 0.
    const bool rising = static_cast<int>(swing) % 2 == 0;
    return rising ? within : 1.0f - within;
}

// Peaks grow along t while troughs stay at 0: the peak at t = 0.2 is 0.2, the one at t = 0.6 is
// 0.6.
float in_flash(float t) { return t * flash_wave(t); }
float out_flash(float t) { return 1.0f - (1.0f - t) * (1.0f - flash_wave(t)); }

// A template because tweeny's curves are separate types. Running from 0 to 1 makes the result the
// eased fraction itself.
template <class Curve>
float run(const Curve& curve, float t) {
    return curve.run(t, 0.0f, 1.0f);
}

// Both lookups read this one table. A new curve needs a row, a larger size here and a case in
// ease_fraction; a size beyond the rows would leave entries with empty names.
constexpr std::array<std::pair<Ease, std::string_view>, 35> kNames{{
    {Ease::linear, "linear"},
    {Ease::in_sine, "in_sine"},
    {Ease::out_sine, "out_sine"},
    {Ease::in_out_sine, "in_out_sine"},
    {Ease::in_quad, "in_quad"},
    {Ease::out_quad, "out_quad"},
    {Ease::in_out_quad, "in_out_quad"},
    {Ease::in_cubic, "in_cubic"},
    {Ease::out_cubic, "out_cubic"},
    {Ease::in_out_cubic, "in_out_cubic"},
    {Ease::in_quart, "in_quart"},
    {Ease::out_quart, "out_quart"},
    {Ease::in_out_quart, "in_out_quart"},
    {Ease::in_quint, "in_quint"},
    {Ease::out_quint, "out_quint"},
    {Ease::in_out_quint, "in_out_quint"},
    {Ease::in_expo, "in_expo"},
    {Ease::out_expo, "out_expo"},
    {Ease::in_out_expo, "in_out_expo"},
    {Ease::in_circ, "in_circ"},
    {Ease::out_circ, "out_circ"},
    {Ease::in_out_circ, "in_out_circ"},
    {Ease::in_elastic, "in_elastic"},
    {Ease::out_elastic, "out_elastic"},
    {Ease::in_out_elastic, "in_out_elastic"},
    {Ease::in_back, "in_back"},
    {Ease::out_back, "out_back"},
    {Ease::in_out_back, "in_out_back"},
    {Ease::in_bounce, "in_bounce"},
    {Ease::out_bounce, "out_bounce"},
    {Ease::in_out_bounce, "in_out_bounce"},
    {Ease::flash, "flash"},
    {Ease::in_flash, "in_flash"},
    {Ease::out_flash, "out_flash"},
    {Ease::in_out_flash, "in_out_flash"},
}};

}  // namespace

// Clamps t, settles the two ends, then picks the curve. Between the ends the result may leave
// 0..1, as the back and elastic curves overshoot, so callers must not treat it as bounded.
float ease_fraction(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact whatever the curve's arithmetic (the exponential curves miss them by
    // a thousandth).
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using e = tweeny::easing;
    switch (ease) {
        case Ease::linear:
            return run(e::linear, t);
        case Ease::in_sine:
            return run(e::sinusoidalIn, t);
        case Ease::out_sine:
            return run(e::sinusoidalOut, t);
        case Ease::in_out_sine:
            return run(e::sinusoidalInOut, t);
        case Ease::in_quad:
            return run(e::quadraticIn, t);
        case Ease::out_quad:
            return run(e::quadraticOut, t);
        case Ease::in_out_quad:
            return run(e::quadraticInOut, t);
        case Ease::in_cubic:
            return run(e::cubicIn, t);
        case Ease::out_cubic:
            return run(e::cubicOut, t);
        case Ease::in_out_cubic:
            return run(e::cubicInOut, t);
        case Ease::in_quart:
            return run(e::quarticIn, t);
        case Ease::out_quart:
            return run(e::quarticOut, t);
        case Ease::in_out_quart:
            return run(e::quarticInOut, t);
        case Ease::in_quint:
            return run(e::quinticIn, t);
        case Ease::out_quint:
            return run(e::quinticOut, t);
        case Ease::in_out_quint:
            return run(e::quinticInOut, t);
        case Ease::in_expo:
            return run(e::exponentialIn, t);
        case Ease::out_expo:
            return run(e::exponentialOut, t);
        case Ease::in_out_expo:
            return run(e::exponentialInOut, t);
        case Ease::in_circ:
            return run(e::circularIn, t);
        case Ease::out_circ:
            return run(e::circularOut, t);
        case Ease::in_out_circ:
            return run(e::circularInOut, t);
        case Ease::in_elastic:
            return run(e::elasticIn, t);
        case Ease::out_elastic:
            return run(e::elasticOut, t);
        case Ease::in_out_elastic:
            return run(e::elasticInOut, t);
        case Ease::in_back:
            return run(e::backIn, t);
        case Ease::out_back:
            return run(e::backOut, t);
        case Ease::in_out_back:
            return run(e::backInOut, t);
        case Ease::in_bounce:
            return run(e::bounceIn, t);
        case Ease::out_bounce:
            return run(e::bounceOut, t);
        case Ease::in_out_bounce:
            return run(e::bounceInOut, t);
        case Ease::flash:
            return flash_wave(t);
        case Ease::in_flash:
            return in_flash(t);
        case Ease::out_flash:
            return out_flash(t);
        case Ease::in_out_flash:
            // Two half-size flashes that meet at 0.5, since in_flash nears 1 at its end and
            // out_flash(0) is 0. At t = 0.25, in_flash(0.5) is 0.5 * 0.5 = 0.25, giving 0.125.
            return t < 0.5f ? 0.5f * in_flash(2.0f * t) : 0.5f + 0.5f * out_flash(2.0f * t - 1.0f);
    }
    // Reached for a value outside the cases, such as a number cast to Ease: it then moves evenly.
    return t;
}

// A value not in the table gives an empty view. Found names point at string literals, so they stay
// valid for the whole run.
std::string_view ease_name(Ease ease) {
    for (const auto& [e, name] : kNames)
        if (e == ease) return name;
    return {};
}

// The whole name must match, case included.
std::optional<Ease> ease_from_name(std::string_view name) {
    for (const auto& [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace cb
