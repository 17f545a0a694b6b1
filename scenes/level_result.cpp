/*
 * Scores a mission once its completion panel appears and records the result. on_frame waits for
 * the panel, then score works out the stars, updates the stored best and total, opens the next
 * level and shows the result.
 */
#include "scenes/level_result.h"

#include <algorithm>
#include <cstdio>

#include "menu/Menu_Manager.h"
#include "platform/prefs.h"

namespace citybus::scenes {

namespace {

std::string clock_text(int seconds) {
    char s[16];
    // 125 seconds gives "02:05".
    std::snprintf(s, sizeof s, "%02d:%02d", seconds / 60, seconds % 60);
    return s;
}

}  // namespace

void level_result::on_start() {
    if (cb::Text* t = target_text.get())
        t->text = "SERIES " + std::to_string(plan.series + 1) + " LEVEL " + std::to_string(plan.level + 1) +
                  "   3 STARS IN " + clock_text(plan.target_seconds);
}

void level_result::on_frame() {
    const GamePlayController* m = mission.get();
    if (scored_ || !m) return;
    const cb::Object* done = m->CompletePanel.get();
    if (done && done->active_self()) score();
}

void level_result::score() {
    // The panel stays active over later frames, so this flag keeps the level from being scored
    // again.
    scored_ = true;
    const GamePlayController& m = *mission.get();
    stars_ = level_stars(plan, static_cast<int>(m.stuntmode_timer), m.Palenty);
    cb::Prefs& prefs = world().prefs();
    const std::string best_key = level_stars_key(plan.series, plan.level);
    const int best = prefs.get_int(best_key);
    if (stars_ > best) {
        // Only the gain is added: going from a best of 1 to 3 stars raises the total by 2.
        prefs.set_int("TotalStars", prefs.get_int("TotalStars") + stars_ - best);
        prefs.set_int(best_key, stars_);
    }
    // The next level of the series opens.
    const std::string unlock_key = "UnlockLevel" + std::to_string(plan.series);
    // The last level has no successor, so the index stops there.
    const int next = std::min(plan.level + 1, kLevelsInSeries - 1);
    // Replaying an early level must not lock later ones again.
    if (prefs.get_int(unlock_key) < next) prefs.set_int(unlock_key, next);
    // Two stars read "**-   2 STARS"; the padding needs stars_ to lie within 0 to 3.
    if (cb::Text* t = stars_text.get())
        t->text = std::string(static_cast<std::size_t>(stars_), '*') + std::string(3 - stars_, '-') + "   " +
                  std::to_string(stars_) + (stars_ == 1 ? " STAR" : " STARS");
    // Back in the menu, the level selection is where the player goes on.
    Menu_Manager::isLevelSelection = true;
}

}  // namespace citybus::scenes
