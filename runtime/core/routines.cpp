// Timed routines: coroutines resumed from the routine phase once their wait is over.
#include <algorithm>

#include "platform/log.h"
#include "runtime/core/world_state.h"

namespace cb::detail {

void WorldState::set_wait(RoutineSlot& slot) {
    const auto& p = slot.handle.promise();
    slot.wait = p.wait;
    slot.suspended_frame = frame;
    switch (p.wait) {
        case Routine::WaitKind::game:
            slot.until_us = game_us + p.wait_us;
            break;
        case Routine::WaitKind::real:
            slot.until_us = real_us + p.wait_us;
            break;
        case Routine::WaitKind::frame:
            slot.until_us = 0;
            break;
    }
}

void WorldState::finish_slot(RoutineSlot& slot) {
    if (!slot.handle) return;
    std::exception_ptr error = slot.handle.promise().error;
    slot.handle.destroy();
    slot.handle = nullptr;
    slot.stopped = true;
    if (error) std::rethrow_exception(error);  // a failing routine is a bug: never hide it
}

RoutineHandle WorldState::start_routine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (owner.destroying_ || !owner.object_->active_in_hierarchy_) {
        h.destroy();
        log().error("Routine not started: object \"" + owner.object_->name() + "\" is inactive");
        return {};
    }
    const std::uint64_t id = next_routine_id++;
    routines.push_back({id, h, &owner});
    // Run to the first wait now. The slot may move while it runs (another routine can start).
    routines.back().running = true;
    h.resume();
    auto it = std::find_if(routines.begin(), routines.end(), [id](const RoutineSlot& s) { return s.id == id; });
    it->running = false;
    if (h.done() || it->stopped) {
        finish_slot(*it);
    } else {
        set_wait(*it);
    }
    return {id};
}

void WorldState::stop_routine(RoutineHandle handle) {
    if (!handle) return;
    for (RoutineSlot& s : routines) {
        if (s.id != handle.id) continue;
        s.stopped = true;
        if (!s.running) finish_slot(s);
        return;
    }
}

void WorldState::stop_routines_of(const Component& owner) {
    for (RoutineSlot& s : routines) {
        if (s.owner != &owner || s.stopped) continue;
        s.stopped = true;
        if (!s.running) finish_slot(s);
    }
}

void WorldState::run_routines() {
    for (std::size_t i = 0; i < routines.size(); ++i) {
        RoutineSlot& slot = routines[i];
        if (slot.stopped || !slot.handle || slot.running) continue;
        if (slot.suspended_frame >= frame) continue;  // never twice in the frame it waited in
        bool due = false;
        switch (slot.wait) {
            case Routine::WaitKind::frame:
                due = true;
                break;
            case Routine::WaitKind::game:
                due = game_us >= slot.until_us;
                break;
            case Routine::WaitKind::real:
                due = real_us >= slot.until_us;
                break;
        }
        if (!due) continue;
        Routine::Handle h = slot.handle;
        slot.running = true;
        h.resume();
        RoutineSlot& after = routines[i];  // the vector may have grown while the routine ran
        after.running = false;
        if (h.done() || after.stopped) {
            finish_slot(after);
        } else {
            set_wait(after);
        }
    }
    std::erase_if(routines, [](const RoutineSlot& s) { return !s.handle; });
}

}  // namespace cb::detail
