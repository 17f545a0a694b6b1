// How the page's preference store writes a value into the browser's storage: "i:" and the
// integer in decimal, or "s:" and the text as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cb::browser {

using StoredValue = std::variant<std::int32_t, std::string>;

[[nodiscard]] std::string encode_pref(const StoredValue& value);
// The value read back from its text; none when the text is neither form (another program's
// entry, or one cut short), or the integer does not fit 32 bits.
[[nodiscard]] std::optional<StoredValue> decode_pref(std::string_view text);

}  // namespace cb::browser
