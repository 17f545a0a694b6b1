// Reading http and https addresses, for downloads and for the desktop's opener.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cb::runtime {

struct HttpUrl {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // a name, an IPv4 address or a bracketed IPv6 address ("[::1]")
    int port = 0;        // as written, else 80 or 443
    std::string target;  // path and query, at least "/"; the fragment is dropped
    // "scheme://host:port", as an HTTP client is pointed at.
    [[nodiscard]] std::string origin() const;
};

// Reads `text` as an absolute http or https address. Refused, with `problem` telling why:
// any other scheme (compared without regard to case), whitespace or control characters
// anywhere, a missing or malformed host or port, and a user name before the host (a
// "https://trusted.example@elsewhere" trick).
[[nodiscard]] std::optional<HttpUrl> parse_http_url(std::string_view text, std::string* problem = nullptr);

}  // namespace cb::runtime
