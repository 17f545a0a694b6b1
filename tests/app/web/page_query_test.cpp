/*
 * Compares what parse_query returns for one full query string and for a run of unusable ones. The
 * second test measures against a default-constructed PageOptions, so it keeps holding if a default
 * changes.
 */
#include <gtest/gtest.h>

#include "app/web/page_options.h"

namespace citybus::web {
namespace {

TEST(PageQuery, ReadsWhatTheAddressAsksFor) {
    // Both URL values are percent-encoded, so the expectations below also check that %2F decodes
    // to a slash.
    const PageOptions o = parse_query(
        "?scene=Scene_01&seed=42&device=ios&remote-settings=%2Fconfig%2Fremote.json&ads=none"
        "&script=tests%2Fmission.script");
    EXPECT_EQ(o.scene, "Scene_01");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.device, "ios");
    EXPECT_EQ(o.remote_settings_url, "/config/remote.json");
    EXPECT_FALSE(o.ads_ready);
    EXPECT_EQ(o.script_url, "tests/mission.script");
}

TEST(PageQuery, LeavesUnreadableValuesAtTheirDefaults) {
    // The last seed has 23 digits, more than 64 bits can hold.
    for (const char* query : {"", "?", "?seed=-3", "?seed=12x", "?seed=99999999999999999999999", "?device=windows",
                              "?ads=maybe", "?scene=", "?unknown=1&&=&seed"}) {
        const PageOptions o = parse_query(query);
        const PageOptions d;
        EXPECT_EQ(o.scene, d.scene) << query;
        EXPECT_EQ(o.seed, d.seed) << query;
        EXPECT_EQ(o.device, d.device) << query;
        EXPECT_EQ(o.ads_ready, d.ads_ready) << query;
    }
    // A broken escape is kept as written; '+' is a blank.
    EXPECT_EQ(parse_query("scene=Free%2Roam+x%").scene, "Free%2Roam x%");
}

}  // namespace
}  // namespace citybus::web
