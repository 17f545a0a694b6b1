// The tweening service as a part of the frame: it keeps the world's running tweens and advances
// them in the tween phase, each by its own clock's frame length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween.h"
#include "runtime/core/system.h"

namespace cb::runtime {

class TweenSystem final : public detail::System, public Tweens {
public:
    explicit TweenSystem(World& world) : world_(world) {}

    TweenHandle anchored_position(LayoutRect& rect, Vec2 to, float seconds, TweenOptions options) override;
    TweenHandle uniform_scale(Object& element, float to, float seconds, TweenOptions options) override;
    TweenHandle color(Image& image, Color to, float seconds, TweenOptions options) override;
    TweenHandle color(Text& text, Color to, float seconds, TweenOptions options) override;
    TweenHandle color(RawImage& image, Color to, float seconds, TweenOptions options) override;
    void stop_all() override;
    [[nodiscard]] bool running(TweenHandle handle) const override;
    [[nodiscard]] std::size_t running_count() const override;

    void tween_phase(World& world) override;

private:
    // Sets the target to the value at eased fraction `e` (exactly the end value when `last`).
    // False when the target is gone.
    using Apply = std::function<bool(float e, bool last)>;
    struct Tween {
        std::uint64_t id = 0;
        Apply apply;
        std::int64_t duration_us = 0;
        std::int64_t elapsed_us = 0;
        Ease ease = kDefaultEase;
        bool real_time = false;
        std::function<void()> on_complete;
        std::uint64_t asked_in_frame = 0;  // a tween first advances in the frame after this one
        bool ended = false;
    };

    TweenHandle add(Apply apply, float seconds, TweenOptions options);

    World& world_;
    std::vector<std::unique_ptr<Tween>> running_;
    std::vector<std::unique_ptr<Tween>> starting_;  // asked for since the last tween phase
    std::uint64_t next_id_ = 1;
    bool advancing_ = false;
};

// Puts the tweening service into the world's frame (once; later calls return the same one).
// The engine calls it when it builds a world; cb::tweens() also installs it on first use.
TweenSystem& install_tweens(World& world);

}  // namespace cb::runtime
