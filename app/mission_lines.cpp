/*
 * Builds one JSON record each time a mission is cleared or failed. A system run at the end of each
 * frame compares the driven bus's tank with the frame before and passes any drop to MissionLines,
 * which adds the drops up. A scene start and a finished mission both reset that total and the wall
 * clock, so a record covers only what came after the later of the two.
 */
#include "app/mission_lines.h"

#include "app/run_summary.h"

#include <cmath>
#include <cstdlib>

#include "mission/GamePlayController.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/core/system.h"

namespace citybus::app {

using nlohmann::json;

namespace {

// PlayerController adds this many penalty points for each traffic collision it counts, and
// nothing else adds any.
constexpr std::int64_t kPenaltyPerCollision = 50;

// Adds up the fuel the driven bus burns, frame by frame (a refuel is no burn).
class FuelWatch : public cb::detail::System {
public:
    explicit FuelWatch(MissionLines& lines) : lines_(lines) {}
    void end_of_frame(cb::World& w) override {
        const cb::Object* bus = w.find_with_tag("Player");
        const auto* vehicle = bus ? bus->get<cb::VehicleController>() : nullptr;
        // A new or missing bus only sets the baseline: comparing its tank with another bus's would
        // count a burn that never happened.
        if (vehicle == nullptr || bus != last_bus_) {
            last_bus_ = bus;
            last_fuel_ = vehicle ? vehicle->fuelTank : 0;
            return;
        }
        // A tank going from 40 to 39.5 adds 0.5; a rise adds nothing but still becomes the next
        // baseline.
        if (vehicle->fuelTank < last_fuel_) lines_.add_fuel_burnt(last_fuel_ - vehicle->fuelTank);
        last_fuel_ = vehicle->fuelTank;
    }

private:
    // Held by reference, so the MissionLines must outlive this system.
    MissionLines& lines_;
    const cb::Object* last_bus_ = nullptr;
    double last_fuel_ = 0;
};

}  // namespace

void MissionLines::install(cb::World& world) { cb::runtime::add_system(world, std::make_unique<FuelWatch>(*this)); }

void MissionLines::on_scene(const std::string& name) {
    (void)name;
    fuel_burnt_ = 0;
    started_ = std::chrono::steady_clock::now();
}

std::optional<json> MissionLines::on_event(const cb::World& world, std::string_view name,
                                           const cb::AnalyticsParams& params) {
    const bool complete = name == "MissionClear";
    if (!complete && name != "MissionFailed") return std::nullopt;
    // The mission number counts failures too, and a scene change does not reset it.
    json line{{"seed", seed_}, {"scene", world.scene_name()}, {"mission", ++missions_}};
    if (const auto it = params.find("LevelNo"); it != params.end() && std::holds_alternative<std::int64_t>(it->second))
        line["level"] = std::get<std::int64_t>(it->second);
    line["outcome"] = complete ? "complete" : "failed";
    std::int64_t penalty = 0;
    // Without a controller, "clock_s" is left out and the penalty and collisions are 0.
    if (const GamePlayController* mission = GamePlayController::instance.get()) {
        line["clock_s"] = mission->stuntmode_timer;
        penalty = mission->Palenty;
    }
    // What the result panel says was paid.
    std::int64_t coins = 0;
    if (complete) {
        const std::string paid = shown_text(world, "TotalCoins_winpanel");
        char* end = nullptr;
        const long long v = std::strtoll(paid.c_str(), &end, 10);
        // The whole text must be a number: "250" pays 250, while "1,250" or an empty label counts
        // as 0.
        if (end && *end == '\0' && !paid.empty()) coins = v;
    }
    line["coins"] = coins;
    line["penalty"] = penalty;
    line["fuel_used"] = std::round(fuel_burnt_ * 1000) / 1000;
    line["collisions"] = penalty / kPenaltyPerCollision;
    line["wall_s"] =
        std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() * 1e4) / 1e4;
    // A second mission in the same scene must start from zero, since on_scene may not run between
    // them.
    fuel_burnt_ = 0;
    started_ = std::chrono::steady_clock::now();
    return line;
}

}  // namespace citybus::app
