/*
 * Turns a test's options into engine options, builds the engine over a temporary directory, and
 * passes scene loads, presses and keys to its world. Loading and tapping each end by running one
 * frame.
 */
#include "support/harness.h"

#include <fstream>
#include <stdexcept>

#include "platform/ui.h"
#include "runtime/core/host_input.h"

namespace cb::test {

namespace {
runtime::EngineOptions engine_options(const std::filesystem::path& dir, const HarnessOptions& o) {
    runtime::EngineOptions e;
    e.data_dir = dir;
    e.seed = o.seed;
    e.frame_rate = o.frame_rate;
    e.platform = o.platform;
    e.network = o.network;
    e.network_answer_seconds = o.network_answer_seconds;
    if (!o.remote_settings_json.empty()) {
        auto file = dir / "remote-settings-test.json";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the engine gets the path.
        std::ofstream(file) << o.remote_settings_json;
        e.remote_settings_file = file;
    }
    return e;
}
}  // namespace

// The directory member is declared before the engine, so it exists when its path is read here and
// is released only after the engine.
Harness::Harness(const HarnessOptions& options)
    : dir_(std::make_shared<TempDir>()),
      engine_(std::make_unique<runtime::Engine>(engine_options(dir_->path(), options))) {}

// Sharing the directory pointer keeps the data alive whichever harness is destroyed first.
Harness::Harness(Harness& before_restart, const HarnessOptions& options) : dir_(before_restart.dir_) {
    before_restart.engine_.reset();
    engine_ = std::make_unique<runtime::Engine>(engine_options(dir_->path(), options));
}

Prefs& Harness::prefs() { return engine_->prefs(); }

void Harness::seconds(double s) { engine_->run_for(s); }

void Harness::load(std::string_view scene) {
    world().load_scene(scene);
    frames(1);
}

bool Harness::click(std::string_view name) { return press(name).clicked; }

render::PressResult Harness::press(std::string_view name) {
    return touch_.press_button(world(), render::Canvas(world().input().interface_size()), name);
}

void Harness::tap(Key key) {
    HostInput(world()).tap(key);
    frames(1);
}

}  // namespace cb::test
