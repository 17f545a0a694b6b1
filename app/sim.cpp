/*
 * Plays one scripted session of the game and turns its outcome into an exit status. The script,
 * the scene name and the engine's start are checked in that order. Listeners for the log, stored
 * values, analytics, links, ads and scene loads are then hooked up before the scene is loaded, so
 * that they are in place for its first events. Commands run one at a time through SimCommands,
 * while what they set off in the game reaches SimOutput through those listeners. Once the first
 * frame has run, both endings write a state line and, if asked for, the summary.
 */
#include "app/sim.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/mission_lines.h"
#include "app/run_summary.h"
#include "app/script.h"
#include "app/sim_commands.h"
#include "app/sim_output.h"
#include "runtime/ads/ad_network_hub.h"
#include "runtime/engine/engine.h"
#include "runtime/host/configured_device.h"
#include "runtime/host/recording_log.h"
#include "runtime/net/remote_settings_service.h"
#include "runtime/net/web_service.h"
#include "runtime/store/sqlite_analytics.h"
#include "runtime/store/sqlite_prefs.h"
#include "scenes/scenes.h"

namespace citybus::app {

using nlohmann::json;

namespace {

// The visitor keeps the JSON type of whichever alternative is held, so a number stays a number and
// is not turned into text.
json analytics_value(const cb::AnalyticsValue& v) {
    return std::visit([](const auto& x) { return json(x); }, v);
}

}  // namespace

int run_sim(const SimOptions& options, std::ostream& out) {
    // Every refusal comes before the data directory is touched.
    std::string script_text;
    if (options.script) {
        std::error_code ec;
        std::ifstream in;
        // Opening a directory as a file succeeds on some platforms, so directories are ruled out
        // first. With the error code overload a failed lookup gives false instead of throwing, and
        // the open then decides.
        if (!std::filesystem::is_directory(*options.script, ec)) in.open(*options.script, std::ios::binary);
        std::stringstream ss;
        if (in.is_open()) ss << in.rdbuf();
        // Only `in` is tested: copying an empty file sets the fail bit on `ss`, yet an empty
        // script is valid. Without a script option the same empty text is parsed.
        if (!in.is_open() || in.bad()) {
            std::cerr << "citybus sim: cannot read the script " << options.script->string() << '\n';
            return 2;
        }
        script_text = ss.str();
    }
    auto parsed = parse_script(script_text);
    if (auto* err = std::get_if<ScriptError>(&parsed)) {
        std::cerr << "citybus sim: script line " << err->line << ": " << err->message << '\n';
        return 2;
    }
    const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
    if (!citybus::scenes::is_scene_name(options.scene)) {
        std::cerr << "citybus sim: no scene named \"" << options.scene << "\"\n";
        return 2;
    }

    cb::runtime::EngineOptions eo = engine_options(options);
    eo.frame_rate = options.frame_rate;
    // Network answers land at a fixed moment of the simulated clock, so that a run does not
    // depend on how fast the machine or the server is.
    eo.network_answer_seconds = kNetworkAnswerSeconds;
    std::unique_ptr<cb::runtime::Engine> engine_ptr;
    try {
        // A data directory in use gives status 1, any other standard exception from the start
        // gives 2, so the narrower handler stands first.
        engine_ptr = std::make_unique<cb::runtime::Engine>(eo);
    } catch (const cb::runtime::DataDirInUse& e) {
        std::cerr << "citybus sim: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "citybus sim: " << e.what() << '\n';
        return 2;
    }
    cb::runtime::Engine& engine = *engine_ptr;
    SimOutput output(out, engine);
    cb::World& world = engine.world();

    const auto print_log = [&](cb::LogLevel level, std::string_view text) {
        if (level < options.log_level) return;
        output.line("log", {{"level", std::string(cb::to_string(level))}, {"text", std::string(text)}});
    };
    // What the start said (a data directory where nothing can be saved, say) comes first.
    for (const cb::runtime::LogLine& l : engine.log().lines()) print_log(l.level, l.text);
    // Attached after the loop above, which prints the lines already stored; the listener takes
    // those that follow.
    engine.log().add_listener(print_log);
    engine.prefs().set_write_listener([&](std::string_view key, const cb::runtime::PrefValue& v) {
        output.line("prefs", {{"key", std::string(key)}, {"value", pref_json(v)}});
    });
    RunSummary summary;
    MissionLines missions(eo.seed);
    missions.install(world);
    engine.analytics().set_event_listener([&](const cb::runtime::AnalyticsEvent& e) {
        // The summary and the analytics line come before the mission line, so a reader sees the
        // event ahead of the mission result drawn from it.
        summary.on_event(world, e.name);
        json fields{{"name", e.name}};
        if (!e.params.empty()) {
            json params = json::object();
            for (const auto& [k, v] : e.params) params[k] = analytics_value(v);
            fields["params"] = params;
        }
        output.line("analytics", fields);
        if (auto mission = missions.on_event(world, e.name, e.params)) output.line("mission", std::move(*mission));
    });
    engine.web().set_open_listener([&](std::string_view url) { output.line("link", {{"url", std::string(url)}}); });
    if (auto* ads = cb::runtime::find_ad_network_hub(world))
        ads->add_listener([&](const cb::runtime::AdEvent& e) {
            json fields{{"network", std::string(cb::runtime::to_string(e.network))},
                        {"kind", std::string(cb::runtime::to_string(e.kind))},
                        {"action", e.action}};
            // `shown` is optional: the field is left out when the event carries no value, which
            // differs from false.
            if (e.shown) fields["shown"] = *e.shown;
            output.line("ad", fields);
        });
    world.on_scene_loaded([&](const std::string& name) {
        // The mission tracker learns of the new scene before its line is written.
        missions.on_scene(name);
        output.line("scene", {{"name", name}});
    });

    citybus::scenes::register_all(world);
    if (!world.has_scene(options.scene)) {
        output.line("log", {{"level", "error"}, {"text", "no scene named \"" + options.scene + "\""}});
        return 2;
    }
    world.load_scene(options.scene);
    // One frame runs before the first command, so even an empty script ends with a state taken
    // after a frame.
    engine.frame();

    SimCommands runner(engine, output);
    for (const ScriptCommand& cmd : commands) {
        // A quit during an earlier command skips the rest of the script and still ends with status
        // 0.
        if (world.quit_requested()) break;
        std::string error;
        if (!runner.run(cmd, error)) {
            output.line("log", {{"level", "error"},
                                {"text", "script line " + std::to_string(cmd.line) + " (" + cmd.name + "): " + error}});
            output.state();
            if (options.summary) out << summary.line(world) << '\n';
            return 1;
        }
    }
    // Tested again after the loop, since the last command may be the one that made the game quit.
    if (world.quit_requested()) output.line("quit", json::object());
    output.state();
    if (options.summary) out << summary.line(world) << '\n';
    return 0;
}

}  // namespace citybus::app
