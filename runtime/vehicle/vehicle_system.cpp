#include "runtime/vehicle/vehicle_system.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "runtime/core/world_state.h"
#include "runtime/physics/bullet_math.h"
#include "runtime/vehicle/drivetrain.h"
#include "runtime/vehicle/vehicle_books.h"

namespace cb::runtime {

using bt::from_bt;
using bt::to_bt;

namespace {

constexpr float kGravity = 9.81f;
constexpr int kWheels = 4;              // front left, front right, rear left, rear right
constexpr float kRollingFadeMs = 0.5f;  // rolling resistance fades out below this speed

// Where the wheels go, from the controller's geometry: compared to notice a change.
struct Layout {
    std::array<Vec3, kWheels> connection{};  // in the chassis body's frame (from the centre of mass)
    float radius = 0;
    float rest = 0;
    friend bool operator==(const Layout&, const Layout&) = default;
};

Layout layout_of(const VehicleController& vc) {
    Layout l;
    l.radius = std::max(vc.wheelRadius, 0.05f);
    l.rest = std::max(vc.suspensionRestLength, 0.01f);
    const float half_track = std::max(vc.chassisSize.x * 0.5f - vc.wheelInset, 0.1f);
    const float front = vc.chassisSize.z * 0.5f - vc.frontOverhang;
    const float rear = -(vc.chassisSize.z * 0.5f - vc.rearOverhang);
    // The springs' sag under the bus's weight, so that at rest the origin sits on the road.
    const float sag = std::min(kGravity / (kWheels * std::max(vc.suspensionStiffness, 1.0f)), l.rest);
    const float y = l.radius + l.rest - sag;
    const std::array<Vec3, kWheels> object_space{Vec3{-half_track, y, front}, Vec3{half_track, y, front},
                                                 Vec3{-half_track, y, rear}, Vec3{half_track, y, rear}};
    for (int i = 0; i < kWheels; ++i)
        l.connection[static_cast<std::size_t>(i)] = object_space[static_cast<std::size_t>(i)] - vc.centerOfMass;
    return l;
}

bool is_front(int wheel) { return wheel < 2; }

// Wheel rays against the solid colliders, past the bus's own.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(const PhysicsSystem& physics, const btCollisionObject* chassis)
        : physics_(physics), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const auto hit = physics_.cast_solid(from_bt(from), from_bt(to), chassis_);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = to_bt(hit->point);
        result.m_hitNormalInWorld = to_bt(hit->normal);
        result.m_distFraction = hit->fraction;
        // The vehicle only asks whether something was hit; it drives on a fixed ground body.
        return const_cast<btCollisionObject*>(hit->object);
    }

private:
    const PhysicsSystem& physics_;
    const btCollisionObject* chassis_;
};

}  // namespace

struct VehicleSystem::Vehicle {
    VehicleController* vc = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> caster;
    std::unique_ptr<btRaycastVehicle> raycast;
    btRaycastVehicle::btVehicleTuning tuning;
    Layout layout;
    bool in_world = false;  // its chassis is simulated: the wheels work
};

VehicleSystem::VehicleSystem(World& world, PhysicsSystem& physics) : world_(world), physics_(physics) {
    physics_.add_hook(*this);
}

// The physics system, installed first, also goes first when the world ends: by then every
// controller was removed (and its vehicle taken out), so the physics is not touched here.
VehicleSystem::~VehicleSystem() = default;

void VehicleSystem::component_added(Component& c) {
    auto* vc = component_cast<VehicleController>(&c);
    if (!vc) return;
    for (auto& v : vehicles_)
        if (v->vc == vc) return;
    auto v = std::make_unique<Vehicle>();
    v->vc = vc;
    vehicles_.push_back(std::move(v));
}

void VehicleSystem::component_removed(Component& c) {
    auto drop = [](Vehicle& v) {
        v.in_world = false;
        v.raycast.reset();
        v.caster.reset();
        v.chassis = nullptr;
    };
    if (auto* rb = component_cast<Rigidbody>(&c)) {
        // The chassis body goes with its component: no raycast vehicle may point at it.
        for (auto& v : vehicles_)
            if (&v->vc->object() == &rb->object()) drop(*v);
        return;
    }
    auto* vc = component_cast<VehicleController>(&c);
    if (!vc) return;
    for (auto& v : vehicles_)
        if (v->vc == vc) drop(*v);
    std::erase_if(vehicles_, [vc](const std::unique_ptr<Vehicle>& v) { return v->vc == vc; });
}

void VehicleSystem::before_sync(double) {
    for (auto& v : vehicles_) {
        VehicleController& vc = *v->vc;
        if (!vc.object().active_in_hierarchy()) continue;
        auto* rb = vc.object().get<Rigidbody>();
        if (!rb) {
            bool& warned = detail::VehicleBooks::warned(vc);
            if (!warned)
                world_.log().warning("VehicleController on \"" + vc.name() +
                                     "\" has no Rigidbody on its object; it cannot drive");
            warned = true;
            continue;
        }
        rb->mass = std::max(vc.mass, 1.0f);
        rb->center_of_mass = vc.centerOfMass;
    }
}

void VehicleSystem::before_step(double dt_seconds) {
    const auto dt = static_cast<float>(dt_seconds);
    for (auto& vp : vehicles_) {
        Vehicle& v = *vp;
        VehicleController& vc = *v.vc;
        auto* rb = vc.object().active_in_hierarchy() ? vc.object().get<Rigidbody>() : nullptr;
        btRigidBody* body = rb ? physics_.body(*rb) : nullptr;
        if (!body) {
            v.in_world = false;
            continue;
        }
        const Layout layout = layout_of(vc);
        if (!v.raycast || v.chassis != body || layout != v.layout) {
            v.caster = std::make_unique<WheelRaycaster>(physics_, body);
            v.raycast = std::make_unique<btRaycastVehicle>(v.tuning, body, v.caster.get());
            v.raycast->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < kWheels; ++i)
                v.raycast->addWheel(to_bt(layout.connection[static_cast<std::size_t>(i)]), btVector3(0, -1, 0),
                                    btVector3(-1, 0, 0), layout.rest, layout.radius, v.tuning, is_front(i));
            v.chassis = body;
            v.layout = layout;
        }
        v.in_world = true;
        const float mass = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : std::max(vc.mass, 1.0f);
        for (int i = 0; i < kWheels; ++i) {
            btWheelInfo& w = v.raycast->getWheelInfo(i);
            w.m_suspensionStiffness = std::max(vc.suspensionStiffness, 1.0f);
            w.m_wheelsDampingCompression = std::max(vc.suspensionCompressionDamping, 0.0f);
            w.m_wheelsDampingRelaxation = std::max(vc.suspensionRelaxationDamping, 0.0f);
            w.m_frictionSlip = std::max(vc.tyreGrip, 0.0f);
            w.m_rollInfluence = std::clamp(vc.rollInfluence, 0.0f, 1.0f);
            w.m_maxSuspensionForce = mass * kGravity * 3;  // a bus weighs far more than Bullet's default allows
            w.m_maxSuspensionTravelCm = layout.rest * 100;
        }

        const bool driver = vc.active_and_enabled();
        if (driver && vc.fuelConsumption && vc.fuel_step) vc.fuel_step(vc);

        const btTransform& pose = body->getWorldTransform();
        const btVector3 forward = pose.getBasis().getColumn(2);
        const btVector3 velocity = body->getLinearVelocity();
        const drive::Output out =
            drive::step(vc, detail::VehicleBooks::readings(vc), driver, velocity.dot(forward), mass, dt);

        // Rolling resistance works through the wheels' rolling friction, which never pushes a
        // wheel past standing still; a driven wheel has no rolling friction in Bullet, so its share
        // goes to the body instead. Air drag acts on the body.
        const float rolling_wheel = std::max(vc.rollingResistance, 0.0f) * mass * kGravity / kWheels;
        const float radius = layout.radius;
        const float brake_impulse = out.brake * std::max(vc.brakeTorque, 0.0f) / radius / kWheels * dt;
        const float hand_impulse = out.handbrake * std::max(vc.handbrakeTorque, 0.0f) / radius / 2 * dt;
        float body_resistance = 0;
        for (int i = 0; i < kWheels; ++i) {
            float brake = brake_impulse + rolling_wheel * dt;
            float engine = 0;
            if (is_front(i)) {
                v.raycast->setSteeringValue(out.steer_angle * kDegToRad, i);
            } else {
                brake += hand_impulse;
                // Bullet brakes only a wheel without drive: brakes win over the throttle.
                if (out.drive_force != 0 && brake_impulse + hand_impulse <= 0) {
                    engine = out.drive_force / 2;
                    brake = 0;
                    if (v.raycast->getWheelInfo(i).m_raycastInfo.m_isInContact) body_resistance += rolling_wheel;
                }
            }
            v.raycast->applyEngineForce(engine, i);
            v.raycast->setBrake(brake, i);
        }
        const float speed = velocity.length();
        if (speed > 1e-4f && !body->isKinematicObject()) {
            const float resist =
                std::max(vc.airDrag, 0.0f) * speed * speed + body_resistance * std::min(1.0f, speed / kRollingFadeMs);
            body->applyCentralForce(velocity * (-resist / speed));
        }

        // The wheels push now, before the step, rather than as a Bullet action after it: their
        // impulses then meet gravity within the same step, and a bus at rest reads 0 km/h.
        v.raycast->updateVehicle(dt);
    }
}

void VehicleSystem::after_step(double) {
    for (auto& v : vehicles_) {
        if (!v->in_world) continue;
        VehicleController& vc = *v->vc;
        const btVector3 velocity = v->chassis->getLinearVelocity();
        const btVector3 forward = v->chassis->getWorldTransform().getBasis().getColumn(2);
        VehicleReadings& readings = detail::VehicleBooks::readings(vc);
        readings.speed_kmh = velocity.length() * 3.6f;
        readings.signed_kmh = velocity.dot(forward) * 3.6f;
    }
}

int VehicleSystem::wheels_on_ground(const VehicleController& vc) const {
    for (const auto& v : vehicles_) {
        if (v->vc != &vc || !v->in_world) continue;
        int n = 0;
        for (int i = 0; i < kWheels; ++i) n += v->raycast->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
        return n;
    }
    return 0;
}

VehicleSystem& install_vehicle(World& world) {
    detail::WorldState& s = internals(world);
    if (auto* existing = find_system<VehicleSystem>(world)) return *existing;
    PhysicsSystem& physics = install_physics(world);
    auto system = std::make_unique<VehicleSystem>(world, physics);
    VehicleSystem& ref = *system;
    s.add_system(std::move(system));
    for (Object* o : world.objects())
        for (const auto& c : o->components()) ref.component_added(*c);
    return ref;
}

}  // namespace cb::runtime

namespace cb {

void VehicleController::on_wake() {
    // Outside a physics step the systems list may grow; inside one, on_start installs it instead.
    if (!runtime::internals(world()).in_physics_step) runtime::install_vehicle(world());
}

void VehicleController::on_start() { runtime::install_vehicle(world()); }

}  // namespace cb
