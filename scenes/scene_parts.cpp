/*
 * Carries out button presses and start-up calls through operations looked up by name. The bind
 * functions add a component to the button's object, fill in its fields and bind the button to the
 * name its table publishes, so the two strings must match.
 */
#include "scenes/scene_parts.h"

#include "platform/log.h"

namespace citybus::scenes {

void panel_switch::apply() {
    // Hiding goes first, so an object in both lists ends up shown. Objects that no longer exist
    // are skipped.
    for (const cb::Ref<cb::Object>& o : hide)
        if (cb::Object* p = o.get()) p->set_active(false);
    for (const cb::Ref<cb::Object>& o : show)
        if (cb::Object* p = o.get()) p->set_active(true);
}

const cb::OperationTable& panel_switch::operations() const {
    static const cb::OperationTable table{cb::op("apply", &panel_switch::apply)};
    return table;
}

void scene_launch::launch() {
    // The overlay goes up before the load is asked for, so it is already active when loading
    // begins.
    if (cb::Object* overlay = loading.get()) overlay->set_active(true);
    if (in_background)
        world().load_scene_in_background(scene);
    else
        world().load_scene(scene);
}

const cb::OperationTable& scene_launch::operations() const {
    static const cb::OperationTable table{cb::op("launch", &scene_launch::launch)};
    return table;
}

void call_on_start::on_start() {
    cb::Component* c = target.get();
    // A missing target is only a warning, while an unknown operation name is an error; either way
    // the scene carries on.
    if (!c) {
        world().log().warning(object().description() + ": nothing to call \"" + operation + "\" on");
        return;
    }
    const cb::Operation* op = c->operations().find(operation);
    if (!op) {
        world().log().error(object().description() + ": " + std::string(c->type_name()) +
                            " publishes no operation named \"" + operation + "\"");
        return;
    }
    op->run(*c, cb::CallArgs{argument, &object(), {}});
}

panel_switch& bind_switch(cb::Button& button, const std::vector<cb::Object*>& show,
                          const std::vector<cb::Object*>& hide) {
    auto& s = button.object().add<panel_switch>();
    for (cb::Object* o : show) s.show.emplace_back(o);
    for (cb::Object* o : hide) s.hide.emplace_back(o);
    button.bind(s, "apply");
    return s;
}

scene_launch& bind_launch(cb::Button& button, std::string scene, cb::Object* loading) {
    // The load is immediate unless the caller sets in_background on the returned component.
    auto& l = button.object().add<scene_launch>();
    l.scene = std::move(scene);
    l.loading = loading;
    button.bind(l, "launch");
    return l;
}

}  // namespace citybus::scenes
