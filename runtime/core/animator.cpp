// The animator's parameters and inverse-kinematics goals, which the game sets and reads.
#include "platform/animation.h"

namespace cb {

// A name that was never set reads as 0, the same answer as a stored 0, so a caller cannot tell the
// two apart.
int Animator::get_integer(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
bool Animator::get_bool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::get_float(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
// The goal's enum value is the index into ik_, so the enumerators must stay within its size. Each
// setter changes one field and leaves the goal's others as they were.
void Animator::set_ik_position(IkGoal goal, Vec3 position) { ik_[static_cast<int>(goal)].position = position; }
void Animator::set_ik_rotation(IkGoal goal, Quat rotation) { ik_[static_cast<int>(goal)].rotation = rotation; }
void Animator::set_ik_position_weight(IkGoal goal, float weight) {
    ik_[static_cast<int>(goal)].position_weight = weight;
}
void Animator::set_ik_rotation_weight(IkGoal goal, float weight) {
    ik_[static_cast<int>(goal)].rotation_weight = weight;
}

}  // namespace cb
