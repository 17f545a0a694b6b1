/*
 * Moves each emitter's particles along with the game clock and rebuilds the two sprite lists for
 * drawing. A stream, keyed by the emitter's object id, keeps the living particles, the random
 * state and the fraction of a birth still owed between updates. Streams whose emitter was not met
 * enabled in an update are dropped with their particles, so an emitter switched on again starts
 * afresh with its burst.
 */
#include "runtime/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace cb::render {

namespace {

constexpr double kLongestStep = 0.1;  // seconds: a long stall does not fling every stream at once

std::uint64_t next(std::uint64_t& state) {  // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30u)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27u)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31u);
}

// Uniform in [-1, 1).
float signed_unit(std::uint64_t& state) {
    // The top 53 bits are as many as a double holds exactly; they are scaled to below 1, then
    // stretched and shifted to lie about zero.
    return static_cast<float>(static_cast<double>(next(state) >> 11u) * 0x1.0p-53 * 2.0 - 1.0);
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::update(const World& world) {
    const std::int64_t now = world.game_clock_us();
    // A negative clock_us_ gives a step of zero, and so does a clock that went back. A gap of
    // 250000 microseconds is cut from 0.25 to 0.1 seconds.
    const double dt = clock_us_ < 0 ? 0.0 : std::clamp(static_cast<double>(now - clock_us_) * 1e-6, 0.0, kLongestStep);
    clock_us_ = now;
    const auto step = static_cast<float>(dt);
    for (auto& [id, stream] : streams_) stream.seen = false;
    glowing_.clear();
    covering_.clear();

    for (const ParticleEmitter* e : world.find_components<ParticleEmitter>()) {
        if (!e->enabled()) continue;
        const Object& o = e->object();
        const Vec3 here = o.position();
        const auto [it, fresh] = streams_.try_emplace(o.id());
        Stream& s = it->second;
        s.seen = true;
        if (fresh) {
            // Seeding from the id gives emitters different scatter, while the same id and steps
            // repeat the same one.
            s.random = o.id() * 0x2545f4914f6cdd1dull + 1;
            s.last_position = here;
        }
        // Those alive move on and age; the spent ones go.
        for (Particle& p : s.particles) {
            p.velocity.y += e->rise * step;
            p.position = p.position + p.velocity * step;
            p.age += step;
        }
        std::erase_if(s.particles, [](const Particle& p) { return p.age >= p.lifetime; });
        // Births: the burst when the emitter comes on, then its rate, spread along the way the
        // emitter moved this step and aged by how long ago in the step they were born.
        const Vec3 forward = o.forward().normalized();
        // The floor keeps the division of age by lifetime below from dividing by zero.
        const float lifetime = std::max(e->lifetime, 1e-3f);
        auto birth = [&](float ago, Vec3 at) {
            // Births over the limit are lost, not postponed, since they have already been taken
            // off what is owed.
            if (s.particles.size() >= kMaxPerEmitter) return;
            const Vec3 turn{signed_unit(s.random), signed_unit(s.random), signed_unit(s.random)};
            const Vec3 velocity = (forward + turn * std::clamp(e->spread, 0.0f, 1.0f)) * e->speed;
            s.particles.push_back({at + velocity * ago, velocity, ago, lifetime});
        };
        if (fresh)
            for (int i = 0; i < e->burst; ++i) birth(0, here);
        // Fractions carry over: at a rate of 30 and steps of 0.05 seconds, 1.5 is owed, one is
        // born and 0.5 stays, so the next step bears two.
        s.owed += std::max(e->rate, 0.0f) * dt;
        const int births = static_cast<int>(s.owed);
        s.owed -= births;
        for (int i = 0; i < births; ++i) {
            // Two births get t of 0.5 and 1: the first starts halfway along the path, already half
            // a step old, the second at the present place with age 0.
            const float t = (static_cast<float>(i) + 1) / static_cast<float>(births);
            birth(step * (1 - t), s.last_position + (here - s.last_position) * t);
        }
        // Has to follow the births, which still need the place where the previous step ended.
        s.last_position = here;

        std::vector<ParticleSprite>& out = e->glow ? glowing_ : covering_;
        for (const Particle& p : s.particles) {
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const Color c = mix(e->start_color, e->end_color, t);
            out.push_back({{p.position.x, p.position.y, p.position.z},
                           e->start_size + (e->end_size - e->start_size) * t,
                           {c.r, c.g, c.b, c.a}});
        }
    }
    std::erase_if(streams_, [](const auto& entry) { return !entry.second.seen; });
}

}  // namespace cb::render
