/*
 * Converts keys to names and back through one table, and turns the raw key state gathered between
 * frames into held, down and up flags.
 */
#include "runtime/core/input_state.h"

#include <string_view>

namespace cb {

namespace {
// Indexed by Key value, so the order must follow the enum; the assert below checks only the count.
constexpr std::string_view kKeyNames[] = {"escape", "p", "up",    "down",  "left", "right", "w", "a",
                                          "s",      "d", "space", "shift", "n",    "h",     "c", "enter"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::count_));
}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    if (name == "back") return Key::escape;
    return std::nullopt;
}

std::string_view key_name(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

}  // namespace cb

namespace cb::detail {

void InputState::sample() {
    pad_ = raw_pad_;
    for (std::size_t i = 0; i < kCount; ++i) {
        const bool now = raw_[i];
        // held_ still has last frame's value here, so both edges must be computed before it is
        // overwritten.
        down_[i] = now && !held_[i];
        up_[i] = !now && held_[i];
        held_[i] = now;
        if (tap_[i]) {  // a tap lasts one frame
            raw_[i] = false;
            tap_[i] = false;
        }
    }
}

}  // namespace cb::detail
