/*
 * Keeps named settings in three layers: those of a file, those fetched from a URL, and those set
 * one by one; a set value hides a fetched one, which hides the file's. The constructor fills the
 * fetched layer from the cached copy of an earlier answer, and start_fetch replaces it on a worker
 * thread and renews the cache. One mutex guards the layers, another the worker's warnings, which
 * wait until poll() logs them. A table that does not parse never replaces a layer.
 */
#include "runtime/net/remote_settings_service.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "runtime/host/durable_file.h"
#include "runtime/host/log_text.h"

namespace cb::runtime {
namespace fs = std::filesystem;

// All or nothing: one null, array, object or number with a fraction refuses the whole document, so
// a layer is never half filled. Even 1.0 counts as a fraction. An empty object is a valid, empty
// table.
std::optional<RemoteTable> parse_remote_settings(std::string_view text, std::string& problem) {
    // The last argument turns exceptions off; a syntax error yields a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        problem = "not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    RemoteTable table;
    for (const auto& [name, value] : doc.items()) {
        // The unsigned test must come before the integer one, which is true for unsigned numbers
        // as well and would skip the clamp.
        if (value.is_boolean()) {
            table.emplace(name, value.get<bool>());
        } else if (value.is_number_unsigned()) {
            // Beyond 64 bits signed it is still an integer, and reads as 0 like any beyond 32.
            const auto u = value.get<std::uint64_t>();
            // A plain cast would turn 9223372036854775808 negative. Clamped to the largest signed
            // value, it stays outside an int, so get_int gives 0.
            table.emplace(name, u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(u));
        } else if (value.is_number_integer()) {
            table.emplace(name, value.get<std::int64_t>());
        } else if (value.is_string()) {
            table.emplace(name, value.get<std::string>());
        } else {
            problem = quote_for_log(name) + " is " + std::string(value.type_name()) +
                      (value.is_number_float() ? " with a fraction" : "") + ", not a boolean, an integer or a text";
            return std::nullopt;
        }
    }
    return table;
}

// Guesses the type from the text and never fails: "12" and "-3" become integers, while "12a",
// "+5", the empty text and numbers beyond 64 bits stay texts. Only lower-case "true" and "false"
// are booleans.
RemoteValue parse_remote_value(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() != '+') {
        const auto [stop, ec] = std::from_chars(text.data(), end, number);
        // from_chars stops at the first character it cannot use, so for "12a" it succeeds with 12;
        // comparing `stop` with the end rejects that.
        if (ec == std::errc{} && stop == end) return number;
    }
    return std::string(text);
}

namespace {

std::optional<std::string> read_file(const fs::path& path, std::string& problem) {
    std::optional<std::string> text = read_whole_file(path);
    if (!text) problem = "cannot be read";
    return text;
}

}  // namespace

RemoteSettingsService::RemoteSettingsService(Log& log, const fs::path& cache_dir)
    : RemoteSettingsService(log, cache_dir, RemoteSettingsOptions{}) {}

RemoteSettingsService::RemoteSettingsService(Log& log, const fs::path& cache_dir, RemoteSettingsOptions options)
    : log_(log), options_(std::move(options)) {
    // An empty folder means no cache, and a missing cache file is no cause for a warning. The
    // layer is filled without the lock, as no fetch thread exists yet.
    if (cache_dir.empty()) return;
    const fs::path cache = cache_dir / kCacheFile;
    std::error_code ec;
    if (!fs::exists(cache, ec)) return;
    std::string problem;
    std::optional<std::string> text = read_file(cache, problem);
    std::optional<RemoteTable> table = text ? parse_remote_settings(*text, problem) : std::nullopt;
    if (!table) {
        log_.warning("remote settings: the cached copy " + cache.string() + " is malformed (" + problem +
                     "); it is not used");
        return;
    }
    remote_layer_ = std::move(*table);
}

RemoteSettingsService::~RemoteSettingsService() {
    // Cancelling first shuts down a request in flight, so that the join need not wait out its
    // timeouts. The join has to happen here because the thread uses this object's members.
    cancel_.cancel();
    if (fetch_thread_.joinable()) fetch_thread_.join();
}

// The caller must hold mutex_. The first layer that has the name wins whatever its type: a text
// set over a fetched integer makes get_int return 0, not the integer beneath.
std::optional<RemoteValue> RemoteSettingsService::lookup(std::string_view name) const {
    for (const RemoteTable* layer : {&set_layer_, &remote_layer_, &file_layer_}) {
        const auto it = layer->find(name);
        if (it != layer->end()) return it->second;
    }
    return std::nullopt;
}

std::optional<RemoteValue> RemoteSettingsService::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return lookup(name);
}

RemoteTable RemoteSettingsService::values() const {
    std::lock_guard lock(mutex_);
    // Built from the weakest layer up, each overwriting the last, which gives the same winner as
    // lookup.
    RemoteTable all = file_layer_;
    for (const auto& [name, value] : remote_layer_) all.insert_or_assign(name, value);
    for (const auto& [name, value] : set_layer_) all.insert_or_assign(name, value);
    return all;
}

bool RemoteSettingsService::get_bool(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const std::optional<RemoteValue> v = lookup(name);
    const bool* b = v ? std::get_if<bool>(&*v) : nullptr;
    return b != nullptr && *b;
}

int RemoteSettingsService::get_int(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const std::optional<RemoteValue> v = lookup(name);
    const std::int64_t* i = v ? std::get_if<std::int64_t>(&*v) : nullptr;
    // Out of range reads as 0 rather than being cut to 32 bits: 4294967297 would otherwise come
    // out as 1.
    if (i == nullptr || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(*i);
}

std::string RemoteSettingsService::get_string(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const std::optional<RemoteValue> v = lookup(name);
    const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s != nullptr ? *s : std::string();
}

// Reading and parsing happen before the lock is taken, so readers wait only for the move. Success
// replaces the whole file layer: names absent from the new file are gone from it.
bool RemoteSettingsService::load_file(const fs::path& path) {
    std::string problem;
    std::optional<std::string> text = read_file(path, problem);
    std::optional<RemoteTable> table = text ? parse_remote_settings(*text, problem) : std::nullopt;
    if (!table) {
        log_.warning("remote settings: " + path.string() + " " + (text ? "is malformed (" + problem + ")" : problem) +
                     "; keeping the values it had");
        return false;
    }
    std::lock_guard lock(mutex_);
    file_layer_ = std::move(*table);
    return true;
}

// The same reading as load_file, but it throws instead of logging and changes no service; the
// table can then go to set_file_values.
RemoteTable read_remote_settings_file(const fs::path& path) {
    std::string problem;
    std::optional<std::string> text = read_file(path, problem);
    std::optional<RemoteTable> table = text ? parse_remote_settings(*text, problem) : std::nullopt;
    if (!table)
        throw std::runtime_error("remote settings: " + path.string() + " " +
                                 (text ? "is malformed (" + problem + ")" : problem));
    return std::move(*table);
}

void RemoteSettingsService::set_file_values(RemoteTable values) {
    std::lock_guard lock(mutex_);
    file_layer_ = std::move(values);
}

void RemoteSettingsService::set(std::string_view name, std::string_view value_text) {
    std::lock_guard lock(mutex_);
    set_layer_.insert_or_assign(std::string(name), parse_remote_value(value_text));
}

// A bad URL is logged at once, being found on the caller's thread; later failures are queued by
// the worker.
void RemoteSettingsService::start_fetch(const std::string& url, fs::path cache_dir) {
    std::string problem;
    const std::optional<HttpUrl> parsed = parse_http_url(url, &problem);
    if (!parsed) {
        log_.warning("remote settings: cannot fetch " + quote_for_log(url) + ": " + problem +
                     "; keeping the values it had");
        return;
    }
    // Waits for an earlier fetch to end, so this can block for as long as that request takes.
    // Assigning to a thread that is still joinable would terminate the program.
    if (fetch_thread_.joinable()) fetch_thread_.join();
    // Set before the thread starts; set afterwards, it could overwrite the false of a fetch that
    // had already finished and stay true.
    fetching_.store(true, std::memory_order_release);
    // The URL and folder are copied into the thread, since the caller's may be gone before it
    // runs; `this` stays valid because the destructor joins.
    fetch_thread_ = std::thread([this, target = *parsed, shown = quote_for_log(url), dir = std::move(cache_dir)] {
        fetch(target, shown, dir);
        fetching_.store(false, std::memory_order_release);
    });
}

// Runs on the worker. Until the answer has arrived, has a 2xx status and parses, every exit leaves
// the fetched layer and the cache as they were.
void RemoteSettingsService::fetch(const HttpUrl& url, const std::string& shown_url, const fs::path& cache_dir) {
    HttpGetOptions get_options;
    get_options.timeout = options_.timeout;
    get_options.total_timeout = options_.total_timeout;
    get_options.max_body_bytes = options_.max_answer_bytes;
    get_options.ca_cert_file = options_.ca_cert_file;
    HttpAnswer answer = http_get(url, get_options, &cancel_);
    if (cancel_.cancelled()) return;  // shutting down: nobody reads the values any more

    const std::string keeping = "; keeping the values it had";
    if (!answer.answered) {
        queue_warning("remote settings: " + shown_url + " could not be fetched (" + answer.error + ")" + keeping);
        return;
    }
    if (answer.status < 200 || answer.status > 299) {
        queue_warning("remote settings: " + shown_url + " answered HTTP " + std::to_string(answer.status) + keeping);
        return;
    }
    std::string problem;
    std::optional<RemoteTable> table = parse_remote_settings(answer.body, problem);
    if (!table) {
        queue_warning("remote settings: the answer from " + shown_url + " is malformed (" + problem + ")" + keeping);
        return;
    }
    {
        // Locked only for the move, so the getters never wait on the network or the disk.
        std::lock_guard lock(mutex_);
        remote_layer_ = std::move(*table);
    }
    // Caches the raw text, already known to parse, for the next start's constructor to read. The
    // values are in use by then, so a failed write costs only the cached copy.
    if (!write_file_durably(cache_dir / kCacheFile, answer.body, problem))
        queue_warning("remote settings: the answer from " + shown_url + " is in use but could not be cached in " +
                      cache_dir.string() + " (" + problem + ")");
}

// The worker leaves its text here instead of calling the log, which is used only from the callers'
// threads.
void RemoteSettingsService::queue_warning(std::string text) {
    std::lock_guard lock(messages_mutex_);
    messages_.push_back(std::move(text));
}

void RemoteSettingsService::poll() {
    std::vector<std::string> pending;
    {
        std::lock_guard lock(messages_mutex_);
        // Swapped out under the lock and logged after it, so a slow log does not hold up the
        // worker; the order of the warnings is kept.
        pending.swap(messages_);
    }
    for (const std::string& text : pending) log_.warning(text);
}

}  // namespace cb::runtime
