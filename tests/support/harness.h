// A game world for tests: the real engine (SQLite store and analytics queue in a temporary data
// directory, remote settings, log, device, web, and every runtime system), stepped on a manual
// clock at a chosen frame rate, with helpers to press buttons and keys and read what happened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core.h"
#include "platform/device.h"
#include "platform/input.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/recording_log.h"
#include "runtime/interface/touchscreen.h"
#include "runtime/net/remote_settings_service.h"
#include "runtime/store/sqlite_analytics.h"
#include "runtime/store/sqlite_prefs.h"
#include "support/temp_dir.h"

namespace cb::test {

struct HarnessOptions {
    int frame_rate = 60;
    std::uint64_t seed = 1;
    DevicePlatform platform = DevicePlatform::android;
    Reachability network = Reachability::local_network;
    std::string remote_settings_json;  // written to a file and loaded when not empty
    // Downloads complete this long after their request on the harness's clock, as in the
    // simulator; empty: as soon as they are in.
    std::optional<double> network_answer_seconds;
};

class Harness {
public:
    explicit Harness(const HarnessOptions& options = {});
    // The game started again on the same data directory. The earlier engine ends first, as the
    // earlier copy of a restarted game has (one copy owns a data directory at a time); only
    // `before_restart`'s data directory is still of use afterwards.
    Harness(Harness& before_restart, const HarnessOptions& options);

    [[nodiscard]] World& world() { return engine_->world(); }
    [[nodiscard]] runtime::Engine& engine() { return *engine_; }
    [[nodiscard]] Prefs& prefs();
    [[nodiscard]] runtime::SqlitePrefs& store() { return engine_->prefs(); }
    [[nodiscard]] runtime::RecordingLog& log() { return engine_->log(); }
    [[nodiscard]] runtime::SqliteAnalytics& analytics() { return engine_->analytics(); }
    [[nodiscard]] runtime::RemoteSettingsService& remote() { return engine_->remote(); }
    [[nodiscard]] runtime::ConfiguredDevice& device() { return engine_->device(); }
    [[nodiscard]] const std::filesystem::path& data_dir() const { return dir_->path(); }

    void frames(int n) { engine_->frames(n); }
    // Runs frames until `done` holds or `limit` seconds of game time have passed; false on the limit.
    template <class F>
    bool run_until(F done, double limit) {
        const double end = world().game_clock() + limit;
        while (!done()) {
            if (world().game_clock() > end) return false;
            frames(1);
        }
        return true;
    }
    void seconds(double s);
    // Loads a registered scene and runs the frame that switches to it.
    void load(std::string_view scene);
    // Presses the active button on the object named `name` where it is drawn, as the simulator
    // and the window do; false when it cannot be pressed (press() says why).
    bool click(std::string_view name);
    render::PressResult press(std::string_view name);
    // Presses a key for one frame.
    void tap(Key key);

private:
    std::shared_ptr<TempDir> dir_;
    std::unique_ptr<runtime::Engine> engine_;
    render::Touchscreen touch_;
};

}  // namespace cb::test
