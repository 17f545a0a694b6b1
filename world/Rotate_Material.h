// Rotate_Material: scrolls the main texture of its object's own material along the vertical
// texture axis, in game time.
#pragma once

#include "platform/core.h"

class Rotate_Material : public cb::Component {
    CB_COMPONENT(Rotate_Material)
public:
    cb::Vec2 offset{0, 0};  // the scroll position, in texture lengths
    float speed = 0.5f;     // texture lengths per second

protected:
    void on_frame() override;
};
