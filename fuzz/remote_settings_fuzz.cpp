// Remote settings documents and the address check: any text is read or refused with a reason,
// and an accepted address is one the opener and the downloads may be given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/net/remote_settings_service.h"
#include "runtime/net/url.h"

namespace {

void check_address(std::string_view text) {
    std::string problem;
    const auto url = cb::runtime::parse_http_url(text, &problem);
    if (!url) {
        if (problem.empty()) std::abort();
        return;
    }
    if (url->scheme != "http" && url->scheme != "https") std::abort();
    if (url->host.empty() || url->port <= 0 || url->port > 65535 || url->target.empty() || url->target[0] != '/')
        std::abort();
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\x7f') std::abort();
    // What the client is pointed at reads back as the same place.
    const auto again = cb::runtime::parse_http_url(url->origin() + url->target);
    if (!again || again->host != url->host || again->port != url->port || again->target != url->target) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto table = cb::runtime::parse_remote_settings(text, problem);
    if (!table && problem.empty()) std::abort();
    if (table)
        for (const auto& [name, value] : *table)
            if (const auto* s = std::get_if<std::string>(&value)) check_address(*s);
    check_address(text);
    (void)cb::runtime::parse_remote_value(text);
    return 0;
}
