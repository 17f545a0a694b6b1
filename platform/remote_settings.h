// Remote settings: named booleans, integers and texts, read afresh on every read. An absent name
// (or one holding another type) reads as false, 0 or empty.
#pragma once

#include <string>
#include <string_view>

namespace cb {

class RemoteSettings {
public:
    virtual ~RemoteSettings() = default;
    [[nodiscard]] virtual bool get_bool(std::string_view name) const = 0;
    [[nodiscard]] virtual int get_int(std::string_view name) const = 0;
    [[nodiscard]] virtual std::string get_string(std::string_view name) const = 0;
};

}  // namespace cb
