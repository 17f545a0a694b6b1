// The ad-inventory file.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/ads/ad_network_hub.h"
#include "support/harness.h"

namespace cb::test {
namespace {

using runtime::AdInventory;
using runtime::AdKind;
using runtime::AdNetwork;
using runtime::AdStock;
using runtime::parse_ad_inventory;

// An empty object is a valid inventory: whatever is left out keeps its default, so these values
// are what other tests get when they pass no inventory.
TEST(AdInventory, ByDefaultEveryAdIsReady) {
    const AdInventory inv = parse_ad_inventory("{}");
    for (AdNetwork n : runtime::kAdNetworks)
        for (AdKind k : runtime::kAdKinds) EXPECT_EQ(inv.get(n, k), AdStock::ready);
    EXPECT_EQ(inv.load_seconds, 1.0);
    EXPECT_EQ(inv.close_seconds, 5.0);
    EXPECT_EQ(inv.reward_amount, 10.0);
    EXPECT_EQ(inv.reward_currency, "Coins");
}

TEST(AdInventory, KindsReadBooleansOrWords) {
    const AdInventory inv = parse_ad_inventory(R"({
        "admob": {"interstitial": false, "rewarded": "throwing"},
        "engine": {"rewarded": "not-ready", "interstitial": true},
        "applovin": {"banner": "throwing"},
        "ironsource": {"rewarded": "ready", "interstitial": "not_ready"},
        "reward": {"amount": 2.5, "currency": "Gems"},
        "load_seconds": 0.5, "close_seconds": 3
    })");
    EXPECT_EQ(inv.get(AdNetwork::admob, AdKind::interstitial), AdStock::not_ready);
    EXPECT_EQ(inv.get(AdNetwork::admob, AdKind::rewarded), AdStock::throwing);
    // AdMob's banner is not mentioned in the input, so it stays ready although its two sibling
    // kinds were changed. Listing a network does not reset the kinds left out.
    EXPECT_EQ(inv.get(AdNetwork::admob, AdKind::banner), AdStock::ready);
    EXPECT_EQ(inv.get(AdNetwork::engine, AdKind::rewarded), AdStock::not_ready);
    EXPECT_EQ(inv.get(AdNetwork::engine, AdKind::interstitial), AdStock::ready);
    EXPECT_EQ(inv.get(AdNetwork::applovin, AdKind::banner), AdStock::throwing);
    // The word is accepted with an underscore here and with a hyphen for the engine's rewarded ad;
    // both mean the same as false.
    EXPECT_EQ(inv.get(AdNetwork::ironsource, AdKind::interstitial), AdStock::not_ready);
    EXPECT_EQ(inv.reward_amount, 2.5);
    EXPECT_EQ(inv.reward_currency, "Gems");
    EXPECT_EQ(inv.load_seconds, 0.5);
    EXPECT_EQ(inv.close_seconds, 3.0);
}

TEST(AdInventory, MistakesAreNamed) {
    // Each row pairs an input with a fragment of the expected message. Nested entries are named by
    // their dotted path, such as admob.banner, so that a mistake can be found in a longer file.
    const std::vector<std::pair<const char*, const char*>> table = {
        {"[]", "must be a JSON object"},
        {"{", "not JSON"},
        {R"({"toaster": {}})", "unknown ad inventory entry \"toaster\""},
        {R"({"admob": {"video": true}})", "unknown ad kind \"video\""},
        {R"({"admob": true})", "\"admob\" must be an object"},
        {R"({"admob": {"banner": 1}})", "\"admob.banner\" must be true, false"},
        {R"({"engine": {"rewarded": "maybe"}})", "\"engine.rewarded\""},
        {R"({"load_seconds": -1})", "\"load_seconds\" must be a number"},
        {R"({"reward": {"amount": "ten"}})", "\"reward.amount\""},
        {R"({"load_seconds": 555e54444})", "number overflow"},
    };
    for (const auto& [text, message] : table) {
        try {
            (void)parse_ad_inventory(text);
            // Reached only when the parser did not throw. The failure is recorded and the loop
            // goes on, so one bad row does not hide the others.
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            // An exception of any other type would escape this handler, so the overflowing number
            // must also surface as invalid_argument and not as the JSON reader's own error type.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
        }
    }
}

TEST(AdInventory, LoadsAFileAndNamesAMissingOne) {
    TempDir dir;
    const auto file = dir.path() / "inventory.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back.
    std::ofstream(file) << R"({"ironsource": {"rewarded": false}})";
    EXPECT_EQ(runtime::load_ad_inventory(file).get(AdNetwork::ironsource, AdKind::rewarded), AdStock::not_ready);
    // A missing file and a bad one raise unrelated exception types: runtime_error here and
    // invalid_argument below, so a caller can tell them apart.
    EXPECT_THROW((void)runtime::load_ad_inventory(dir.path() / "absent.json"), std::runtime_error);
    std::ofstream(file) << R"({"ironsource": 3})";
    try {
        (void)runtime::load_ad_inventory(file);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        // The parser sees only text, so the loader has to add the file's name to the message.
        EXPECT_NE(std::string(e.what()).find("inventory.json"), std::string::npos);
    }
}

TEST(AdInventory, NamesOfNetworksAndKinds) {
    // Each name must parse back to the value it came from. Parsing is case-sensitive, so AdMob is
    // unknown, and an unknown name gives an empty optional instead of an exception.
    for (AdNetwork n : runtime::kAdNetworks) EXPECT_EQ(runtime::parse_ad_network(runtime::to_string(n)), n);
    for (AdKind k : runtime::kAdKinds) EXPECT_EQ(runtime::parse_ad_kind(runtime::to_string(k)), k);
    EXPECT_EQ(runtime::parse_ad_network("AdMob"), std::nullopt);
    EXPECT_EQ(runtime::parse_ad_kind("video"), std::nullopt);
}

}  // namespace
}  // namespace cb::test
