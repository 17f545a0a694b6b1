// TestAds: the ad settings debug panel. Two seconds after it starts it shows the
// three remote ad settings as the mediation reads them; it changes nothing.
#pragma once

#include "platform/core.h"
#include "platform/ui.h"

class TestAds : public cb::Component {
    CB_COMPONENT(TestAds)
public:
    static inline cb::Ref<TestAds> instance;  // the latest one that started

    cb::Ref<cb::Text> adscheck;
    cb::Ref<cb::Text> InterstitialPriority;
    cb::Ref<cb::Text> RewardedPriority;

    void Wait();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
};
