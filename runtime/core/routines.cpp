// Timed routines: coroutines resumed from the routine phase once their wait is over.
#include <algorithm>

#include "platform/assert.h"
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
    const std::size_t index = routines.size();
    routines.push_back({id, h, &owner});
    routines_by_owner[&owner].push_back(id);
    // Run to the first wait now. The slot may move while it runs (another routine can start, at
    // the back), but keeps its index: slots are swept only at the routine phase's end.
    routines[index].running = true;
    h.resume();
    RoutineSlot& slot = routines[index];
    CB_ASSERT(slot.id == id, "a routine's slot moved while it ran to its first wait");
    slot.running = false;
    if (h.done() || slot.stopped) {
        finish_slot(slot);
    } else {
        set_wait(slot);
    }
    return {id};
}

RoutineSlot* WorldState::find_routine(std::uint64_t id) {
    auto it = std::lower_bound(routines.begin(), routines.end(), id,
                               [](const RoutineSlot& s, std::uint64_t wanted) { return s.id < wanted; });
    return it != routines.end() && it->id == id ? &*it : nullptr;
}

void WorldState::stop_routine(RoutineHandle handle) {
    if (!handle) return;
    RoutineSlot* s = find_routine(handle.id);
    if (!s) return;
    s->stopped = true;
    if (!s->running) finish_slot(*s);
}

void WorldState::stop_routines_of(const Component& owner) {
    auto owned = routines_by_owner.find(&owner);
    if (owned == routines_by_owner.end()) return;
    // In start order, as they were started. Finishing one may end others (and change the index).
    const std::vector<std::uint64_t> ids = std::move(owned->second);
    routines_by_owner.erase(owned);
    for (std::uint64_t id : ids) {
        RoutineSlot* s = find_routine(id);
        if (!s || s->owner != &owner || s->stopped) continue;
        s->stopped = true;
        if (!s->running) finish_slot(*s);
    }
}

void WorldState::sweep_routines() {
    for (const RoutineSlot& s : routines) {
        if (s.handle) continue;
        auto owned = routines_by_owner.find(s.owner);
        if (owned == routines_by_owner.end()) continue;
        std::erase(owned->second, s.id);
        if (owned->second.empty()) routines_by_owner.erase(owned);
    }
    std::erase_if(routines, [](const RoutineSlot& s) { return !s.handle; });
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
    sweep_routines();
}

}  // namespace cb::detail
