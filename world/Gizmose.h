// Gizmose: an editing aid. While its object is selected in a scene editor, the editor draws a
// solid red sphere of radius 1 at the object's position; the running game does nothing with it.
#pragma once

#include "platform/core.h"
#include "platform/math.h"

class Gizmose : public cb::Component {
    CB_COMPONENT(Gizmose)
public:
    struct Marker {
        cb::Vec3 center{};
        float radius = 1;
        cb::Color color{1, 0, 0, 1};
        bool solid = true;
    };
    // What an editor draws for the selected object.
    [[nodiscard]] Marker selected_marker() const;
};
