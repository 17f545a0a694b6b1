/*
 * Checks the translation between command-line words and the platform and reachability enums, and
 * the device object that reports the two values. Parsing is exact: different case, a trailing
 * space or an empty text gives nullopt, and each accepted word comes back unchanged from
 * to_string.
 */
#include "runtime/host/configured_device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cb::runtime {
namespace {

TEST(ConfiguredDevice, ParsesTheCommandLineWordsAndRefusesOthers) {
    struct PlatformCase {
        std::string text;
        std::optional<DevicePlatform> expected;
    };
    for (const PlatformCase& c : {
             PlatformCase{"android", DevicePlatform::android},
             PlatformCase{"ios", DevicePlatform::ios},
             PlatformCase{"desktop", DevicePlatform::desktop},
             PlatformCase{"Android", std::nullopt},
             PlatformCase{"", std::nullopt},
             PlatformCase{"linux", std::nullopt},
             PlatformCase{"ios ", std::nullopt},
         }) {
        EXPECT_EQ(parse_platform(c.text), c.expected) << '"' << c.text << '"';
        // A refused word has no value, so reading c.expected would be undefined; only accepted
        // words are turned back into text.
        if (c.expected) {
            EXPECT_EQ(to_string(*c.expected), c.text);
        }
    }

    struct ReachCase {
        std::string text;
        std::optional<Reachability> expected;
    };
    // The words differ from the enum names: carrier gives carrier_data and local gives
    // local_network, while the text carrier_data is itself refused.
    for (const ReachCase& c : {
             ReachCase{"none", Reachability::none},
             ReachCase{"carrier", Reachability::carrier_data},
             ReachCase{"local", Reachability::local_network},
             ReachCase{"wifi", std::nullopt},
             ReachCase{"carrier_data", std::nullopt},
             ReachCase{"NONE", std::nullopt},
         }) {
        EXPECT_EQ(parse_reachability(c.text), c.expected) << '"' << c.text << '"';
        if (c.expected) {
            EXPECT_EQ(to_string(*c.expected), c.text);
        }
    }
}

TEST(ConfiguredDevice, ReportsWhatItWasGivenAndFollowsChanges) {
    ConfiguredDevice device(DevicePlatform::android, Reachability::carrier_data);
    EXPECT_EQ(device.platform(), DevicePlatform::android);
    EXPECT_EQ(device.reachability(), Reachability::carrier_data);

    device.set_reachability(Reachability::none);
    EXPECT_EQ(device.reachability(), Reachability::none);
    device.set_platform(DevicePlatform::ios);
    EXPECT_EQ(device.platform(), DevicePlatform::ios);

    // Built without arguments, a device counts as a desktop on a local network. Being const, it
    // also requires both getters to be const.
    const ConfiguredDevice plain;
    EXPECT_EQ(plain.platform(), DevicePlatform::desktop);
    EXPECT_EQ(plain.reachability(), Reachability::local_network);
}

}  // namespace
}  // namespace cb::runtime
