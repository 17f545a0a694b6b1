// Keyboard and pointer state, sampled at the start of each frame. The simulator, the playable
// build and test harnesses press and release keys here; the game reads edges and held keys.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "platform/input.h"

namespace cb::detail {

class InputState : public Input {
public:
    [[nodiscard]] bool key_down(Key key) const override { return down_[index(key)]; }
    [[nodiscard]] bool key_held(Key key) const override { return held_[index(key)]; }
    [[nodiscard]] bool key_up(Key key) const override { return up_[index(key)]; }
    [[nodiscard]] Vec2 pointer_position() const override { return pointer_; }
    [[nodiscard]] Vec2 pointer_position(std::int64_t pointer) const override {
        const auto it = pointers_.find(pointer);
        return it != pointers_.end() ? it->second.position : pointer_;
    }
    [[nodiscard]] bool pointer_held() const override { return pointer_held_; }
    [[nodiscard]] Vec2 interface_size() const override { return interface_size_; }
    [[nodiscard]] Vec3 acceleration() const override { return acceleration_; }
    [[nodiscard]] PadAxes pad_axes() const override { return pad_; }

    // Raw state from the outside; takes effect at the next frame's sampling.
    void press(Key key) { raw_[index(key)] = true; }
    void release(Key key) { raw_[index(key)] = false; }
    // Held for exactly the next frame, then released.
    void tap(Key key) {
        raw_[index(key)] = true;
        tap_[index(key)] = true;
    }
    // Pointer `pointer` is at `position`, down or not. A finger that is up is forgotten (its
    // last position is still the latest pointer's); the mouse stays.
    void set_pointer(Vec2 position, bool held, std::int64_t pointer = 0) {
        pointer_ = position;
        if (held || pointer == 0)
            pointers_[pointer] = {position, held};
        else
            pointers_.erase(pointer);
        pointer_held_ = std::any_of(pointers_.begin(), pointers_.end(), [](const auto& p) { return p.second.held; });
    }
    void set_acceleration(Vec3 a) { acceleration_ = a; }
    // The controllers' sticks and triggers; like the keys, read from the next frame's sampling.
    void set_pad_axes(PadAxes axes) { raw_pad_ = axes; }
    void set_interface_size(Vec2 size) { interface_size_ = size; }

    // Called by the frame: computes the edges for this frame.
    void sample();

private:
    static constexpr std::size_t kCount = static_cast<std::size_t>(Key::count_);
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    std::array<bool, kCount> raw_{};
    std::array<bool, kCount> tap_{};
    std::array<bool, kCount> held_{};
    std::array<bool, kCount> down_{};
    std::array<bool, kCount> up_{};
    struct Pointer {
        Vec2 position;
        bool held = false;
    };
    Vec2 pointer_{};
    std::map<std::int64_t, Pointer> pointers_;
    bool pointer_held_ = false;
    Vec3 acceleration_{};
    PadAxes raw_pad_{};
    PadAxes pad_{};
    Vec2 interface_size_{1280, 720};
};

}  // namespace cb::detail
