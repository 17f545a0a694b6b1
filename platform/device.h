// What the game asks of the device it runs on.
#pragma once

namespace cb {

enum class DevicePlatform { android, ios, desktop };
enum class Reachability { none, carrier_data, local_network };

// A screen sleep timeout that keeps the screen awake.
constexpr int kSleepNever = -1;

class Device {
public:
    virtual ~Device() = default;
    [[nodiscard]] virtual DevicePlatform platform() const = 0;
    [[nodiscard]] virtual Reachability reachability() const = 0;
    // Seconds of inactivity before the screen dims, or kSleepNever.
    [[nodiscard]] virtual int sleep_timeout() const = 0;
    virtual void set_sleep_timeout(int seconds) = 0;
};

}  // namespace cb
