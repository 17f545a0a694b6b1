// Component operations: enabling, published operations, delayed calls and routines.
#include <algorithm>
#include <atomic>

#include "platform/log.h"
#include "runtime/core/world_state.h"

namespace cb {

// Numbering starts at 1, which leaves 0 unused. Relaxed order is enough because callers need only
// distinct numbers, not ordering with other memory.
std::uint32_t detail::next_type_number() {
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Component::~Component() = default;

World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The version moves for a component that has not woken too, but only a woken one is refreshed.
    // Without an object there is no world to tell.
    if (object_) ++runtime::internals(world()).structure_version;
    if (object_ && woken_) runtime::internals(world()).refresh(*this);
}

bool Component::active_and_enabled() const {
    return enabled_ && !destroying_ && object_ && object_->active_in_hierarchy();
}

const OperationTable& Component::operations() const {
    static const OperationTable none;
    return none;
}

namespace {
// A miss is logged here, so call and call_later just return false.
const Operation* lookup(const Component& c, std::string_view operation) {
    const Operation* op = c.operations().find(operation);
    if (!op)
        c.world().log().error(std::string(c.type_name()) + " on \"" + c.name() + "\" publishes no operation named \"" +
                              std::string(operation) + "\"");
    return op;
}
}  // namespace

bool Component::call_later(std::string_view operation, double seconds) {
    const Operation* op = lookup(*this, operation);
    if (!op) return false;
    runtime::internals(world()).schedule(*this, *op, detail::seconds_to_us(seconds));
    return true;
}

bool Component::call(std::string_view operation, const CallArgs& args) {
    const Operation* op = lookup(*this, operation);
    if (!op) return false;
    op->run(*this, args);
    return true;
}

void Component::cancel_delayed_calls() {
    auto& d = runtime::internals(world()).delayed;
    const auto* self = this;
    // Drops this component's calls and, in passing, those whose target is already gone.
    std::erase_if(d, [self](const detail::DelayedCall& c) {
        auto t = c.target.lock();
        return !t || t.get() == self;
    });
    // Erasing from the middle breaks the heap order that schedule and run_delayed_calls rely on,
    // so it is rebuilt.
    std::make_heap(d.begin(), d.end(), detail::DueLater{});
}

RoutineHandle Component::start_routine(Routine routine) {
    return runtime::internals(world()).start_routine(*this, std::move(routine));
}

void Component::stop_routine(RoutineHandle handle) {
    auto& s = runtime::internals(world());
    // A handle whose routine is no longer found skips the ownership check, so stopping a finished
    // routine does not trip the assertion.
    if (const auto* slot = s.find_routine(handle.id))
        CB_ASSERT(slot->owner == this, "a routine is stopped by a component that did not start it");
    s.stop_routine(handle);
}

void Component::stop_all_routines() { runtime::internals(world()).stop_routines_of(*this); }

}  // namespace cb
