// The ad-inventory file: any text is read, or refused with std::invalid_argument (which the
// simulator reports as a bad argument); anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "runtime/ads/ad_network_hub.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)cb::runtime::parse_ad_inventory(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
