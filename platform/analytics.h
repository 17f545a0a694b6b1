// Analytics custom events: a name alone, or a name with named parameters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace cb {

using AnalyticsValue = std::variant<std::int64_t, double, bool, std::string>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void custom_event(std::string_view name) = 0;
    virtual void custom_event(std::string_view name, const AnalyticsParams& params) = 0;
};

}  // namespace cb
