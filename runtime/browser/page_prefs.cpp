/*
 * Keeps the preferences in a map that answers the reads, and passes writes on to the page's
 * storage. The constructor fills the map from the stored texts through decode_pref(); both setters
 * go through write(), which encodes the value, tries the storage and then updates the map whatever
 * the outcome.
 */
#include "runtime/browser/page_prefs.h"

#include "runtime/browser/page_storage.h"

namespace cb::browser {

namespace {
constexpr std::string_view kPrefix = "citybus.prefs.";
}

PagePrefs::PagePrefs(Log& log) : log_(log) {
    for (auto& [key, text] : storage_entries(kPrefix)) {
        // The map holds bare names; the prefix exists only in the storage, where it keeps these
        // keys apart from the analytics queue's.
        const std::string name = key.substr(kPrefix.size());
        if (std::optional<StoredValue> value = decode_pref(text))
            values_.insert_or_assign(name, std::move(*value));
        else
            log_.warning("the stored preference \"" + name + "\" is unreadable and is skipped");
    }
}

bool PagePrefs::has_key(std::string_view key) const { return values_.contains(std::string(key)); }

std::int32_t PagePrefs::get_int(std::string_view key, std::int32_t fallback) const {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return fallback;
    // A value stored as text is not converted: asking for it as an integer gives the fallback, and
    // get_string() treats integers likewise.
    const auto* i = std::get_if<std::int32_t>(&it->second);
    return i ? *i : fallback;
}

std::string PagePrefs::get_string(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::string(fallback);
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(fallback);
}

void PagePrefs::set_int(std::string_view key, std::int32_t value) { write(key, value); }

void PagePrefs::set_string(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void PagePrefs::write(std::string_view key, StoredValue value) {
    // The value must be encoded before it is moved into the map below. The storage is tried again
    // on every write, even after a refusal.
    const bool stored = storage_set(std::string(kPrefix) + std::string(key), encode_pref(value));
    if (!stored && !storage_failed_) {
        storage_failed_ = true;
        log_.warning(
            "the browser refuses to store the game's progress (storage full or denied): it is kept only "
            "until the page is closed");
    }
    auto& slot = values_[std::string(key)];
    slot = std::move(value);
    // Runs after the map is updated, so a listener that reads the preference back sees the new
    // value.
    if (stored && listener_) listener_(key, slot);
}

}  // namespace cb::browser
