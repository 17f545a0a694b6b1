/*
 * Walks a new player through the first mission as a small state machine. Each frame on_frame adds
 * to the step's clock and asks step_done whether the world shows the step as finished; if so,
 * go_to enters the next one. Every change of step passes through go_to, which keeps the clock, the
 * panel, the text and the stored flag in agreement. The order of the Step enum is the order of the
 * hints.
 */
#include "scenes/first_run_hints.h"

#include <cmath>
#include <limits>

#include "mission/PassengerController.h"
#include "platform/prefs.h"
#include "scenes/interface.h"
#include "world/RayCastControllerScript.h"

namespace citybus::scenes {

void first_run_hints::on_start() {
    if (world().prefs().get_int(kFirstRunHintsKey) == 1) {
        // Set directly, not through go_to, since the flag is already stored; on_frame then returns
        // at once.
        step_ = Step::done;
        if (cb::Object* p = panel.get()) p->set_active(false);
        return;
    }
    go_to(Step::drive);
}

std::string first_run_hints::line(Step s) const {
    switch (s) {
        case Step::drive: {
            const cb::MobileControls* c = cb::MobileControls::instance.get();
            // Without a controls instance the mode counts as 0 and gets the arrow-button line.
            switch (c ? c->control_mode() : 0) {
                case 1:
                    return "Hold GO to drive and tilt the phone to steer";
                case 2:
                    return "Hold GO to drive and turn the wheel to steer";
                case 3:
                    return "Push the stick up to drive, left or right to steer";
                default:
                    return "Hold GO to drive, < and > to steer";
            }
        }
        case Step::find_stop:
            return "The yellow dot on the map is your stop";
        case Step::stop_on_it:
            return "Stop on the yellow marker, facing along the road";
        case Step::boarding:
            return "Hold still while the passengers get on";
        case Step::take_them:
            return "Follow the blue line to the green drop-off";
        case Step::done:
            break;
    }
    return {};
}

void first_run_hints::go_to(Step s) {
    step_ = s;
    // Each step's time limits count from its own start.
    step_seconds_ = 0;
    // Both ways to the end, the last hint running out and Dismiss, pass here, so the flag is
    // stored either way.
    if (s == Step::done) world().prefs().set_int(kFirstRunHintsKey, 1);
    if (cb::Object* p = panel.get(); p && p->active_self() != (s != Step::done)) p->set_active(s != Step::done);
    if (cb::Text* t = text.get()) t->text = line(s);
}

void first_run_hints::Dismiss() {
    if (step_ != Step::done) go_to(Step::done);
}

cb::VehicleController* first_run_hints::bus() const {
    cb::Object* b = world().find_with_tag("Player");
    return b ? b->get<cb::VehicleController>() : nullptr;
}

bool first_run_hints::door_open() {
    const RayCastControllerScript* detector = RayCastControllerScript::instance.get();
    return detector && detector->PassengerCanMove;
}

bool first_run_hints::step_done() const {
    const cb::VehicleController* v = bus();
    switch (step_) {
        case Step::drive:
            // With no bus tagged "Player" this hint stays up until it is dismissed.
            return v && v->speed() >= moving_kmh;
        case Step::find_stop: {
            // Seen for a moment at least: the first stop is often in sight from the start.
            if (door_open()) return true;
            const cb::Object* marker = world().find_with_tag("FrontTrigger");
            if (!v || !marker) return true;  // nothing left to find
            // Height is ignored: a marker 27 m across and 36 m ahead is exactly 45 m away and
            // counts as near, though not before least_seconds have passed. An open door has
            // already skipped that wait above.
            const cb::Vec3 d = marker->position() - v->object().position();
            return step_seconds_ >= least_seconds && std::hypot(d.x, d.z) <= near_stop;
        }
        case Step::stop_on_it:
            return door_open();
        case Step::boarding:
            return PassengerController::CanOutPoint_Enable;
        case Step::take_them:
            // Driving off ends the last hint, but not within its first 2 seconds; a bus standing
            // still, or none at all, ends it at last_seconds.
            return step_seconds_ >= last_seconds || (v && v->speed() >= moving_kmh && step_seconds_ >= 2);
        case Step::done:
            return false;
    }
    return false;
}

void first_run_hints::on_frame() {
    // This return also keeps the cast below within the enum: take_them plus one is done, the last
    // value.
    if (step_ == Step::done) return;
    step_seconds_ += world().frame_time();
    // Steps may be done together (a bus placed on its stop at once): each frame moves one on.
    if (step_done()) go_to(static_cast<Step>(static_cast<int>(step_) + 1));
    // The first line follows the control mode chosen meanwhile (the pause panel's choice).
    else if (step_ == Step::drive)
        if (cb::Text* t = text.get(); t && t->text != line(step_)) t->text = line(step_);
}

const cb::OperationTable& first_run_hints::operations() const {
    static const cb::OperationTable table{cb::op("Dismiss", &first_run_hints::Dismiss)};
    return table;
}

void build_first_run_hints(cb::World& w, cb::Object* hud) {
    // Under the objective, clear of the minimap's legend.
    cb::Object& panel = ui::panel(w, "HintPanel", hud, {{0, 80}, {470, 62}}, ui::colour::panel, true);
    // The component has its own object, apart from the panel that it hides.
    auto& hints = w.create("FirstRunHints").add<first_run_hints>();
    hints.panel = &panel;
    // Left empty here, because on_start fills it through go_to.
    hints.text = &ui::text(w, "HintText", &panel, {{-35, 0}, {380, 58}}, "", 20, ui::colour::gold);
    ui::button(w, "HintOkBtn", &panel, {{195, 0}, {62, 42}}, "OK", ui::colour::go, 20).bind(hints, "Dismiss");
}

}  // namespace citybus::scenes
