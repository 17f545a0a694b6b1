#include "platform/physics.h"

namespace cb {

Vec3 BoxCollider::world_center() const { return object().transform_point(center); }

}  // namespace cb
