// Remote settings in a browser page: a JSON object of name to boolean, integer or text, fetched
// in the background from an address the page names (its own origin, or a server that allows
// it). Until it arrives, and when it cannot be had or read, every name reads as absent, with one
// warning line. A name holding another type reads as false, 0 or empty.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/log.h"
#include "platform/remote_settings.h"

namespace cb::browser {

using RemoteValue = std::variant<bool, int, std::string>;

class PageRemoteSettings : public RemoteSettings {
public:
    explicit PageRemoteSettings(Log& log) : log_(log) {}

    [[nodiscard]] bool get_bool(std::string_view name) const override;
    [[nodiscard]] int get_int(std::string_view name) const override;
    [[nodiscard]] std::string get_string(std::string_view name) const override;

    // Starts the fetch; the values change when it has arrived.
    void fetch(const std::string& url);
    // Takes a JSON object's text; false (one warning line, values kept) when it is not one.
    bool set_json(std::string_view text, std::string_view source);

private:
    Log& log_;
    std::map<std::string, RemoteValue, std::less<>> values_;
};

}  // namespace cb::browser
