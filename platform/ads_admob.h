// The AdMob SDK as the game sees it: initialisation, the ad request builder, interstitials, the
// one shared rewarded-video object and banner views, with their events.
//
// Game code reaches the SDK of its world through cb::ads::admob(world). Every event is raised on
// the main thread from the runtime's frame hook, never inside the call that caused it. A world
// without ad networks attached still answers (one log line, then every ad reads as not loaded).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads_event.h"

namespace cb {
class World;
}

namespace cb::ads {

enum class Gender { Unknown, Male, Female };

// A calendar date (the birthday of a targeted request).
struct Date {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    friend bool operator==(const Date&, const Date&) = default;
};

// What an ad load asks for. Built with AdRequest::Builder; a default request has no targeting.
class AdRequest {
public:
    // The test-device id that stands for every emulator.
    static constexpr std::string_view TestDeviceSimulator = "SIMULATOR";

    class Builder;

    [[nodiscard]] const std::vector<std::string>& TestDevices() const { return test_devices_; }
    [[nodiscard]] const std::vector<std::string>& Keywords() const { return keywords_; }
    [[nodiscard]] std::optional<cb::ads::Gender> RequestedGender() const { return gender_; }
    [[nodiscard]] std::optional<Date> Birthday() const { return birthday_; }
    // Unset unless the request was tagged (true or false) for child-directed treatment.
    [[nodiscard]] std::optional<bool> ChildDirectedTreatment() const { return child_directed_; }
    [[nodiscard]] const std::map<std::string, std::string>& Extras() const { return extras_; }
    // A plain request: no test devices, keywords, gender, birthday, tag or extras.
    [[nodiscard]] bool IsPlain() const {
        return test_devices_.empty() && keywords_.empty() && !gender_ && !birthday_ && !child_directed_ &&
               extras_.empty();
    }

private:
    std::vector<std::string> test_devices_;
    std::vector<std::string> keywords_;
    std::optional<cb::ads::Gender> gender_;
    std::optional<Date> birthday_;
    std::optional<bool> child_directed_;
    std::map<std::string, std::string> extras_;
};

class AdRequest::Builder {
public:
    Builder& AddTestDevice(std::string_view deviceId) {
        r_.test_devices_.emplace_back(deviceId);
        return *this;
    }
    Builder& AddKeyword(std::string_view keyword) {
        r_.keywords_.emplace_back(keyword);
        return *this;
    }
    Builder& SetGender(Gender gender) {
        r_.gender_ = gender;
        return *this;
    }
    Builder& SetBirthday(Date birthday) {
        r_.birthday_ = birthday;
        return *this;
    }
    Builder& TagForChildDirectedTreatment(bool tag) {
        r_.child_directed_ = tag;
        return *this;
    }
    Builder& AddExtra(std::string_view key, std::string_view value) {
        r_.extras_[std::string(key)] = std::string(value);
        return *this;
    }
    [[nodiscard]] AdRequest Build() const { return r_; }

private:
    AdRequest r_;
};

// A banner size in density-independent pixels.
struct AdSize {
    int Width = 0;
    int Height = 0;
    static const AdSize Banner;  // the standard banner, 320x50
    friend bool operator==(const AdSize&, const AdSize&) = default;
};
inline constexpr AdSize AdSize::Banner{320, 50};

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdFailedToLoadEventArgs {
    std::string Message;
};

// What a rewarded video pays, as the network reports it.
struct Reward {
    std::string Type;
    double Amount = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Ends the object: it loads and shows nothing any more (an ad already on screen stays up).
    virtual void Destroy() = 0;

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;
};

// The SDK's single shared rewarded-video object (MobileAds::RewardBasedVideoAdInstance()).
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdStarted;
    Event<const Reward&> OnAdRewarded;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    // Shows the banner (once it has loaded) at its current position.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(AdPosition position) = 0;
    // Removes the banner for good; later calls on it do nothing.
    virtual void Destroy() = 0;

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;
};

// The SDK itself.
class MobileAds {
public:
    virtual ~MobileAds() = default;
    virtual void Initialize(std::string_view appId) = 0;
    [[nodiscard]] virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string_view adUnitId) = 0;
    [[nodiscard]] virtual RewardBasedVideoAd& RewardBasedVideoAdInstance() = 0;
    [[nodiscard]] virtual std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size,
                                                                       AdPosition position) = 0;
};

// The AdMob SDK of `world` (implemented by the runtime's test ad networks).
[[nodiscard]] MobileAds& admob(World& world);

}  // namespace cb::ads
