// The preference store in a browser page: every key in the page's synchronous storage
// (page_storage.h), as "citybus.prefs.KEY" holding "i:" and the integer or "s:" and the text.
// Reads come from memory, loaded once at start. A write goes to the storage before it returns,
// so it is kept when the page is closed; when the browser refuses it (storage full or denied),
// the value is still kept in memory for this visit, so the game plays on, and one warning line
// says so (only the first refusal warns). A stored value that reads as neither is skipped with
// one warning line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/log.h"
#include "platform/prefs.h"
#include "runtime/browser/pref_text.h"

namespace cb::browser {

class PagePrefs : public Prefs {
public:
    using WriteListener = std::function<void(std::string_view key, const StoredValue& value)>;

    explicit PagePrefs(Log& log);

    [[nodiscard]] bool has_key(std::string_view key) const override;
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override;
    [[nodiscard]] std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
    void set_int(std::string_view key, std::int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;

    // Every key with its value, as the game last wrote it (stored or, after a refusal, not).
    [[nodiscard]] const std::unordered_map<std::string, StoredValue>& values() const { return values_; }
    // Whether a write was refused since the page opened (the page says so on screen, once).
    [[nodiscard]] bool storage_failed() const { return storage_failed_; }
    // Called after each write that reached the storage.
    void set_write_listener(WriteListener listener) { listener_ = std::move(listener); }

private:
    void write(std::string_view key, StoredValue value);

    Log& log_;
    std::unordered_map<std::string, StoredValue> values_;
    bool storage_failed_ = false;
    WriteListener listener_;
};

}  // namespace cb::browser
