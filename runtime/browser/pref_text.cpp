/*
 * Converts a stored preference to tagged text and back; the two-character tag tells decode_pref()
 * which type to restore.
 */
#include "runtime/browser/pref_text.h"

#include <charconv>

namespace cb::browser {

std::string encode_pref(const StoredValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return "i:" + std::to_string(*i);
    return "s:" + std::get<std::string>(value);
}

std::optional<StoredValue> decode_pref(std::string_view text) {
    if (text.starts_with("s:")) return StoredValue{std::string(text.substr(2))};
    if (!text.starts_with("i:")) return std::nullopt;
    const std::string_view digits = text.substr(2);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must be one number: "i:-12" gives -12, while "i:12x" stops early and "i:" has
    // no digits, so both give none.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return StoredValue{value};
}

}  // namespace cb::browser
