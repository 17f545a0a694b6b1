// Reports the mission's outcome to analytics: "MissionClear" when the result panel opens and
// "MissionFailed" when the fail panel opens, each once a mission, with the mission's "Level" as
// it stood when the scene started (the completed mission has already moved the stored value on).
#pragma once

#include "platform/core.h"
#include "promo/MyAnalytics.h"

namespace citybus::scenes {

class mission_outcome_events : public cb::Component {
    CB_COMPONENT(mission_outcome_events)
public:
    cb::Ref<cb::Object> complete_panel;
    cb::Ref<cb::Object> fail_panel;

protected:
    void on_start() override;
    void on_frame() override;

private:
    int level_ = 0;
    bool cleared_ = false;
    bool failed_ = false;
};

}  // namespace citybus::scenes
