// The persistent preference store: a flat map from case-sensitive keys to 32-bit integers or
// strings. Reads are served from memory; a write is durable before it returns and visible to the
// very next read, in any scene and after a restart. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cb {

class Prefs {
public:
    virtual ~Prefs() = default;
    [[nodiscard]] virtual bool has_key(std::string_view key) const = 0;
    // The integer under `key`, or `fallback` when it is absent or holds a string.
    [[nodiscard]] virtual std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const = 0;
    // The string under `key`, or `fallback` when it is absent or holds an integer.
    [[nodiscard]] virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    // False once the store cannot keep what is written (its folder is read-only or full): the
    // game plays on with what could be read, and tells the player that progress is not kept.
    [[nodiscard]] virtual bool saves() const { return true; }
};

}  // namespace cb
