// What the page tells its tests (and anyone at the browser's console) about the game, as JSON:
//   citybus_probe_state(): {"scene", "frames", "platform", "prefs": every preference the game
//     holds, "buttons": the active buttons' names, "bus": {"position", "speed_kmh"} or null};
//   citybus_probe_rect(NAME): [x, y, width, height] of the active object named NAME in the
//     canvas's CSS pixels, or null.
// The text is valid until the next call. Reading only: the tests press through real touches.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/web/page.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "runtime/host/configured_device.h"
#include "runtime/interface/layout.h"

citybus::web::Page* citybus_page();

namespace {

std::string g_text;

const char* reply(const nlohmann::json& j) {
    g_text = j.dump();
    return g_text.c_str();
}

cb::Object* active_named(cb::World& world, std::string_view name) {
    for (cb::Object* o : world.objects())
        if (o->name() == name && o->active_in_hierarchy() && !o->destroying()) return o;
    return nullptr;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* citybus_probe_state() {
    citybus::web::Page* page = citybus_page();
    if (!page) return reply(nullptr);
    cb::World& world = page->world();
    nlohmann::json buttons = nlohmann::json::array();
    for (cb::Object* o : world.objects())
        if (o->active_in_hierarchy() && !o->destroying() && o->get<cb::Button>()) buttons.push_back(o->name());
    nlohmann::json bus = nullptr;
    if (cb::Object* b = world.find_with_tag("Player")) {
        const cb::Vec3 p = b->position();
        const auto* vehicle = b->get<cb::VehicleController>();
        bus = {{"position", {p.x, p.y, p.z}}, {"speed_kmh", vehicle ? vehicle->speed() : 0.0f}};
    }
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : page->prefs().values())
        std::visit([&, k = key](const auto& v) { prefs[k] = v; }, value);
    return reply({{"scene", world.scene_name()},
                  {"frames", page->frames()},
                  {"platform", cb::runtime::to_string(world.device().platform())},
                  {"prefs", std::move(prefs)},
                  {"buttons", std::move(buttons)},
                  {"bus", std::move(bus)}});
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* citybus_probe_rect(const char* name) {
    citybus::web::Page* page = citybus_page();
    if (!page) return reply(nullptr);
    cb::Object* o = active_named(page->world(), name);
    if (!o) return reply(nullptr);
    const cb::render::ScreenRect r = cb::render::Canvas(page->window().size()).rect_of(*o);
    return reply({r.x, r.y, r.width, r.height});
}
