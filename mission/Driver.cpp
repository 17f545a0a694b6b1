/*
 * Takes the animator once at start and, on each inverse kinematics pass, sets both hands to the
 * poses of two marker objects at weight 1.
 */
#include "mission/Driver.h"

void Driver::on_start() { _animator = object().get<cb::Animator>(); }

void Driver::on_ik_pass(int /*layer*/) {
    cb::Animator* animator = _animator.get();
    if (!animator) return;
    animator->set_ik_position_weight(cb::IkGoal::right_hand, 1);
    animator->set_ik_rotation_weight(cb::IkGoal::right_hand, 1);
    animator->set_ik_position_weight(cb::IkGoal::left_hand, 1);
    animator->set_ik_rotation_weight(cb::IkGoal::left_hand, 1);
    // The marker's pose is read afresh on each pass, so the hand follows a marker that moves with
    // the wheel.
    if (cb::Object* right = rightHandIKPostion.get()) {
        animator->set_ik_position(cb::IkGoal::right_hand, right->position());
        animator->set_ik_rotation(cb::IkGoal::right_hand, right->rotation());
    }
    if (cb::Object* left = leftHandIKPostion.get()) {
        animator->set_ik_position(cb::IkGoal::left_hand, left->position());
        animator->set_ik_rotation(cb::IkGoal::left_hand, left->rotation());
    }
}
