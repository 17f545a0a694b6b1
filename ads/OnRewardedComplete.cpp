/*
 * Pays the reward for a watched ad through one registered instance, which on_wake() picks and
 * GiveRewardOfInstance() forwards to.
 */
#include "ads/OnRewardedComplete.h"
#include "mission/saved_keys.h"

#include "platform/log.h"
#include "platform/prefs.h"

void OnRewardedComplete::on_wake() {
    // A second sink destroys its whole object, not just this component.
    if (instance && instance.get() != this) {
        world().destroy(object());
        return;
    }
    instance = this;
}

void OnRewardedComplete::GiveReward() {
    cb::Prefs& prefs = world().prefs();
    // Any value but 1, a missing key included, means that no reward is armed.
    if (prefs.get_int(saved_keys::FreeCash, 0) != 1) return;
    prefs.set_int(saved_keys::FreeCash, 0);
    saved_keys::pay_rewarded_ad(prefs);
}

void OnRewardedComplete::GiveRewardOfInstance(cb::World& world) {
    if (OnRewardedComplete* sink = instance.get()) {
        sink->GiveReward();
        return;
    }
    world.log().warning("OnRewardedComplete is not registered: the reward is not paid");
}

const cb::OperationTable& OnRewardedComplete::operations() const {
    static const cb::OperationTable table{cb::op("GiveReward", &OnRewardedComplete::GiveReward)};
    return table;
}
