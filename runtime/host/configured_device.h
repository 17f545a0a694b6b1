// The device as the command line describes it: which platform the game believes it runs on and
// how the internet is reached. Reachability can change while the game runs (the simulator's
// set-network). The screen sleep timeout is only stored; the playable build applies it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/device.h"

namespace cb::runtime {

class ConfiguredDevice : public Device {
public:
    static constexpr int kDefaultSleepTimeout = 30;  // seconds

    explicit ConfiguredDevice(DevicePlatform platform = DevicePlatform::desktop,
                              Reachability reachability = Reachability::local_network)
        : platform_(platform), reachability_(reachability) {}

    [[nodiscard]] DevicePlatform platform() const override { return platform_; }
    [[nodiscard]] Reachability reachability() const override { return reachability_; }
    [[nodiscard]] int sleep_timeout() const override { return sleep_timeout_; }
    void set_sleep_timeout(int seconds) override { sleep_timeout_ = seconds; }

    void set_platform(DevicePlatform platform) { platform_ = platform; }
    void set_reachability(Reachability reachability) { reachability_ = reachability; }

private:
    DevicePlatform platform_;
    Reachability reachability_;
    int sleep_timeout_ = kDefaultSleepTimeout;
};

// The command line's words: "android", "ios", "desktop"; and "none", "carrier", "local".
// Exact, lower-case matches; anything else is nullopt.
[[nodiscard]] std::optional<DevicePlatform> parse_platform(std::string_view text);
[[nodiscard]] std::optional<Reachability> parse_reachability(std::string_view text);
// The same words back.
[[nodiscard]] std::string_view to_string(DevicePlatform platform);
[[nodiscard]] std::string_view to_string(Reachability reachability);

}  // namespace cb::runtime
