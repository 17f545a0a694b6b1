/*
 * Turns the bus's enter and exit events into a pair of opposite animator flags on both leaves. An
 * enter acts only while armed and then disarms the gate; an exit re-arms it and closes the leaves
 * unconditionally.
 */
#include "world/TerminalGateOpener.h"

void TerminalGateOpener::on_start() {
    // A missing child leaves its reference unset, and set_leaves skips that leaf.
    if (object().child_count() > 0) Left_Gate = object().child(0)->get<cb::Animator>();
    if (object().child_count() > 1) Right_Gate = object().child(1)->get<cb::Animator>();
}

void TerminalGateOpener::set_leaves(bool open) {
    cb::Animator* left = Left_Gate.get();
    cb::Animator* right = Right_Gate.get();
    if (left) left->set_bool("DoorOpen", open);
    if (right) right->set_bool("DoorOpen", open);
    if (left) left->set_bool("DoorClose", !open);
    if (right) right->set_bool("DoorClose", !open);
}

void TerminalGateOpener::on_trigger_enter(cb::Collider& other) {
    if (!other.object().compare_tag("Bus") || !isTriggerEntered) return;
    set_leaves(true);
    isTriggerEntered = false;
}

void TerminalGateOpener::on_trigger_exit(cb::Collider& other) {
    if (!other.object().compare_tag("Bus")) return;
    isTriggerEntered = true;
    set_leaves(false);
}
