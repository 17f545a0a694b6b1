// MyAnalytics: the one place that names the game's custom analytics events.
#pragma once

#include "platform/core.h"

class MyAnalytics : public cb::Component {
    CB_COMPONENT(MyAnalytics)
public:
    static inline cb::Ref<MyAnalytics> instance;

    void Analytics_GameStart();
    void Analytics__CrossPromo();
    void Analytics__MissionFailed(int Level);
    void Analytics__MissionClear(int Level);

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
};
