#include "runtime/browser/page_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// The entries come back as one text: key, NUL, value, NUL, and so on (keys and values are
// UTF-8 and hold no NUL of their own, which the game never writes).
// clang-format off
EM_JS(char*, cb_storage_entries, (const char* prefix, int* length), {
    const wanted = UTF8ToString(prefix);
    const nul = String.fromCharCode(0);
    let text = "";
    try {
        for (let i = 0; i < localStorage.length; ++i) {
            const key = localStorage.key(i);
            if (key === null || !key.startsWith(wanted)) continue;
            text += key + nul + localStorage.getItem(key) + nul;
        }
    } catch (e) {
        text = "";
    }
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    HEAP32[length >> 2] = size - 1;
    return out;
});
// clang-format on

// clang-format off
EM_JS(int, cb_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, cb_storage_remove, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

namespace cb::browser {

std::vector<std::pair<std::string, std::string>> storage_entries(std::string_view prefix) {
    int length = 0;
    char* text = cb_storage_entries(std::string(prefix).c_str(), &length);
    std::vector<std::pair<std::string, std::string>> entries;
    const std::string_view all(text, static_cast<std::size_t>(length));
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t key_end = all.find('\0', at);
        if (key_end == std::string_view::npos) break;
        const std::size_t value_end = all.find('\0', key_end + 1);
        if (value_end == std::string_view::npos) break;
        entries.emplace_back(all.substr(at, key_end - at), all.substr(key_end + 1, value_end - key_end - 1));
        at = value_end + 1;
    }
    std::free(text);
    return entries;
}

bool storage_set(std::string_view key, std::string_view value) {
    return cb_storage_set(std::string(key).c_str(), std::string(value).c_str()) != 0;
}

void storage_remove(std::string_view key) { cb_storage_remove(std::string(key).c_str()); }

}  // namespace cb::browser
