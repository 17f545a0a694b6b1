// The level series scene's own part of a mission: once the mission controller has shown its
// result, the level is scored with 1 to 3 stars by its time and penalty, and the store's star
// total, the level's best and its series' unlock key are raised so that the level selection opens
// what the player has earned. Replaying a level adds only the stars it improves by.
#pragma once

#include "mission/GamePlayController.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "scenes/level_table.h"

namespace citybus::scenes {

class level_result : public cb::Component {
    CB_COMPONENT(level_result)
public:
    cb::Ref<GamePlayController> mission;
    LevelPlan plan;
    cb::Ref<cb::Text> stars_text;   // on the result panel
    cb::Ref<cb::Text> target_text;  // on the HUD

    bool scored_ = false;
    int stars_ = 0;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void score();
};

}  // namespace citybus::scenes
