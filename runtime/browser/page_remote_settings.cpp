/*
 * Keeps a table of named values that is replaced as a whole each time a JSON object is accepted.
 * fetch() starts a background request and returns at once; its success callback passes the body to
 * set_json(), which can also be called directly with text from elsewhere. The getters only look at
 * the current table, so their answers change between calls once a request has completed.
 */
#include "runtime/browser/page_remote_settings.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace cb::browser {

// A missing name and a value of another type both end as a null pointer here, so the caller cannot
// tell either from a stored false.
bool PageRemoteSettings::get_bool(std::string_view name) const {
    const auto it = values_.find(name);
    const bool* b = it == values_.end() ? nullptr : std::get_if<bool>(&it->second);
    return b && *b;
}

// There is no conversion between types: a stored true or the text "5" reads as 0.
int PageRemoteSettings::get_int(std::string_view name) const {
    const auto it = values_.find(name);
    const int* i = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return i ? *i : 0;
}

std::string PageRemoteSettings::get_string(std::string_view name) const {
    const auto it = values_.find(name);
    const std::string* s = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

bool PageRemoteSettings::set_json(std::string_view text, std::string_view source) {
    // With exceptions turned off, bad text gives a discarded value, which is not an object and so
    // fails the same test as an array or a bare number.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        log_.warning("the remote settings from " + std::string(source) + " are not a JSON object; kept as they were");
        return false;
    }
    // Built apart from values_ and swapped in at the end, so names absent from the new object
    // disappear instead of lingering from the previous one.
    std::map<std::string, RemoteValue, std::less<>> values;
    for (const auto& [name, value] : j.items()) {
        if (value.is_boolean()) {
            // An entry of any other kind is dropped without a warning: 1.5, null, a nested object,
            // or 2147483648, which is one past the largest int.
            values[name] = value.get<bool>();
        } else if (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
            values[name] = value.get<int>();
        } else if (value.is_string()) {
            values[name] = value.get<std::string>();
        }
    }
    values_ = std::move(values);
    return true;
}

namespace {
// Carries what the callbacks need beyond fetch()'s return. It holds plain pointers, so the
// settings object and its log must still exist when the request ends.
struct FetchContext {
    PageRemoteSettings* settings;
    Log* log;
    std::string url;
};
}  // namespace

void PageRemoteSettings::fetch(const std::string& url) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = 20'000;
    // Owned by the request from here on; whichever callback runs deletes it, after its last use of
    // the address.
    attr.userData = new FetchContext{this, &log_, url};
    attr.onsuccess = [](emscripten_fetch_t* f) {
        auto* c = static_cast<FetchContext*>(f->userData);
        // The body is not NUL-terminated text, so its length comes from the byte count. It must be
        // parsed before the fetch is closed, which frees it.
        c->settings->set_json(std::string_view(f->data, static_cast<std::size_t>(f->numBytes)), c->url);
        delete c;
        emscripten_fetch_close(f);
    };
    attr.onerror = [](emscripten_fetch_t* f) {
        auto* c = static_cast<FetchContext*>(f->userData);
        c->log->warning("the remote settings cannot be fetched from " + c->url + " (HTTP " + std::to_string(f->status) +
                        "); kept as they were");
        delete c;
        emscripten_fetch_close(f);
    };
    emscripten_fetch(&attr, url.c_str());
}

}  // namespace cb::browser
