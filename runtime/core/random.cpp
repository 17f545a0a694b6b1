/*
 * Expands one seed into four state words and advances them with every next(); below() and unit()
 * shape its output. All draws share that state, so results depend on the order of calls.
 */
#include "runtime/core/random.h"

namespace cb::detail {

namespace {
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
    std::uint64_t z = seed;
    for (auto& s : s_) {
        z += 0x9e3779b97f4a7c15ULL;
        std::uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        s = x ^ (x >> 31);
    }
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    // limit is a multiple of bound: for 10 the maximum ends in 5, so the last 5 is cut off and
    // draws from limit up are retried.
    std::uint64_t x = next();
    while (x >= limit) x = next();
    return x % bound;
}

// Keeps the top 53 bits, a double's full precision, so the largest result is 1 - 2^-53.
double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

}  // namespace cb::detail
