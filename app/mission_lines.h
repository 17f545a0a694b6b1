// The simulator's `mission` lines: one per mission that ends in a run, with what a balancing or
// regression sweep compares (seed, level, outcome, clock, coins paid, penalty, fuel burnt,
// counted collisions, and the wall time the mission took, which alone differs between runs).
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/analytics.h"
#include "platform/core.h"

namespace citybus::app {

class MissionLines {
public:
    explicit MissionLines(std::uint64_t seed) : seed_(seed) {}
    // Watches the driven bus's fuel every frame of `world`.
    void install(cb::World& world);
    // A scene began: a mission scene starts a mission's count.
    void on_scene(const std::string& name);
    // Every queued analytics event; "MissionClear" and "MissionFailed" end the mission and give
    // its line (empty otherwise).
    [[nodiscard]] std::optional<nlohmann::json> on_event(const cb::World& world, std::string_view name,
                                                         const cb::AnalyticsParams& params);
    void add_fuel_burnt(double litres) { fuel_burnt_ += litres; }

private:
    std::uint64_t seed_;
    int missions_ = 0;
    double fuel_burnt_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace citybus::app
