/*
 * Changes positions, scales and colours over time through one stored closure per tween. A request
 * goes through add into starting_; tween_phase moves it to running_, adds the frame's length to
 * its elapsed time, eases the fraction and calls the closure. Targets are looked up through a Ref
 * at each step, so a tween ends once its target is gone. Completion callbacks run inside the
 * phase, and advancing_ keeps stop_all from emptying the list during that walk.
 */
#include "runtime/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"
#include "runtime/core/world_state.h"

namespace cb::runtime {

namespace {

float mix(float a, float b, float e) { return a + (b - a) * e; }
Vec2 mix(Vec2 a, Vec2 b, float e) { return {mix(a.x, b.x, e), mix(a.y, b.y, e)}; }
Color mix(Color a, Color b, float e) {
    return {mix(a.r, b.r, e), mix(a.g, b.g, e), mix(a.b, b.b, e), mix(a.a, b.a, e)};
}

// A tween of one colour field of a graphic component.
template <class Graphic>
std::function<bool(float, bool)> color_apply(Graphic& graphic, Color to) {
    Ref<Graphic> target(&graphic);
    // The start is read when the tween is asked for, not at its first step, so a change made to
    // the field in between is overwritten.
    const Color from = graphic.color;
    return [target, from, to](float e, bool last) {
        Graphic* g = target.get();
        if (!g) return false;
        g->color = last ? to : mix(from, to, e);
        return true;
    };
}

}  // namespace

TweenHandle TweenSystem::add(Apply apply, float seconds, TweenOptions options) {
    auto t = std::make_unique<Tween>();
    t->id = next_id_++;
    t->apply = std::move(apply);
    t->duration_us = detail::seconds_to_us(seconds);
    t->ease = options.ease;
    t->real_time = options.real_time;
    t->on_complete = std::move(options.on_complete);
    t->asked_in_frame = world_.frame_count();
    const TweenHandle handle{t->id};
    starting_.push_back(std::move(t));
    return handle;
}

TweenHandle TweenSystem::anchored_position(LayoutRect& rect, Vec2 to, float seconds, TweenOptions options) {
    Ref<LayoutRect> target(&rect);
    const Vec2 from = rect.anchored_position;
    return add(
        [target, from, to](float e, bool last) {
            LayoutRect* r = target.get();
            if (!r) return false;
            r->anchored_position = last ? to : mix(from, to, e);
            return true;
        },
        seconds, std::move(options));
}

TweenHandle TweenSystem::uniform_scale(Object& element, float to, float seconds, TweenOptions options) {
    Ref<Object> target(&element);
    // Only x is read as the start, and the closure writes one value to all three axes.
    const float from = element.local_scale().x;
    return add(
        [target, from, to](float e, bool last) {
            Object* o = target.get();
            if (!o) return false;
            const float s = last ? to : mix(from, to, e);
            o->set_local_scale({s, s, s});
            return true;
        },
        seconds, std::move(options));
}

TweenHandle TweenSystem::color(Image& image, Color to, float seconds, TweenOptions options) {
    return add(color_apply(image, to), seconds, std::move(options));
}
TweenHandle TweenSystem::color(Text& text, Color to, float seconds, TweenOptions options) {
    return add(color_apply(text, to), seconds, std::move(options));
}
TweenHandle TweenSystem::color(RawImage& image, Color to, float seconds, TweenOptions options) {
    return add(color_apply(image, to), seconds, std::move(options));
}

// Stopped tweens keep the value they had reached, and their completion callbacks are not called.
void TweenSystem::stop_all() {
    for (auto& t : running_) t->ended = true;
    starting_.clear();
    if (!advancing_) running_.clear();
}

bool TweenSystem::running(TweenHandle handle) const {
    // An ended tween can stay in running_ until the phase finishes, so the id alone is not enough.
    auto live = [handle](const std::unique_ptr<Tween>& t) { return t->id == handle.id && !t->ended; };
    return handle && (std::any_of(running_.begin(), running_.end(), live) ||
                      std::any_of(starting_.begin(), starting_.end(), live));
}

std::size_t TweenSystem::running_count() const {
    const auto live = std::count_if(running_.begin(), running_.end(), [](const auto& t) { return !t->ended; });
    return static_cast<std::size_t>(live) + starting_.size();
}

void TweenSystem::tween_phase(World& world) {
    const detail::WorldState& s = internals(world);
    for (auto& t : starting_) running_.push_back(std::move(t));
    starting_.clear();
    advancing_ = true;
    // Completion callbacks may ask for tweens (they wait in starting_) or stop them all (which
    // marks these ended), but never change this list while it is walked.
    for (std::size_t i = 0; i < running_.size(); ++i) {
        Tween& t = *running_[i];
        if (t.ended || t.asked_in_frame == s.frame) continue;  // asked for this frame: it starts next frame
        t.elapsed_us += t.real_time ? s.frame_real_us : s.frame_game_us;
        // Tested before the division, so a zero duration ends on its first step. With 250000 us
        // and frames of 16000 us, step 15 gives 0.96 and step 16 is the last.
        const bool last = t.elapsed_us >= t.duration_us;
        // Divided as doubles because a float can't hold every microsecond count beyond about 16.8
        // seconds.
        const float fraction =
            last ? 1.0f : static_cast<float>(static_cast<double>(t.elapsed_us) / static_cast<double>(t.duration_us));
        if (!t.apply(ease_fraction(t.ease, fraction), last)) {
            t.ended = true;  // the target is gone: end quietly
            continue;
        }
        if (last) {
            // Set before the callback runs, so a callback that asks about its own handle finds it
            // no longer running.
            t.ended = true;
            auto done = std::move(t.on_complete);
            if (done) done();
        }
    }
    advancing_ = false;
    std::erase_if(running_, [](const std::unique_ptr<Tween>& t) { return t->ended; });
}

TweenSystem& install_tweens(World& world) {
    detail::WorldState& s = internals(world);
    if (auto* existing = find_system<TweenSystem>(world)) return *existing;
    auto system = std::make_unique<TweenSystem>(world);
    // Taken before the pointer is moved away; the object itself stays where it is.
    TweenSystem& ref = *system;
    s.add_system(std::move(system));
    return ref;
}

}  // namespace cb::runtime

namespace cb {
Tweens& tweens(World& world) { return runtime::install_tweens(world); }
}  // namespace cb
