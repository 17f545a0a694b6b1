// The tweening service: interface values that move from where they are to a target value over a
// duration, shaped by an ease. It tweens a layout rectangle's anchored position, an element's
// uniform scale and the colour of an image, a text or a raw image.
//
// Each tween runs in game time (scaled, standing still while the time scale is 0) or in real
// time, and is advanced once per frame in the engine's tween phase. A tween asked for during a
// frame takes its value from the target at that moment and first advances in the next frame's
// tween phase. When it reaches its duration the target is set exactly to the end value and its
// completion callback runs (a callback may start new tweens; they begin with the next frame).
// A tween whose target has been destroyed ends quietly, without its callback.
//
// The default ease is out_quad: it starts at full speed and settles gently, which suits an
// interface element coming to rest. Tweens that do not choose an ease use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/core.h"
#include "platform/math.h"

namespace cb {

class LayoutRect;
class Image;
class Text;
class RawImage;

enum class Ease {
    linear,
    in_sine,
    out_sine,
    in_out_sine,
    in_quad,
    out_quad,
    in_out_quad,
    in_cubic,
    out_cubic,
    in_out_cubic,
    in_quart,
    out_quart,
    in_out_quart,
    in_quint,
    out_quint,
    in_out_quint,
    in_expo,
    out_expo,
    in_out_expo,
    in_circ,
    out_circ,
    in_out_circ,
    in_elastic,
    out_elastic,
    in_out_elastic,
    in_back,
    out_back,
    in_out_back,
    in_bounce,
    out_bounce,
    in_out_bounce,
    // The flash family blinks between the start and the end value on its way, ending on the end
    // value: flash at full swing throughout, in_flash with swings that grow, out_flash with
    // swings that die down, in_out_flash growing over the first half and dying down over the
    // second.
    flash,
    in_flash,
    out_flash,
    in_out_flash,
};

constexpr Ease kDefaultEase = Ease::out_quad;

// The eased fraction for `t` in [0, 1] (0 at 0, 1 at 1; some eases overshoot in between).
[[nodiscard]] float ease_fraction(Ease ease, float t);
// The ease's name as written above ("in_out_sine"), and back; an unknown name is empty.
[[nodiscard]] std::string_view ease_name(Ease ease);
[[nodiscard]] std::optional<Ease> ease_from_name(std::string_view name);

struct TweenOptions {
    Ease ease = kDefaultEase;
    bool real_time = false;             // unscaled real time instead of game time
    std::function<void()> on_complete;  // runs once, when the end value has been set
};

// Names a tween so that its progress can be asked after. Empty when nothing was started.
struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;
};

class Tweens {
public:
    virtual ~Tweens() = default;
    // The anchored position to `to` (not snapped to whole pixels).
    virtual TweenHandle anchored_position(LayoutRect& rect, Vec2 to, float seconds, TweenOptions options = {}) = 0;
    // The object's local scale to (`to`, `to`, `to`); it starts from the current x scale.
    virtual TweenHandle uniform_scale(Object& element, float to, float seconds, TweenOptions options = {}) = 0;
    virtual TweenHandle color(Image& image, Color to, float seconds, TweenOptions options = {}) = 0;
    virtual TweenHandle color(Text& text, Color to, float seconds, TweenOptions options = {}) = 0;
    virtual TweenHandle color(RawImage& image, Color to, float seconds, TweenOptions options = {}) = 0;
    // Ends every running tween of the application where it is, with no completion callbacks.
    virtual void stop_all() = 0;
    // Whether the tween is still running (neither completed, stopped nor ended with its target).
    [[nodiscard]] virtual bool running(TweenHandle handle) const = 0;
    [[nodiscard]] virtual std::size_t running_count() const = 0;
};

// The world's tweening service.
[[nodiscard]] Tweens& tweens(World& world);

}  // namespace cb
