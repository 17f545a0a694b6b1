// The page's synchronous storage (the browser's localStorage): what the preference store and the
// analytics queue keep. A write is in the browser's storage when the call returns and is there
// after the page is closed and opened again; a full or denied storage makes the write fail.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb::browser {

// Every stored key that starts with `prefix`, with its value, in no particular order.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> storage_entries(std::string_view prefix);
// False when the browser refused the write (storage full, or storage denied to the page).
[[nodiscard]] bool storage_set(std::string_view key, std::string_view value);
void storage_remove(std::string_view key);

}  // namespace cb::browser
