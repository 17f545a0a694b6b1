// What the menu's three files share: reading the scene's decimal texts and showing objects.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core.h"

namespace menu_parts {

// Decimal text as the scenes write numbers: an optional sign and digits, blanks around them
// allowed, within the 32-bit range. Anything else is no number.
inline std::optional<std::int32_t> parse_decimal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

inline void set_shown(const cb::Ref<cb::Object>& object, bool shown) {
    if (cb::Object* o = object.get()) o->set_active(shown);
}

inline cb::Object* child_of(cb::Object* parent, std::size_t index) {
    return parent && index < parent->child_count() ? parent->child(index) : nullptr;
}

inline void set_child_shown(cb::Object* parent, std::size_t index, bool shown) {
    if (cb::Object* c = child_of(parent, index)) c->set_active(shown);
}

}  // namespace menu_parts
