// The one seeded generator behind World::random_range: xoshiro256** seeded through splitmix64,
// with unbiased integer ranges, so a seed gives the same draws on every machine.
#pragma once

#include <cstdint>

namespace cb::detail {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();
    // Uniform in [0, bound), bound > 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [0, 1).
    double unit();

private:
    std::uint64_t s_[4]{};
};

}  // namespace cb::detail
