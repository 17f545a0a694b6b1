/*
 * Turns the page address's query into a PageOptions. parse_query cuts the text at each '&' and
 * each piece at its first '=', and only then undoes the escapes in both halves, so an escaped
 * separator stays inside its name or value. An accepted value overwrites its field, so a repeated
 * name keeps the last one accepted.
 */
#include <charconv>

#include "app/web/page_options.h"

namespace citybus::web {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the address's escapes ("%2F", and '+' for a blank); a broken escape stays as written.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is '/'. The loop's own step passes the '%', the
            // extra two its digits.
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

PageOptions parse_query(std::string_view query) {
    PageOptions o;
    if (query.starts_with('?')) query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // With no further '&' the rest becomes empty, which ends the loop.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string name = unescape(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : unescape(pair.substr(eq + 1));
        if (name == "scene" && !value.empty()) {
            o.scene = value;
        } else if (name == "seed") {
            std::uint64_t seed = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
            // from_chars stops quietly at the first character it cannot use, so "12x" is refused
            // by the end check; a number too big for 64 bits is refused by the error.
            if (error == std::errc{} && end == value.data() + value.size() && !value.empty()) o.seed = seed;
        } else if (name == "device" && (value == "android" || value == "ios" || value == "desktop")) {
            o.device = value;
        } else if (name == "remote-settings") {
            o.remote_settings_url = value;
        } else if (name == "ads" && (value == "ready" || value == "none")) {
            o.ads_ready = value == "ready";
        } else if (name == "script") {
            o.script_url = value;
        }
    }
    return o;
}

}  // namespace citybus::web
