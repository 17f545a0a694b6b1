// Parts of the free-roam scene that no game component owns.
#pragma once

#include "platform/core.h"

namespace citybus::scenes {

// Moves its object onto the driven bus (the active object tagged "Player") when it starts, so that
// the traffic spawner keeps its cars around whichever bus the scene's controller picked.
class ride_on_player : public cb::Component {
    CB_COMPONENT(ride_on_player)
protected:
    void on_start() override;
};

}  // namespace citybus::scenes
