// The engine as a program runs it: a world wired to the real services (the preference store and
// analytics queue in the data directory, remote settings, the log, the device, the web) and to
// the runtime's systems, stepped one frame at a time on a fixed frame length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/device.h"
#include "platform/log.h"
#include "runtime/net/analytics_uploader.h"
#include "runtime/store/data_dir_lock.h"

namespace cb::runtime {

class RecordingLog;
class ConfiguredDevice;
class SqlitePrefs;
class SqliteAnalytics;
class RemoteSettingsService;
class WebService;

struct EngineOptions {
    std::filesystem::path data_dir;  // required: where prefs.db and friends live
    // What can be made again: the remote settings' last answer, baked navigation meshes. Empty:
    // the data directory's cache/ folder.
    std::filesystem::path cache_dir;
    std::uint64_t seed = 1;
    int frame_rate = 60;  // frames per second of the fixed frame
    DevicePlatform platform = DevicePlatform::desktop;
    Reachability network = Reachability::local_network;
    std::optional<std::filesystem::path> remote_settings_file;
    std::string remote_settings_url;  // fetched in the background when set
    // Where the analytics queue is sent (an http or https address); empty: nothing leaves the
    // machine. Throws std::invalid_argument when it is no such address.
    std::string analytics_url;
    UploaderOptions uploader{};
    std::optional<std::filesystem::path> ad_inventory;  // the test ad networks' stock; default all ready
    bool echo_log = false;                              // print log lines to standard error
    LogLevel echo_level = LogLevel::info;               // the least level printed
    bool launch_browser = false;                        // outside addresses start the desktop's opener
    // With launch_browser: what opens an outside address (argv: the opener's name, the address);
    // empty: the desktop's opener program. The window hands them to SDL, which knows the system's.
    std::function<bool(const std::vector<std::string>& argv)> url_opener;
    // Headless runs: a download completes this many seconds of the world's real clock after it
    // was asked for, whatever the machine's and the server's speed (the simulator waits for the
    // answer there). Empty: as soon as it is in (the window).
    std::optional<double> network_answer_seconds;
    WorldSettings world{};
};

// The default data directory: $XDG_DATA_HOME/citybus, else ~/.local/share/citybus
// (runtime/host/user_places.h).
[[nodiscard]] std::filesystem::path default_data_dir();

class Engine {
public:
    // Throws DataDirInUse when another process holds the data directory, std::runtime_error
    // when it cannot hold a store.
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] World& world() { return *world_; }
    [[nodiscard]] RecordingLog& log() { return *log_; }
    [[nodiscard]] ConfiguredDevice& device() { return *device_; }
    [[nodiscard]] SqlitePrefs& prefs() { return *prefs_; }
    [[nodiscard]] SqliteAnalytics& analytics() { return *analytics_; }
    [[nodiscard]] RemoteSettingsService& remote() { return *remote_; }
    [[nodiscard]] WebService& web() { return *web_; }
    // The analytics uploader; null unless an analytics address is set.
    [[nodiscard]] AnalyticsUploader* uploader() { return uploader_.get(); }
    [[nodiscard]] const EngineOptions& options() const { return options_; }

    // The length of one frame in microseconds (1e6 / frame rate, rounded).
    [[nodiscard]] std::int64_t frame_us() const { return frame_us_; }
    // One frame of the world; at its end, work finished off the main thread (downloads,
    // fetched settings) is delivered, for the next frame to see.
    void frame();
    void frames(int count);
    // Advances `seconds` of real time frame by frame; stops early when the game quits.
    void run_for(double seconds);

private:
    EngineOptions options_;
    std::int64_t frame_us_;
    std::unique_ptr<RecordingLog> log_;
    std::unique_ptr<ConfiguredDevice> device_;
    std::optional<DataDirLock> lock_;  // held until every store is closed
    std::unique_ptr<SqlitePrefs> prefs_;
    std::unique_ptr<SqliteAnalytics> analytics_;
    std::unique_ptr<AnalyticsUploader> uploader_;
    std::unique_ptr<RemoteSettingsService> remote_;
    std::unique_ptr<WebService> web_;
    std::unique_ptr<World> world_;
};

}  // namespace cb::runtime
