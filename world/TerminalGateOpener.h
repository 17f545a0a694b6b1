// A two-leaf terminal gate that opens when the bus drives into its trigger volume and closes when
// the bus leaves it. The leaves are the animators on the object's first and second child.
#pragma once

#include "platform/animation.h"
#include "platform/core.h"
#include "platform/physics.h"

class TerminalGateOpener : public cb::Component {
    CB_COMPONENT(TerminalGateOpener)
public:
    cb::Ref<cb::Animator> Left_Gate;
    cb::Ref<cb::Animator> Right_Gate;
    bool isTriggerEntered = true;  // armed: closed and ready to open

protected:
    void on_start() override;
    void on_trigger_enter(cb::Collider& other) override;
    void on_trigger_exit(cb::Collider& other) override;

private:
    void set_leaves(bool open);
};
