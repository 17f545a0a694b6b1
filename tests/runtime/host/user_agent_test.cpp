/*
 * Feeds browser user agent strings and touch point counts to platform_from_user_agent and compares
 * the platform it picks.
 */
#include "runtime/host/user_agent.h"

#include <gtest/gtest.h>

namespace cb::runtime {
namespace {

TEST(UserAgent, PhonesAndTabletsAreToldApartFromDesktops) {
    struct Case {
        const char* user_agent;
        int touch_points;
        DevicePlatform expected;
    };
    // The strings overlap, so single words mislead: the Android one also says Linux, and the
    // iPhone one also says Mac OS X. The two Macintosh strings are identical, and only the touch
    // points decide: 5 gives ios, 0 gives desktop. An empty string falls back to desktop.
    const Case cases[] = {
        {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile "
         "Safari/537.36",
         5, DevicePlatform::android},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148", 5,
         DevicePlatform::ios},
        {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15", 5, DevicePlatform::ios},
        // iPadOS asking for the desktop page: a Mac with a touch screen.
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15", 5,
         DevicePlatform::ios},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15", 0,
         DevicePlatform::desktop},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0", 0,
         DevicePlatform::desktop},
        {"", 0, DevicePlatform::desktop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform_from_user_agent(c.user_agent, c.touch_points), c.expected) << c.user_agent;
}

}  // namespace
}  // namespace cb::runtime
