#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics.h"

namespace citybus::app {

using cb::Vec3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kKmh = 3.6f;
constexpr float kAtRestKmh = 0.3f;
constexpr float kAlignedDegrees = 12;   // the arrival detector takes under 15
constexpr float kLaneReach = 6;         // metres a target may lie off its lane
constexpr float kTrafficReach = 45;     // metres ahead the autopilot looks for cars
constexpr float kPathHalfWidth = 2.8f;  // a car this near the route is in the bus's way
constexpr double kBudgetBase = 30;      // game seconds, plus the route at a walking average
constexpr float kBudgetSpeed = 2.5f;    // m/s
constexpr float kPullOverRun = 16;      // metres over which the bus pulls over into a station's bay
// Metres the bus's side keeps from a station's trigger it passes: room for the swing out of a
// tight right turn just before it.
constexpr float kAboutToEnter = 12;  // metres short of a junction a moving car is let in first
constexpr float kStationClearance = 1.75f;
constexpr float kSwerveRun = 10;  // metres over which it moves out for one and back

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

struct TargetInfo {
    const char* tag;
    const char* what;
    bool aligned;  // a stop marker, to stand on facing its way; a station only to roll into
};

TargetInfo info(DriveTarget t) {
    switch (t) {
        case DriveTarget::pickup:
            return {"FrontTrigger", "pick-up stop marker", true};
        case DriveTarget::dropoff:
            return {"OutTrigger", "drop-off stop marker", true};
        case DriveTarget::fuel:
            return {"FuelStation", "fuel station", false};
    }
    return {"", "", false};
}

std::string metres(float m) { return std::to_string(static_cast<int>(std::lround(m))) + " m"; }

// The bus's middle in the target's box (its footprint on the ground), or, without a box, near its
// origin; a station only needs the bus's body to reach into it.
bool on_target(const cb::Object& target, const cb::Object& bus, bool aligned, float tolerance, float half_width) {
    const Vec3 p = bus.position();
    const auto* box = target.get<cb::BoxCollider>();
    float outside = 0;  // metres from the footprint
    if (box) {
        const Vec3 local = target.rotation().inverse() * (p - target.position()) - box->center;
        const Vec3 half = box->size * 0.5f;
        const float dx = std::max(0.0f, std::abs(local.x) - half.x);
        const float dz = std::max(0.0f, std::abs(local.z) - half.z);
        outside = std::sqrt(dx * dx + dz * dz);
    } else {
        outside = std::max(0.0f, distance(flat(p), flat(target.position())) - tolerance);
    }
    if (!aligned) return outside < half_width;  // the bus's body reaches in
    if (outside > 0) return false;
    const float cosine = dot(flat(bus.forward()).normalized(), flat(target.forward()).normalized());
    return cosine >= std::cos(kAlignedDegrees * cb::kDegToRad);
}

// Moves the route out from a fuel station's trigger that it passes, so that a bus that drifts
// toward the kerb (coming out of a bend) does not roll into the bay slowly and get held there.
void keep_clear_of(Route& route, const cb::Object& station, float half_width, float half_length) {
    const auto* box = station.get<cb::BoxCollider>();
    if (!box) return;
    const Vec3 right = flat(station.right()).normalized();
    const Vec3 ahead = flat(station.forward()).normalized();
    const Vec3 centre = flat(box->world_center());
    const Vec3 half = box->size * 0.5f;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const Vec3 rel = flat(route.points[i]) - centre;
        const float along = std::abs(dot(rel, ahead)) - half.z - half_length;  // its bumpers
        const float across = -dot(rel, right) - half.x;                        // from the trigger's road-side edge
        if (along > kSwerveRun || across < 0 || across > half_width + kStationClearance * 2) continue;
        const float f = std::clamp(1 - along / kSwerveRun, 0.0f, 1.0f);
        const float need = std::max(0.0f, half_width + kStationClearance - across);
        route.points[i] = route.points[i] - right * (need * f * f * (3 - 2 * f));
    }
}

}  // namespace

Autopilot::Autopilot(Route route, AutopilotSettings settings) : route_(std::move(route)), settings_(settings) {}

void Autopilot::track(Vec3 position) {
    // The nearest sample in a window around the last one: the route may cross itself.
    const float sp = route_.spacing;
    const auto last = static_cast<long>(route_.points.size()) - 1;
    const long from = std::max(0L, std::lround((progress_ - 4) / sp));
    const long to = std::min(last, std::lround((progress_ + 15) / sp));
    float best = kInf;
    long at = std::lround(progress_ / sp);
    for (long i = from; i <= to; ++i) {
        const float d = (flat(route_.points[static_cast<std::size_t>(i)]) - flat(position)).length_squared();
        if (d < best) {
            best = d;
            at = i;
        }
    }
    // Between samples: project onto the segment ahead of the nearest one.
    float s = static_cast<float>(at) * sp;
    if (at < last) {
        const Vec3 a = flat(route_.points[static_cast<std::size_t>(at)]);
        const Vec3 ab = flat(route_.points[static_cast<std::size_t>(at + 1)]) - a;
        if (ab.length_squared() > 1e-8f)
            s += std::clamp(dot(flat(position) - a, ab) / ab.length_squared(), 0.0f, 1.0f) * sp;
    }
    progress_ = s;
}

float Autopilot::steering(const cb::VehicleController& bus, Vec3 position, Vec3 forward, float speed) const {
    // Pure pursuit from the rear axle toward a point on the route ahead.
    const float rear = -bus.chassisSize.z * 0.5f + bus.rearOverhang;
    const float front = bus.chassisSize.z * 0.5f - bus.frontOverhang;
    const float wheelbase = std::max(front - rear, 1.0f);
    const float look = std::clamp(4 + 0.8f * std::abs(speed), 6.0f, 14.0f);
    const Vec3 axle = position + forward * rear;
    const Vec3 goal = route_.point_at(progress_ + rear + look);
    const Vec3 right{forward.z, 0, -forward.x};
    const Vec3 rel = flat(goal - axle);
    const float x = dot(rel, right);
    const float l2 = rel.length_squared();
    if (l2 < 1e-4f) return 0;
    const float wheel_angle = std::atan(wheelbase * 2 * x / l2) * cb::kRadToDeg;
    const float high = std::clamp(std::abs(speed) * kKmh / 100.0f, 0.0f, 1.0f);
    const float reach = bus.maxSteerAngle * (1.0f - (1.0f - std::clamp(bus.highSpeedSteer, 0.0f, 1.0f)) * high);
    if (reach <= 0) return 0;
    float asked = wheel_angle / reach;
    // The steering assist raises what is asked at low speed: ask that much less.
    if (bus.steerAssist && bus.assistSpeed > 0)
        asked /= 1.0f + std::max(bus.assistGain, 0.0f) *
                            (1.0f - std::clamp(std::abs(speed) * kKmh / bus.assistSpeed, 0.0f, 1.0f));
    return std::clamp(asked, -1.0f, 1.0f);
}

float Autopilot::traffic_limit(const cb::World& world, const cb::Object& bus) {
    held_by_traffic_ = false;
    float limit = kInf;
    const Vec3 p = flat(bus.position());
    const Vec3 forward = flat(bus.forward()).normalized();
    const float sp = route_.spacing;
    for (const cb::Object* car : world.find_all_with_tag("TrafficCar")) {
        const Vec3 rel = flat(car->position()) - p;
        if (rel.length() > kTrafficReach || dot(rel, forward) < 0) continue;
        // Where the car stands along the route ahead, and how far off it.
        float best = kInf, at = 0;
        for (float s = progress_; s <= progress_ + kTrafficReach; s += sp) {
            const float d = (flat(route_.point_at(s)) - flat(car->position())).length_squared();
            if (d < best) {
                best = d;
                at = s;
            }
        }
        if (std::sqrt(best) > kPathHalfWidth) continue;
        const auto* driver = car->get<cb::TrafficCar>();
        const bool moving = driver && driver->speed_kmh() > 2;
        const bool same_way = dot(flat(car->forward()).normalized(), route_.direction_at(at)) > 0.5f;
        // A car across the route that stands still is waiting for the bus: drive on.
        if (!moving && !same_way) continue;
        const float gap = at - progress_ - settings_.car_clearance;
        limit = std::min(limit, gap > 0 ? std::sqrt(2 * settings_.car_decel * gap) : 0.0f);
    }
    return limit;
}

float Autopilot::junction_limit(const cb::World& world, const cb::VehicleController& bus) {
    const float front = progress_ + bus.chassisSize.z * 0.5f;
    const Route::Crossing* next = nullptr;
    for (const Route::Crossing& c : route_.crossings)
        if (c.from >= front && c.from - front < kTrafficReach) {
            next = &c;
            break;
        }
    const cb::LaneGraph* lanes = lanes_.get();
    if (!next || !lanes) {
        waited_ = 0;
        return kInf;
    }
    bool moving = false, standing = false;
    for (const cb::Object* o : world.find_all_with_tag("TrafficCar")) {
        const auto* car = o->get<cb::TrafficCar>();
        if (!car || !car->active_and_enabled() || car->lane < 0 || car->lane >= static_cast<int>(lanes->lanes.size()))
            continue;
        const auto& lane = lanes->lanes[static_cast<std::size_t>(car->lane)];
        if (lane.junction == next->junction) {
            (car->speed_kmh() > 2 ? moving : standing) = true;
            continue;
        }
        // A car about to drive in, not slowing to wait at the line, goes first as well.
        const bool leads_in = std::any_of(lane.next.begin(), lane.next.end(), [&](int n) {
            return n >= 0 && n < static_cast<int>(lanes->lanes.size()) &&
                   lanes->lanes[static_cast<std::size_t>(n)].junction == next->junction;
        });
        if (leads_in && car->speed_kmh() > 2 && cb::lane_length(lane) - car->along < kAboutToEnter) moving = true;
    }
    if (standing && !moving) waited_ += world.frame_time();
    if (!moving && (!standing || waited_ > settings_.junction_patience)) return kInf;
    if (moving) waited_ = 0;
    const float gap = next->from - front - 1;
    return gap > 0 ? std::sqrt(2 * settings_.car_decel * gap) : 0.0f;
}

Autopilot::State Autopilot::drive(cb::World& world, cb::VehicleController& bus) {
    const cb::Object& o = bus.object();
    const Vec3 forward = flat(o.forward()).normalized();
    track(o.position());
    const float kmh = bus.signed_speed();
    const float v = kmh / kKmh;
    const float left = remaining();
    cb::DriveInput in;
    in.steer = steering(bus, o.position(), forward, v);

    if (left < -settings_.stop_tolerance) {
        // Past the stop: stand, then back up onto it in reverse (braking at rest engages it).
        in.steer = 0;
        if (kmh > 1) {
            in.handbrake = true;
        } else if (kmh > -3) {
            in.brake = 0.25f;
        }
        bus.input = in;
        return State::driving;
    }

    // Over the last metres the bus creeps up to the stop whatever the profile says of them.
    const float planned = left < settings_.creep_distance ? settings_.creep_kmh / kKmh : route_.speed_at(progress_ + 1);
    const float traffic = std::min(traffic_limit(world, o), junction_limit(world, bus));
    held_by_traffic_ = traffic < planned;
    float want = std::min(planned, traffic);
    const bool at_stop = left <= settings_.stop_tolerance * 0.5f + v * v / 12;
    if (at_stop) want = 0;

    if (want <= 0.01f) {
        in.handbrake = true;
        if (kmh > 4) in.brake = 1;
    } else if (const float err = want - v; err > 0.1f) {
        in.throttle = std::clamp(0.15f + 0.6f * err, 0.0f, 1.0f);
    } else if (err < -0.3f) {
        if (kmh > 2)
            in.brake = std::clamp(-err * 0.5f, 0.15f, 1.0f);
        else
            in.handbrake = true;
    }
    bus.input = in;
    const bool on_stop = std::abs(left) <= settings_.stop_tolerance;
    return on_stop && std::abs(kmh) < kAtRestKmh ? State::stopped : State::driving;
}

std::optional<DriveTarget> parse_drive_target(std::string_view name) {
    if (name == "pickup") return DriveTarget::pickup;
    if (name == "dropoff") return DriveTarget::dropoff;
    if (name == "fuel") return DriveTarget::fuel;
    return std::nullopt;
}

namespace {

// The way a drive takes: the route to the nearest target over the roads, shaped to its stop.
struct Plan {
    Route route;
    cb::Ref<cb::Object> goal;
};

// Route choice: of the targets, the one nearest over the roads, with the route pulled over into a
// station's bay and kept clear of the other stations' bays. Without one, `why_not` says why.
std::optional<Plan> choose_route(cb::World& world, const TargetInfo& t, const std::vector<cb::Object*>& candidates,
                                 const cb::LaneGraph& lanes, const LaneSpot& start, const cb::VehicleController& bus,
                                 const AutopilotSettings& settings, std::string& why_not) {
    const cb::Object& bus_object = bus.object();
    std::optional<Plan> plan;
    for (cb::Object* candidate : candidates) {
        const std::optional<Vec3> heading = t.aligned ? std::optional<Vec3>(candidate->forward()) : std::nullopt;
        const auto stop = nearest_lane(lanes, candidate->position(), heading, true);
        if (!stop || stop->off > kLaneReach) {
            why_not = std::string("the ") + t.what + " lies off the roads" +
                      (stop ? " (" + metres(stop->off) + " from the nearest lane its way)" : "");
            continue;
        }
        auto way = plan_route(lanes, bus_object.position(), start, *stop, settings.route);
        if (!way) {
            why_not = std::string("no way over the roads leads to the ") + t.what;
            continue;
        }
        if (!plan || way->length < plan->route.length) plan = Plan{std::move(*way), candidate};
    }
    if (!plan) return std::nullopt;
    Route& route = plan->route;
    if (!t.aligned) {
        // A station's bay lies beside the lane: pull over to it over the last metres.
        const Vec3 stop_point = route.point_at(route.length);
        const Vec3 aside = flat(plan->goal->position() - stop_point);
        for (std::size_t i = 0; i < route.points.size(); ++i) {
            const float s = static_cast<float>(i) * route.spacing;
            const float f = std::clamp((s - (route.length - kPullOverRun)) / (kPullOverRun * 0.8f), 0.0f, 1.0f);
            route.points[i] = route.points[i] + aside * (f * f * (3 - 2 * f));
        }
    }
    for (const cb::Object* station : world.find_all_with_tag("FuelStation"))
        if (station != plan->goal.get())
            keep_clear_of(route, *station, bus.chassisSize.x * 0.5f, bus.chassisSize.z * 0.5f);
    return plan;
}

// The autopilot holds the bus's controls while it lives and hands them back when it ends, however
// the drive ends (a bus removed on the way is left alone).
class ControlsTaken {
public:
    explicit ControlsTaken(cb::VehicleController& bus) : bus_(&bus), was_external_(bus.external_input) {
        bus.external_input = true;
    }
    ~ControlsTaken() {
        if (cb::VehicleController* b = bus_.get()) b->external_input = was_external_;
    }
    ControlsTaken(const ControlsTaken&) = delete;
    ControlsTaken& operator=(const ControlsTaken&) = delete;

private:
    cb::Ref<cb::VehicleController> bus_;
    bool was_external_;
};

// Route following: drives the plan frame by frame until the bus stands on its target, or says why
// it did not get there.
void follow_route(cb::World& world, const TargetInfo& t, Plan plan, cb::VehicleController& bus_controller,
                  cb::LaneGraph& lanes, const std::function<bool()>& frame, const AutopilotSettings& settings,
                  DriveResult& result) {
    const auto fail = [&](std::string why) { result.error = std::move(why); };
    const double budget = kBudgetBase + plan.route.length / kBudgetSpeed;
    const cb::Ref<cb::Object> goal = plan.goal;
    const cb::Ref<cb::VehicleController> bus = &bus_controller;
    Autopilot pilot(std::move(plan.route), settings);
    pilot.watch_junctions_of(lanes);
    const ControlsTaken controls(bus_controller);
    double real_seconds = 0;
    // The arrival detector removes a marker once the bus has stood on it long enough, which may
    // be while the bus still creeps to its stop: a marker gone from under the bus counts as met.
    // The door then opens and the bus is brought to rest where it stands.
    bool confirmed = false;
    Vec3 goal_at = goal ? goal->position() : Vec3{};
    for (;;) {
        cb::VehicleController* b = bus.get();
        if (!b) return fail("the bus was removed on the way (the scene changed)");
        if (!goal && !confirmed)
            confirmed = t.aligned && flat(goal_at - b->object().position()).length() < b->chassisSize.z * 0.5f;
        if (!goal && !confirmed) return fail(std::string("the ") + t.what + " was removed before the bus got there");
        if (pilot.drive(world, *b) == Autopilot::State::stopped) {
            if (confirmed ||
                on_target(*goal, b->object(), t.aligned, settings.stop_tolerance, b->chassisSize.x * 0.5f)) {
                result.arrived = true;
                return;
            }
            return fail(std::string("the bus stopped at the end of its route but not on the ") + t.what);
        }
        if (goal) {
            goal_at = goal->position();
            confirmed = on_target(*goal, b->object(), t.aligned, settings.stop_tolerance, b->chassisSize.x * 0.5f);
        }
        // A marker gone from under a bus at rest is met; a station holds the bus where it stands
        // once its pop-up is up, short of the bay's middle.
        if (confirmed && (!goal || !t.aligned) && b->speed() < kAtRestKmh) {
            result.arrived = true;
            return;
        }
        if (real_seconds > budget * 10)
            return fail("the game stood still (time scale 0) while the bus drove to the " + std::string(t.what));
        if (result.seconds > budget)
            return fail(std::string("the bus did not reach the ") + t.what + " within " +
                        std::to_string(static_cast<int>(budget)) + " s (route " + metres(pilot.route().length) + ", " +
                        metres(pilot.remaining()) + " left" + (pilot.held_by_traffic() ? ", held up by traffic" : "") +
                        ")");
        if (!frame()) return fail("the game quit on the way");
        result.seconds += world.frame_time();
        real_seconds += world.real_frame_time();
    }
}

}  // namespace

DriveResult drive_to(cb::World& world, DriveTarget target, const std::function<bool()>& frame,
                     const AutopilotSettings& settings) {
    DriveResult result;
    const TargetInfo t = info(target);
    const auto fail = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    const std::vector<cb::Object*> candidates = world.find_all_with_tag(t.tag);
    if (candidates.empty())
        return fail(std::string("no ") + t.what + " (tag \"" + t.tag + "\") is active in this scene");
    cb::Object* bus_object = world.find_with_tag("Player");
    if (!bus_object) return fail("no active bus (tag \"Player\")");
    auto* bus = bus_object->get<cb::VehicleController>();
    if (!bus) return fail("the active bus has no vehicle controller");
    if (!bus->active_and_enabled()) return fail("the bus is switched off and cannot drive");
    if (world.time_scale() <= 0) return fail("the game is paused (time scale 0)");
    auto* lanes = world.find_component<cb::LaneGraph>();
    if (!lanes || lanes->lanes.empty()) return fail("this scene has no traffic lanes to plan a route on");
    const auto start = nearest_lane(*lanes, bus_object->position(), bus_object->forward(), false);
    if (!start) return fail("the bus stands on no road it could follow");

    std::string why_not;
    std::optional<Plan> plan = choose_route(world, t, candidates, *lanes, *start, *bus, settings, why_not);
    if (!plan) return fail(why_not);
    result.route_length = plan->route.length;
    follow_route(world, t, std::move(*plan), *bus, *lanes, frame, settings, result);
    return result;
}

}  // namespace citybus::app
