// The analytics queue in a browser page: each event in the page's synchronous storage as
// "citybus.analytics.N" (N counting up from the oldest kept), a JSON object with the simulated
// time, the name and the parameters, kept until a sender takes it. A refused write (storage full
// or denied) loses that event with one warning line for the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/analytics.h"
#include "platform/log.h"

namespace cb::browser {

class PageAnalytics : public Analytics {
public:
    using Clock = std::function<double()>;  // seconds of the game's run
    using EventListener = std::function<void(std::string_view name, const AnalyticsParams& params)>;

    PageAnalytics(Clock clock, Log& log);

    void custom_event(std::string_view name) override;
    void custom_event(std::string_view name, const AnalyticsParams& params) override;

    [[nodiscard]] std::int64_t queued() const { return next_ - first_; }
    void set_event_listener(EventListener listener) { listener_ = std::move(listener); }

private:
    Clock clock_;
    Log& log_;
    std::int64_t first_ = 0;  // the oldest event's number
    std::int64_t next_ = 0;   // the number the next event gets
    bool warned_ = false;
    EventListener listener_;
};

}  // namespace cb::browser
