/*
 * Polls the two panels once a frame and turns the first sighting of each as active into one
 * analytics call, using the level number read at start.
 */
#include "scenes/mission_events.h"

#include "mission/saved_keys.h"
#include "platform/prefs.h"

namespace citybus::scenes {

void mission_outcome_events::on_start() { level_ = world().prefs().get_int(saved_keys::Level); }

void mission_outcome_events::on_frame() {
    MyAnalytics* analytics = MyAnalytics::instance.get();
    // Leaves before either flag is set, so an outcome stays unreported until an instance exists.
    if (!analytics) return;
    if (const cb::Object* done = complete_panel.get(); done && done->active_self() && !cleared_) {
        cleared_ = true;
        analytics->Analytics__MissionClear(level_);
    }
    if (const cb::Object* fail = fail_panel.get(); fail && fail->active_self() && !failed_) {
        failed_ = true;
        analytics->Analytics__MissionFailed(level_);
    }
}

}  // namespace citybus::scenes
