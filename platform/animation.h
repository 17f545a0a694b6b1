// Animators: integer, boolean, float and trigger parameters that drive an object's animation,
// and hand inverse kinematics set from the inverse-kinematics pass.
#pragma once

#include <map>
#include <string>

#include "platform/core.h"

namespace cb {

enum class IkGoal { left_hand, right_hand, left_foot, right_foot };

class Animator : public Component {
    CB_COMPONENT(Animator)
public:
    void set_integer(const std::string& name, int value) { ints_[name] = value; }
    [[nodiscard]] int get_integer(const std::string& name) const;
    void set_bool(const std::string& name, bool value) { bools_[name] = value; }
    [[nodiscard]] bool get_bool(const std::string& name) const;
    void set_float(const std::string& name, float value) { floats_[name] = value; }
    [[nodiscard]] float get_float(const std::string& name) const;

    // Hand and foot goals, valid for the frame they are set in (call from on_ik_pass).
    void set_ik_position(IkGoal goal, Vec3 position);
    void set_ik_rotation(IkGoal goal, Quat rotation);
    void set_ik_position_weight(IkGoal goal, float weight);
    void set_ik_rotation_weight(IkGoal goal, float weight);
    struct IkTarget {
        Vec3 position{};
        Quat rotation{};
        float position_weight = 0;
        float rotation_weight = 0;
    };
    [[nodiscard]] const IkTarget& ik(IkGoal goal) const { return ik_[static_cast<int>(goal)]; }

    int layers = 1;  // inverse-kinematics calls per frame

private:
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    IkTarget ik_[4];
};

}  // namespace cb
