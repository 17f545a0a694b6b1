// The route guide: a navigation agent that is dragged along with the bus and asked every frame
// for a path to the drop-off point. It stays off until the passengers have boarded.
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/navigation.h"

class AgentPath : public cb::Component {
    CB_COMPONENT(AgentPath)
public:
    std::string DestinationPointTag;  // tag carried by the drop-off point objects
    cb::Ref<cb::Object> goal;         // the destination, looked up when the path is enabled
    cb::Ref<cb::Object> Player;       // the bus; empty until the path is enabled
    cb::Ref<cb::NavAgent> agent;      // the guide agent on this object
    static inline cb::Ref<AgentPath> instance;

    // Turns the guidance on toward the active object tagged DestinationPointTag.
    void Enable_Path();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_start() override;
    void on_frame() override;
};
