/*
 * Checks ease_fraction(), which turns the elapsed fraction of a run into the fraction of the way
 * covered, and the names of the eases. Some tests walk through the whole enum for end points and
 * names, while others compare single curves with values worked out from their formulas. The flash
 * family is checked as a wave through its peaks and troughs. No world or frames are involved, so
 * each check stands on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "platform/tween.h"

namespace cb {
namespace {

// Relies on the Ease values running from 0 without gaps and on in_out_flash being the last. An
// ease added after it would be skipped by the tests that loop over this list.
std::vector<Ease> every_ease() {
    std::vector<Ease> all;
    for (int i = 0; i <= static_cast<int>(Ease::in_out_flash); ++i) all.push_back(static_cast<Ease>(i));
    return all;
}

TEST(Eases, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : every_ease()) {
        SCOPED_TRACE(std::string(ease_name(e)));
        EXPECT_FLOAT_EQ(ease_fraction(e, 0), 0);
        EXPECT_FLOAT_EQ(ease_fraction(e, 1), 1);
        EXPECT_FLOAT_EQ(ease_fraction(e, -0.5f), 0);  // outside the run the ends hold
        EXPECT_FLOAT_EQ(ease_fraction(e, 1.5f), 1);
    }
}

TEST(Eases, NamesRoundTripAndAreDistinct) {
    std::vector<std::string_view> seen;
    for (Ease e : every_ease()) {
        const std::string_view name = ease_name(e);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(ease_from_name(name), e);
        // Each name is compared with those before it, which covers every pair once.
        for (std::string_view other : seen) EXPECT_NE(other, name);
        seen.push_back(name);
    }
    // This number has to follow the enum when an ease is added or removed.
    EXPECT_EQ(seen.size(), 35u);
    // An unknown spelling gives an empty optional, not some fallback ease.
    EXPECT_FALSE(ease_from_name("InOutSine").has_value());
}

TEST(Eases, StandardCurvesAtKnownPoints) {
    // Each row is ease, time and expected fraction. In-out quad at 0.25 is 2 * 0.25 * 0.25 =
    // 0.125; the circle at 0.6 is 1 - sqrt(0.64) = 0.2; the bounce at 0.2 is still on its first
    // parabola, 7.5625 * 0.04 = 0.3025.
    const std::vector<std::tuple<Ease, float, float>> cases{
        {Ease::linear, 0.3f, 0.3f},
        {Ease::in_quad, 0.5f, 0.25f},
        {Ease::out_quad, 0.5f, 0.75f},
        {Ease::in_out_quad, 0.25f, 0.125f},
        {Ease::in_cubic, 0.5f, 0.125f},
        {Ease::out_cubic, 0.5f, 0.875f},
        {Ease::in_quart, 0.5f, 0.0625f},
        {Ease::in_quint, 0.5f, 0.03125f},
        {Ease::in_sine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Ease::out_sine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::in_out_sine, 0.5f, 0.5f},
        {Ease::in_expo, 0.5f, std::pow(2.0f, -5.0f)},
        {Ease::out_expo, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
        {Ease::in_circ, 0.6f, 1.0f - std::sqrt(1.0f - 0.36f)},
        {Ease::out_bounce, 0.2f, 7.5625f * 0.04f},
        {Ease::in_out_cubic, 0.5f, 0.5f},
    };
    for (const auto& [ease, t, expected] : cases) {
        SCOPED_TRACE(std::string(ease_name(ease)));
        EXPECT_NEAR(ease_fraction(ease, t), expected, 1e-4f);
    }
}

TEST(Eases, BackOvershootsAndElasticSwingsPastTheEnd) {
    EXPECT_LT(ease_fraction(Ease::in_back, 0.3f), 0.0f);
    // The out form mirrors the in form, so 0.7 here is the counterpart of 0.3 above.
    EXPECT_GT(ease_fraction(Ease::out_back, 0.7f), 1.0f);
    // Scans the inside of the run for the highest point, so the test does not depend on where the
    // swing peaks. The end is left out because its value is 1 anyway.
    float highest = 0;
    for (int i = 1; i < 100; ++i)
        highest = std::max(highest, ease_fraction(Ease::out_elastic, static_cast<float>(i) / 100));
    EXPECT_GT(highest, 1.0f);
}

TEST(Eases, FlashBlinksBetweenTheEndsAtFullSwing) {
    // Five half swings: up to the end at 0.2, back to the start at 0.4, ... up again at 1.
    const std::vector<std::pair<float, float>> points{{0.1f, 0.5f}, {0.2f, 1.0f}, {0.3f, 0.5f},
                                                      {0.4f, 0.0f}, {0.6f, 1.0f}, {0.8f, 0.0f}};
    // The swings are straight lines: 0.1 is halfway up the first one and 0.3 halfway down the
    // second, so both give 0.5.
    for (const auto& [t, expected] : points) EXPECT_NEAR(ease_fraction(Ease::flash, t), expected, 1e-4f) << t;
}

TEST(Eases, InFlashSwingsGrowAndOutFlashSwingsDieDown) {
    // Peaks of the wave at 0.2 and 0.6, troughs at 0.4 and 0.8.
    EXPECT_NEAR(ease_fraction(Ease::in_flash, 0.2f), 0.2f, 1e-4f);
    // The in form multiplies the wave by the time: a peak at 0.6 reaches 0.6, while a trough stays
    // at 0.
    EXPECT_NEAR(ease_fraction(Ease::in_flash, 0.6f), 0.6f, 1e-4f);
    EXPECT_NEAR(ease_fraction(Ease::in_flash, 0.4f), 0.0f, 1e-4f);
    // The out form keeps the peaks at 1 and lifts the troughs instead: at time t a trough only
    // falls back to t, so the swing left at 0.8 is 0.2.
    EXPECT_NEAR(ease_fraction(Ease::out_flash, 0.2f), 1.0f, 1e-4f);
    EXPECT_NEAR(ease_fraction(Ease::out_flash, 0.4f), 0.4f, 1e-4f);
    EXPECT_NEAR(ease_fraction(Ease::out_flash, 0.8f), 0.8f, 1e-4f);
    // In-out: the in form squeezed into the first half, the out form into the second.
    EXPECT_NEAR(ease_fraction(Ease::in_out_flash, 0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(ease_fraction(Ease::in_out_flash, 0.3f), 0.5f * ease_fraction(Ease::in_flash, 0.6f), 1e-4f);
    // Time 0.7 lies in the second half and maps to 2 * 0.7 - 1 = 0.4 of the out form, giving 0.5 +
    // 0.5 * 0.4 = 0.7.
    EXPECT_NEAR(ease_fraction(Ease::in_out_flash, 0.7f), 0.5f + 0.5f * ease_fraction(Ease::out_flash, 0.4f), 1e-4f);
}

}  // namespace
}  // namespace cb
