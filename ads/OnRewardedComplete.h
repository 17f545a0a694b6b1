// OnRewardedComplete: the reward sink of every ad network. GiveReward() pays the armed
// coin reward ("FreeCash" 1) once: the flag is cleared before 1000 coins are added.
#pragma once

#include "platform/core.h"

class OnRewardedComplete : public cb::Component {
    CB_COMPONENT(OnRewardedComplete)
public:
    static inline cb::Ref<OnRewardedComplete> instance;

    void GiveReward();

    // What the adapters call: GiveReward() of the registered instance. Without one (a scene
    // that lacks it) the reward is not paid and one warning line says so.
    static void GiveRewardOfInstance(cb::World& world);

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
};
