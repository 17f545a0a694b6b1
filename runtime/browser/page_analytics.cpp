/*
 * Appends analytics events to the page's storage under numbered keys, so the queue outlives the
 * page. The constructor scans the keys already there to find where numbering goes on, and
 * custom_event() writes one JSON text under the next number, then tells the listener.
 */
#include "runtime/browser/page_analytics.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "runtime/browser/page_storage.h"

namespace cb::browser {

namespace {
constexpr std::string_view kPrefix = "citybus.analytics.";
}

PageAnalytics::PageAnalytics(Clock clock, Log& log) : clock_(std::move(clock)), log_(log) {
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max(), highest = -1;
    for (const auto& [key, value] : storage_entries(kPrefix)) {
        const std::string_view digits = std::string_view(key).substr(kPrefix.size());
        std::int64_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // A key whose ending is not wholly a number is passed over and does not affect the
        // numbering.
        if (error != std::errc{} || end != digits.data() + digits.size()) continue;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    // With keys 7, 8 and 9 stored, first_ becomes 7 and next_ 10, so queued() is 3. With none,
    // both stay 0.
    if (highest >= 0) {
        first_ = lowest;
        next_ = highest + 1;
    }
}

void PageAnalytics::custom_event(std::string_view name) { custom_event(name, {}); }

void PageAnalytics::custom_event(std::string_view name, const AnalyticsParams& params) {
    nlohmann::json event{{"t", clock_()}, {"name", std::string(name)}};
    if (!params.empty()) {
        nlohmann::json p = nlohmann::json::object();
        for (const auto& param : params) std::visit([&](const auto& v) { p[param.first] = v; }, param.second);
        event["params"] = std::move(p);
    }
    // The number advances only after a successful write, so a refused event leaves no gap and does
    // not reach the listener.
    if (!storage_set(std::string(kPrefix) + std::to_string(next_), event.dump())) {
        if (!warned_) log_.warning("the browser refuses to queue analytics events (storage full or denied)");
        warned_ = true;
        return;
    }
    ++next_;
    if (listener_) listener_(name, params);
}

}  // namespace cb::browser
