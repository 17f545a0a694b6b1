// Remote settings: a JSON object of name to boolean, integer or text.
//
// Three layers, read in this order: values set while running (the simulator's set-remote), then
// the remote answer (fetched, or its cached copy from the last run), then the local file
// (--remote-settings). A name absent from a layer falls through to the next one.
//
// Every read looks the name up afresh, so a fetched answer takes effect on the next read. A
// malformed file or answer, or an unreachable source, keeps the values that were there and is one
// warning line. The fetch runs on its own thread; its warnings wait in a queue until poll(), so
// that the log is only ever written from the main thread.
//
// Integers are kept as written; one outside the 32-bit range reads as 0 from get_int, the same
// as an absent name, with nothing logged (reads happen every frame).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/log.h"
#include "platform/remote_settings.h"
#include "runtime/net/http_get.h"

namespace cb::runtime {

using RemoteValue = std::variant<bool, std::int64_t, std::string>;
using RemoteTable = std::map<std::string, RemoteValue, std::less<>>;

// Reads a settings document. Anything but an object whose values are all booleans, integers or
// strings is malformed: nullopt, with `problem` telling why.
[[nodiscard]] std::optional<RemoteTable> parse_remote_settings(std::string_view text, std::string& problem);
// Reads a settings file named at start; throws std::runtime_error naming the file and the
// problem when it cannot be read or is malformed.
[[nodiscard]] RemoteTable read_remote_settings_file(const std::filesystem::path& path);
// The simulator's value words: "true" and "false" are booleans, a decimal integer (optional
// leading '-') that fits 64 bits is an integer, anything else is text.
[[nodiscard]] RemoteValue parse_remote_value(std::string_view text);

struct RemoteSettingsOptions {
    std::chrono::seconds timeout{5};                  // connecting, and each read and write
    std::chrono::milliseconds total_timeout{30'000};  // the whole fetch
    std::size_t max_answer_bytes = 1u << 20;          // a longer answer is a failed fetch
    std::string ca_cert_file;                         // trusted certificates for https; empty: the system's
};

class RemoteSettingsService : public RemoteSettings {
public:
    static constexpr const char* kCacheFile = "remote-settings.json";

    // Loads `cache_dir`/remote-settings.json when it exists (one warning if it is malformed).
    // An empty path: no cached copy is read (runs that take their settings from a file only).
    explicit RemoteSettingsService(Log& log, const std::filesystem::path& cache_dir = {});
    RemoteSettingsService(Log& log, const std::filesystem::path& cache_dir, RemoteSettingsOptions options);
    // Stops a fetch in flight and joins its thread.
    ~RemoteSettingsService() override;
    RemoteSettingsService(const RemoteSettingsService&) = delete;
    RemoteSettingsService& operator=(const RemoteSettingsService&) = delete;

    [[nodiscard]] bool get_bool(std::string_view name) const override;
    [[nodiscard]] int get_int(std::string_view name) const override;
    [[nodiscard]] std::string get_string(std::string_view name) const override;
    // The value a read would see, or nullopt.
    [[nodiscard]] std::optional<RemoteValue> find(std::string_view name) const;
    // Every name a read would find, with the value it would see.
    [[nodiscard]] RemoteTable values() const;

    // Replaces the local file's layer. Returns false (one warning, nothing changed) when the file
    // cannot be read or is malformed.
    bool load_file(const std::filesystem::path& path);
    // Replaces the local file's layer with values already read.
    void set_file_values(RemoteTable values);
    // Fetches `url` in the background; a good answer replaces the remote layer and is written durably to
    // `cache_dir`/remote-settings.json. A fetch still running is waited for first. A refused
    // address is one warning at once, and nothing starts.
    void start_fetch(const std::string& url, std::filesystem::path cache_dir);
    [[nodiscard]] bool fetch_in_progress() const { return fetching_.load(std::memory_order_acquire); }
    // Writes the fetch thread's warnings to the log. Main thread, once a frame.
    void poll();

    // Overrides one name with a value read by parse_remote_value.
    void set(std::string_view name, std::string_view value_text);

private:
    std::optional<RemoteValue> lookup(std::string_view name) const;  // mutex_ held
    void fetch(const HttpUrl& url, const std::string& shown_url, const std::filesystem::path& cache_dir);
    void queue_warning(std::string text);

    Log& log_;
    RemoteSettingsOptions options_;

    mutable std::mutex mutex_;  // guards the three layers
    RemoteTable file_layer_;
    RemoteTable remote_layer_;
    RemoteTable set_layer_;

    std::mutex messages_mutex_;
    std::vector<std::string> messages_;

    HttpCancel cancel_;
    std::atomic<bool> fetching_{false};
    std::thread fetch_thread_;
};

}  // namespace cb::runtime
