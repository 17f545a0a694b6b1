// A multicast event of an ad SDK: handlers subscribe with +=, the SDK raises it. Shared by the
// ad SDK headers (ads_admob.h, ads_ironsource.h). Handlers run on the main thread only, from the
// runtime's frame hook, never inside the SDK call that caused them.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace cb::ads {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Subscribes a handler. Subscribing twice means being called twice, as with the SDKs.
    Event& operator+=(Handler handler) {
        if (handler) handlers_.push_back(std::move(handler));
        return *this;
    }
    [[nodiscard]] std::size_t subscribers() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

    // Raised by the SDK. A handler that subscribes more handlers while the event is raised is
    // not called for this raise.
    void raise(Args... args) const {
        const auto copy = handlers_;
        for (const auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace cb::ads
