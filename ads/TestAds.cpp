/*
 * Writes three remote ad settings into text labels. on_start() registers the panel and schedules
 * Wait(), which takes the setting names from AdsLoader and their values from the remote settings.
 */
#include "ads/TestAds.h"

#include <string>

#include "ads/AdsLoader.h"
#include "platform/log.h"
#include "platform/remote_settings.h"

void TestAds::on_start() {
    cb::register_last(instance, this);
    call_later("Wait", 2);
}

void TestAds::Wait() {
    AdsLoader* loader = AdsLoader::instance.get();
    if (!loader) {
        world().log().warning("TestAds: no AdsLoader is registered; the ad settings cannot be shown");
        return;
    }
    const cb::RemoteSettings& remote = world().remote();
    // Each label is optional and is skipped on its own when unset. A setting named "ads" that is
    // on reads "ads True".
    if (cb::Text* t = adscheck.get())
        t->text = loader->AdsOnOff + (remote.get_bool(loader->AdsOnOff) ? " True" : " False");
    if (cb::Text* t = InterstitialPriority.get())
        t->text = loader->InterstitialPriority + " " + std::to_string(remote.get_int(loader->InterstitialPriority));
    if (cb::Text* t = RewardedPriority.get())
        t->text = loader->RewardedPriority + " " + std::to_string(remote.get_int(loader->RewardedPriority));
}

const cb::OperationTable& TestAds::operations() const {
    static const cb::OperationTable table{cb::op("Wait", &TestAds::Wait)};
    return table;
}
