// Walks a passenger figure to its target at the bus once the door has opened. The navigation
// agent moves the figure; the character mover turns and animates it from the agent's velocity.
#pragma once

#include "platform/character.h"
#include "platform/core.h"
#include "platform/navigation.h"

class PassengerWalker : public cb::Component {
    CB_COMPONENT(PassengerWalker)
public:
    cb::Ref<cb::Object> target;             // where the figure walks; the "Target" object if unset
    cb::Ref<cb::NavAgent> agent;            // the first agent on the figure or its children
    cb::Ref<cb::CharacterMover> character;  // the figure's mover

protected:
    void on_start() override;
    void on_frame() override;
};
