// Interface widgets that carry behaviour: fill amounts and button clicks.
#include <algorithm>

#include "platform/log.h"
#include "platform/ui.h"
#include "runtime/core/world_state.h"

namespace cb {

void Image::set_fill_amount(float amount) { fill_amount = std::clamp(amount, 0.0f, 1.0f); }

bool Button::bind(Component& target, std::string_view operation, int argument) {
    // Checked here so that a wrong name is reported when binding; click() passes over an unknown
    // name without a message.
    if (!target.operations().find(operation)) {
        world().log().error("Button \"" + name() + "\" cannot bind " + std::string(target.type_name()) +
                            ": it publishes no operation named \"" + std::string(operation) + "\"");
        return false;
    }
    on_click.push_back({Ref<Component>(&target), std::string(operation), argument});
    return true;
}

bool Button::bind_text(Component& target, std::string_view operation, std::string text) {
    if (!bind(target, operation)) return false;
    // bind() has just appended its entry, so back() is the new one; its integer argument keeps the
    // default.
    on_click.back().text_argument = std::move(text);
    return true;
}

bool Button::click() {
    if (!active_and_enabled() || !interactable) return false;
    // Selected before the bindings run, so an operation already finds this button as the selected
    // control.
    world().set_selected_control(&object());
    // Copy: a binding may load a scene or change the bindings.
    const auto bindings = on_click;
    for (const auto& b : bindings) {
        // Looked up anew for each binding, because an earlier operation may have destroyed a later
        // target.
        Component* target = b.target.get();
        if (!target) continue;  // its object was destroyed
        const Operation* op = target->operations().find(b.operation);
        if (op) op->run(*target, CallArgs{b.argument, &object(), b.text_argument});
    }
    // True means the click was accepted, even if no binding had a live target.
    return true;
}

}  // namespace cb
