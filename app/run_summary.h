// One line for people at the end of a simulator run: how each mission of the run ended, from the
// mission's own result and fail panels ("Mission complete in 0:59, paid 18,644 coins").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core.h"

namespace citybus::app {

class RunSummary {
public:
    // Called with every analytics event as it is sent; "MissionClear" and "MissionFailed" are
    // read off the scene's panels there and then.
    void on_event(const cb::World& world, std::string_view name);
    // The line: the outcomes joined by "; ", or that no mission ended.
    [[nodiscard]] std::string line(const cb::World& world) const;

private:
    std::vector<std::string> outcomes_;
};

// The text shown on the object named `name`, active or not; empty when there is none.
[[nodiscard]] std::string shown_text(const cb::World& world, std::string_view name);

// 18644 as "18,644".
[[nodiscard]] std::string with_thousands(long long value);

}  // namespace citybus::app
