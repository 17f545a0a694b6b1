// Example_Runtime: paints scenery meshes onto surfaces while the game runs. While the key P is
// held it paints one stroke where the pointer points, then waits the painter's stroke delay and
// one more frame.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/math.h"
#include "platform/painter.h"
#include "platform/physics.h"

class Example_Runtime : public cb::Component {
    CB_COMPONENT(Example_Runtime)
public:
    cb::Ref<cb::MeshPainter> mb;
    cb::Ray paintRay;
    cb::RayHit hit;
    std::vector<cb::Ref<cb::Object>> exampleCubes = std::vector<cb::Ref<cb::Object>>(2);

    cb::Routine PaintExampleCubes();

protected:
    void on_start() override;
};
