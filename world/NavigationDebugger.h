// Draws the guide agent's current path as a line over the map; hides the line while the agent
// has no path.
#pragma once

#include "platform/core.h"
#include "platform/navigation.h"
#include "platform/ui.h"

class NavigationDebugger : public cb::Component {
    CB_COMPONENT(NavigationDebugger)
public:
    cb::Ref<cb::NavAgent> agenttoDebug;      // the agent whose path is drawn
    cb::Ref<cb::LineRenderer> linerenderer;  // the line on this object

protected:
    void on_start() override;
    void on_frame() override;
};
