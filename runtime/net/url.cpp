/*
 * Turns address text into the parts an HTTP request needs, or into a reason for refusal. The
 * parser makes one pass from left to right: it checks the bytes, cuts off the scheme, then splits
 * the rest at the end of the authority, and reads host and port from one half and the target from
 * the other. The cutting is done on views into the caller's text, but the result holds its own
 * strings. Nothing is shared between calls.
 */
#include "runtime/net/url.h"

#include <algorithm>
#include <charconv>

namespace cb::runtime {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

// Writes the reason on failure alone, so after a successful parse the caller's string still holds
// whatever it held before.
std::optional<HttpUrl> refuse(std::string* problem, const char* why) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
}

}  // namespace

std::string HttpUrl::origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

std::optional<HttpUrl> parse_http_url(std::string_view text, std::string* problem) {
    if (text.empty()) return refuse(problem, "the address is empty");
    if (std::any_of(text.begin(), text.end(), [](char c) {
            // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be
            // negative and count as a control character.
            const auto b = static_cast<unsigned char>(c);
            return b <= 0x20 || b == 0x7f;
        }))
        return refuse(problem, "the address holds whitespace or a control character");

    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0]))
        return refuse(problem, "the address has no scheme");
    std::string scheme;
    for (char c : text.substr(0, colon)) scheme += lower(c);
    if (scheme != "http" && scheme != "https") return refuse(problem, "only http and https addresses are allowed");

    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return refuse(problem, "the address has no host");
    rest.remove_prefix(2);

    const std::size_t authority_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authority_end);
    std::string_view after = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    if (authority.find('@') != std::string_view::npos)
        return refuse(problem, "addresses with a user name are not allowed");

    HttpUrl url;
    url.scheme = scheme;
    std::string_view port_text;
    // The brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives
    // host "[::1]" and port text "8080". The characters inside are checked, not their arrangement.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return refuse(problem, "the address has a malformed host");
        const std::string_view inside = authority.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) { return is_hex(c) || c == ':' || c == '.'; }))
            return refuse(problem, "the address has a malformed host");
        url.host = std::string(authority.substr(0, close + 1));
        const std::string_view tail = authority.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') return refuse(problem, "the address has a malformed host");
            port_text = tail.substr(1);
        }
    } else {
        const std::size_t port_colon = authority.find(':');
        const std::string_view host = authority.substr(0, port_colon);
        if (host.empty()) return refuse(problem, "the address has no host");
        if (!std::all_of(host.begin(), host.end(), [](char c) {
                return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' ||
                       static_cast<unsigned char>(c) >= 0x80;  // a name in UTF-8
            }))
            return refuse(problem, "the address has a malformed host");
        url.host = std::string(host);
        if (port_colon != std::string_view::npos) port_text = authority.substr(port_colon + 1);
    }

    url.port = scheme == "https" ? 443 : 80;
    if (!port_text.empty()) {
        int port = 0;
        const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        // from_chars stops at the first character it can't use, so "80x" yields 80 and is caught
        // by the end check; "70000" fits an int and is caught by the range.
        if (ec != std::errc{} || end != port_text.data() + port_text.size() || port < 1 || port > 65535 ||
            !is_digit(port_text.front()))
            return refuse(problem, "the address has a malformed port");
        url.port = port;
    }

    after = after.substr(0, after.find('#'));
    // A target must start with a slash: "?q=1#top" loses its fragment and becomes "/?q=1", and an
    // empty rest becomes "/".
    if (after.empty() || after.front() != '/') url.target = "/";
    url.target += std::string(after);
    return url;
}

}  // namespace cb::runtime
