// A game world with the ad object and the four test ad networks: the real engine (harness) on
// an Android device, the networks attached with a chosen inventory, and the scene "Ads" holding
// the surviving ad object (and, when asked, the debug panel).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdIds.h"
#include "ads/AdMobAdapter.h"
#include "ads/AdsLoader.h"
#include "ads/AdsObject.h"
#include "ads/ApplovinController.h"
#include "ads/EngineAdsAdapter.h"
#include "ads/IronS_Manager.h"
#include "ads/OnRewardedComplete.h"
#include "ads/TestAds.h"
#include "platform/ads_applovin.h"
#include "platform/ui.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/ads/networks.h"
#include "support/harness.h"

namespace cb::test {

using runtime::AdEvent;
using runtime::AdInventory;
using runtime::AdKind;
using runtime::AdNetwork;
using runtime::AdStock;

// The scene data of the tests' ad object: identifiers that are not the game's.
inline AdsObjectSettings TestAdSettings() {
    AdsObjectSettings s;
    s.AdmobAppId = "test-admob-app";
    s.AdmobBannerId = "test-admob-banner";
    s.AdmobInterstitialId = "test-admob-interstitial";
    s.AdmobRewardedVideoId = "test-admob-rewarded";
    s.EngineAdsId = "test-engine-game";
    s.IronSourceAdId = "test-ironsource-key";
    s.ApplovinSdkKey = std::string(86, 'k');
    return s;
}

// Attaches the four test networks (with `inventory`) to the harness's world and loads the scene
// "Ads": the surviving ad object made of `settings`, and what `more` adds. No time runs.
inline void StartAdsScene(Harness& h, const AdInventory& inventory = {},
                          const AdsObjectSettings& settings = TestAdSettings(), std::function<void(World&)> more = {}) {
    runtime::install_ad_network_hub(h.world(), inventory);
    h.world().register_scene("Ads", [settings, more = std::move(more)](World& w) {
        CreateAdsObject(w, settings);
        if (more) more(w);
    });
    h.load("Ads");
}

struct AdsWorld {
    explicit AdsWorld(const HarnessOptions& options = {}, const AdInventory& inventory = {}, bool with_panel = false)
        : harness(std::make_unique<Harness>(options)) {
        Setup(inventory, with_panel);
    }
    // The game started again on the same data directory; `before` has ended (its harness is
    // gone), since the registrations are process-wide, as in the game.
    AdsWorld(AdsWorld& before, const HarnessOptions& options, const AdInventory& inventory = {})
        : harness(std::make_unique<Harness>(*before.harness, options)) {
        before.harness.reset();  // its engine has ended already
        Setup(inventory, false);
    }

    void Setup(const AdInventory& inventory, bool with_panel) {
        EngineAdsAdapter::isNative = false;
        EngineAdsAdapter::_handleFinished = nullptr;
        EngineAdsAdapter::_handleSkipped = nullptr;
        EngineAdsAdapter::_handleFailed = nullptr;
        EngineAdsAdapter::_onContinue = nullptr;
        std::function<void(World&)> panel_too;
        if (with_panel)
            panel_too = [](World& w) {
                Object& panel = w.create("TestAds");
                auto& t = panel.add<TestAds>();
                t.adscheck = &w.create("adscheck", &panel).add<Text>();
                t.InterstitialPriority = &w.create("InterstitialPriority", &panel).add<Text>();
                t.RewardedPriority = &w.create("RewardedPriority", &panel).add<Text>();
            };
        StartAdsScene(*harness, inventory, TestAdSettings(), std::move(panel_too));
        harness->seconds(1.2);  // every load asked at start has completed
        net().clear_events();
        harness->log().clear();
    }

    World& world() { return harness->world(); }
    Prefs& prefs() { return harness->prefs(); }
    runtime::RecordingLog& log() { return harness->log(); }
    runtime::AdNetworkHub& net() { return *runtime::find_ad_network_hub(world()); }
    AdsLoader& ads() { return *AdsLoader::instance; }
    void seconds(double s) { harness->seconds(s); }
    void frames(int n) { harness->frames(n); }
    void set_remote(std::string_view name, std::string_view value) { harness->remote().set(name, value); }
    void set_stock(AdNetwork n, AdKind k, AdStock s) { net().set_stock(n, k, s); }
    // Every network and kind at once.
    void set_all(AdStock s) {
        for (AdNetwork n : runtime::kAdNetworks)
            for (AdKind k : runtime::kAdKinds) set_stock(n, k, s);
    }

    // The networks whose show put an ad up, in order, since the last clear_events().
    std::vector<AdNetwork> shown() const {
        std::vector<AdNetwork> out;
        for (const AdEvent& e : harness_net().events())
            if (e.action == "show" && e.shown == true) out.push_back(e.network);
        return out;
    }
    std::optional<AdNetwork> first_shown() const {
        auto s = shown();
        if (s.empty()) return std::nullopt;
        return s.front();
    }
    int count(AdNetwork n, AdKind k, std::string_view action) const {
        int c = 0;
        for (const AdEvent& e : harness_net().events()) c += e.network == n && e.kind == k && e.action == action;
        return c;
    }
    bool asked(AdNetwork n) const {
        for (const AdEvent& e : harness_net().events())
            if (e.network == n) return true;
        return false;
    }
    int log_count(std::string_view text) const {
        int c = 0;
        for (const auto& l : harness->log().lines()) c += l.text == text;
        return c;
    }

    // Takes every shown ad down and has every network hold an ad of every kind again.
    void Refill() {
        while (net().shown_ad()) net().close_shown_ad();
        frames(1);
        cb::ads::applovin(world()).PreloadInterstitial();
        cb::ads::applovin(world()).LoadRewardedInterstitial();
        seconds(1.2);
        net().clear_events();
        harness->log().clear();
    }

    std::unique_ptr<Harness> harness;

private:
    const runtime::AdNetworkHub& harness_net() const { return *runtime::find_ad_network_hub(harness->world()); }
};

// The network's name, for failure messages.
inline std::string Name(AdNetwork n) { return std::string(runtime::to_string(n)); }

}  // namespace cb::test
