#include "app/sim_output.h"

#include "app/sim_readings.h"
#include "platform/ui.h"

namespace citybus::app {

using nlohmann::json;

json pref_json(const cb::runtime::PrefValue& v) {
    return std::visit([](const auto& x) { return json(x); }, v);
}

SimOutput::SimOutput(std::ostream& out, cb::runtime::Engine& engine) : out_(out), engine_(engine) {}

void SimOutput::line(const char* type, json fields) {
    json j;
    // Simulated seconds since start, in microseconds resolution.
    j["t"] = static_cast<double>(engine_.world().real_clock_us()) / 1e6;
    j["type"] = type;
    for (auto& [k, v] : fields.items()) j[k] = v;
    // Texts come from outside (the store, scripts, downloads) and may hold bytes that are not
    // UTF-8: those are shown as U+FFFD rather than ending the run.
    out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

void SimOutput::state() {
    cb::World& w = engine_.world();
    json prefs = json::object();
    for (const auto& e : engine_.prefs().keys()) prefs[e.key] = pref_json(e.value);
    json active = json::array();
    json texts = json::object();
    for (cb::Object* o : w.objects()) {
        if (!o->active_in_hierarchy()) continue;
        const bool interface = o->get<cb::Text>() || o->get<cb::Image>() || o->get<cb::Button>() ||
                               o->get<cb::RawImage>() || o->get<cb::LayoutRect>();
        if (!interface) continue;
        active.push_back(o->name());
        if (auto* t = o->get<cb::Text>(); t && t->active_and_enabled()) texts[o->name()] = t->text;
    }
    json fields{{"scene", w.scene_name()},
                {"time_scale", w.time_scale()},
                {"prefs", prefs},
                {"active", active},
                {"texts", texts}};
    if (auto bus = bus_reading(w)) fields["bus"] = std::move(*bus);
    line("state", std::move(fields));
}

}  // namespace citybus::app
