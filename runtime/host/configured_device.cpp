/*
 * Converts between the command line's words and the enum values by scanning one table per enum in
 * either direction, so a word and its value are paired in a single place.
 */
#include "runtime/host/configured_device.h"

#include <array>
#include <utility>

namespace cb::runtime {
namespace {

constexpr std::array<std::pair<std::string_view, DevicePlatform>, 3> kPlatforms{{
    {"android", DevicePlatform::android},
    {"ios", DevicePlatform::ios},
    {"desktop", DevicePlatform::desktop},
}};

constexpr std::array<std::pair<std::string_view, Reachability>, 3> kReachabilities{{
    {"none", Reachability::none},
    {"carrier", Reachability::carrier_data},
    {"local", Reachability::local_network},
}};

// Compares whole strings, case included, and takes the first match: "ios" gives
// DevicePlatform::ios, while "iOS" matches no row and gives nullopt.
template <class T, std::size_t N>
std::optional<T> find_value(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view text) {
    for (const auto& [word, value] : table)
        if (word == text) return value;
    return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run. A value without a row
// gives an empty view, so a new enumerator needs a row to have a word.
template <class T, std::size_t N>
std::string_view find_word(const std::array<std::pair<std::string_view, T>, N>& table, T value) {
    for (const auto& [word, v] : table)
        if (v == value) return word;
    return {};
}

}  // namespace

std::optional<DevicePlatform> parse_platform(std::string_view text) { return find_value(kPlatforms, text); }
std::optional<Reachability> parse_reachability(std::string_view text) { return find_value(kReachabilities, text); }
std::string_view to_string(DevicePlatform platform) { return find_word(kPlatforms, platform); }
std::string_view to_string(Reachability reachability) { return find_word(kReachabilities, reachability); }

}  // namespace cb::runtime
