#include "runtime/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/ads/ad_network_hub.h"
#include "runtime/core/world_state.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/durable_file.h"
#include "runtime/host/recording_log.h"
#include "runtime/host/user_places.h"
#include "runtime/navigation/navigation_system.h"
#include "runtime/net/remote_settings_service.h"
#include "runtime/net/url.h"
#include "runtime/net/web_service.h"
#include "runtime/physics/physics_system.h"
#include "runtime/store/sqlite_analytics.h"
#include "runtime/store/sqlite_prefs.h"
#include "runtime/traffic/traffic_system.h"
#include "runtime/tween/tween_system.h"
#include "runtime/vehicle/vehicle_system.h"

namespace cb::runtime {

std::filesystem::path default_data_dir() { return user_places().data; }

namespace {

// Older versions kept the remote settings' last answer in the data directory itself: it moves
// to the cache directory once, so that it stays in use until the next fetch replaces it.
void move_old_remote_cache(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir, Log& log) {
    namespace fs = std::filesystem;
    const fs::path old_file = data_dir / RemoteSettingsService::kCacheFile;
    const fs::path new_file = cache_dir / RemoteSettingsService::kCacheFile;
    std::error_code ec;
    if (old_file == new_file || !fs::is_regular_file(old_file, ec)) return;
    if (fs::exists(new_file, ec)) {
        fs::remove(old_file, ec);  // a newer answer is already cached
        return;
    }
    const std::optional<std::string> body = read_whole_file(old_file);
    std::string problem;
    if (!body || !write_file_durably(new_file, *body, problem)) {
        log.warning("remote settings: the cached copy " + old_file.string() + " could not be moved to " +
                    cache_dir.string() + (problem.empty() ? "" : " (" + problem + ")") + "; it is left where it is");
        return;
    }
    fs::remove(old_file, ec);
}
// Delivers work finished off the main thread (downloads, fetched settings) at the end of each
// frame, after its scene switch and before drawing, so every component sees it from the next
// frame on.
class ServicePump : public detail::System {
public:
    ServicePump(RemoteSettingsService& remote, WebService& web, SqliteAnalytics& analytics, AnalyticsUploader* uploader,
                const Device& device, Log& log)
        : remote_(remote), web_(web), analytics_(analytics), uploader_(uploader), device_(device), log_(log) {}
    void end_of_frame(World&) override {
        remote_.poll();
        web_.poll();
        if (uploader_ == nullptr) return;
        uploader_->set_reachability(device_.reachability());
        if (analytics_.queued_count() != queued_seen_) {
            queued_seen_ = analytics_.queued_count();
            uploader_->notify();
        }
        for (auto& [level, text] : uploader_->take_log_lines()) log_.write(level, text);
    }

private:
    RemoteSettingsService& remote_;
    WebService& web_;
    SqliteAnalytics& analytics_;
    AnalyticsUploader* uploader_;
    const Device& device_;
    Log& log_;
    std::int64_t queued_seen_ = 0;
};

// Whether `path` is a folder or could become one: not a file, not below one.
bool could_be_directory(const std::filesystem::path& path) {
    std::error_code ec;
    for (std::filesystem::path p = path; !p.empty(); p = p.parent_path()) {
        const auto status = std::filesystem::status(p, ec);
        if (std::filesystem::exists(status)) return std::filesystem::is_directory(status);
        if (ec && ec != std::errc::no_such_file_or_directory) return ec != std::errc::not_a_directory;
        if (p == p.parent_path()) break;
    }
    return true;
}

WebOptions web_options(bool launch_browser, const Opener& url_opener) {
    WebOptions o;
    // Headless runs record outside addresses instead of starting a browser.
    if (!launch_browser)
        o.opener = [](const std::vector<std::string>&) { return true; };
    else
        o.opener = url_opener;
    return o;
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      frame_us_(std::llround(1e6 / (options_.frame_rate > 0 ? options_.frame_rate : 60))) {
    if (options_.data_dir.empty()) options_.data_dir = default_data_dir();
    if (options_.cache_dir.empty()) options_.cache_dir = options_.data_dir / "cache";
    // Files named at start are read before anything is opened, so that a bad one ends the start
    // with nothing in the data directory touched.
    const AdInventory inventory = options_.ad_inventory ? load_ad_inventory(*options_.ad_inventory) : AdInventory{};
    std::optional<RemoteTable> start_settings;
    if (options_.remote_settings_file) {
        start_settings = read_remote_settings_file(*options_.remote_settings_file);
    }
    log_ = std::make_unique<RecordingLog>(options_.echo_log, options_.echo_level);
    device_ = std::make_unique<ConfiguredDevice>(options_.platform, options_.network);
    // One copy of the game a data directory: two would each write back their own stale view.
    std::string lock_error;
    bool busy = false;
    lock_ = DataDirLock::acquire(options_.data_dir, lock_error, &busy);
    if (busy) throw DataDirInUse(lock_error);
    if (!lock_) log_->warning(lock_error + "; another copy of the game could use the directory at the same time");
    prefs_ = SqlitePrefs::open(options_.data_dir, *log_);
    SqliteAnalytics::Clock analytics_clock = [this] { return world_ ? world_->real_clock() : 0.0; };
    if (prefs_) analytics_ = SqliteAnalytics::open(options_.data_dir, analytics_clock, *log_);
    if (!prefs_ || !analytics_) {
        // A path that cannot be a folder at all is a mistake in the arguments; a folder that is
        // read-only or full still plays, with nothing kept.
        if (!could_be_directory(options_.data_dir))
            throw std::runtime_error("the data directory " + options_.data_dir.string() + " is not a directory");
        if (!prefs_) {
            log_->warning("nothing can be saved in the data directory " + options_.data_dir.string() +
                          " (read-only or full): the game plays, and its progress is not kept");
            prefs_ = SqlitePrefs::open_unsaved(options_.data_dir, *log_);
        }
        if (!analytics_) analytics_ = SqliteAnalytics::open_unqueued(options_.data_dir, analytics_clock, *log_);
    }
    move_old_remote_cache(options_.data_dir, options_.cache_dir, *log_);
    if (!options_.analytics_url.empty() && !analytics_->keeps_events()) {
        log_->warning("analytics upload: no queue can be kept in the data directory, so nothing is sent");
    } else if (!options_.analytics_url.empty()) {
        std::string problem;
        auto endpoint = parse_http_url(options_.analytics_url, &problem);
        if (!endpoint) throw std::invalid_argument("the analytics address is not usable: " + problem);
        uploader_ = std::make_unique<AnalyticsUploader>(analytics_->file(), std::move(*endpoint), options_.uploader,
                                                        device_->reachability());
    }
    remote_ = std::make_unique<RemoteSettingsService>(
        *log_, options_.remote_settings_url.empty() ? std::filesystem::path{} : options_.cache_dir);
    if (start_settings) remote_->set_file_values(std::move(*start_settings));
    if (!options_.remote_settings_url.empty()) remote_->start_fetch(options_.remote_settings_url, options_.cache_dir);
    WebOptions web = web_options(options_.launch_browser, options_.url_opener);
    if (options_.network_answer_seconds) {
        web.simulated_clock_us = [this] { return world_ ? world_->real_clock_us() : 0; };
        web.answer_latency_us = std::llround(std::max(*options_.network_answer_seconds, 0.0) * 1e6);
    }
    web_ = std::make_unique<WebService>(*log_, std::move(web));

    Services services{prefs_.get(), remote_.get(), analytics_.get(), log_.get(), device_.get(), web_.get()};
    WorldSettings ws = options_.world;
    ws.seed = options_.seed;
    world_ = std::make_unique<World>(services, ws);
    internals(*world_).add_system(
        std::make_unique<ServicePump>(*remote_, *web_, *analytics_, uploader_.get(), *device_, *log_));

    // The runtime's systems, in the order their frame hooks run.
    install_physics(*world_);
    install_vehicle(*world_);
    install_navigation(*world_, {}, options_.cache_dir);
    install_traffic(*world_);
    install_tweens(*world_);
    install_ad_network_hub(*world_, inventory);
}

Engine::~Engine() {
    // The world's components may still use the services while they end.
    world_.reset();
    // What the world queued as it ended goes too, within the uploader's final flush.
    uploader_.reset();
}

void Engine::frame() { world_->step_frame(frame_us_); }

void Engine::frames(int count) {
    for (int i = 0; i < count && !world_->quit_requested(); ++i) frame();
}

void Engine::run_for(double seconds) {
    const auto n = static_cast<int>(std::llround(seconds * 1e6 / static_cast<double>(frame_us_)));
    frames(n);
}

}  // namespace cb::runtime
