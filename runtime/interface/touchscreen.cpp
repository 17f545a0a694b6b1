/*
 * Offers a finger's press to the test ads before the interface router, and presses named objects
 * at the centre of their drawn rectangle. For a named press the checks come first: the target
 * exists, no ad lies at the point, and the hit test there leads back to the target. The router is
 * driven only after they pass, so a refusal leaves its state alone.
 */
#include "runtime/interface/touchscreen.h"

#include "platform/ui.h"
#include "runtime/interface/ad_layer.h"

namespace cb::render {

namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

Button* find_button(const World& world, std::string_view name) {
    for (Object* o : world.objects()) {
        // An object with the right name but no Button does not end the search, so one that shares
        // the button's name cannot hide it.
        if (o->name() != name || !o->active_in_hierarchy() || o->destroying()) continue;
        if (Button* b = o->get<Button>()) return b;
    }
    return nullptr;
}

Object* find_active(const World& world, std::string_view name) {
    for (Object* o : world.objects())
        if (o->name() == name && o->active_in_hierarchy() && !o->destroying()) return o;
    return nullptr;
}

}  // namespace

void Touchscreen::pointer_move(World& world, const Canvas& canvas, Vec2 window_point) {
    router_.move(world, canvas, window_point);
}

void Touchscreen::pointer_down(World& world, const Canvas& canvas, Vec2 window_point) {
    // A press taken by an ad updates the position but not the held flag or the receiver, so its
    // release has nothing of its own to click.
    if (press_ads(world, canvas, window_point)) {
        router_.move(world, canvas, window_point);
        return;
    }
    router_.press(world, canvas, window_point);
}

void Touchscreen::pointer_up(World& world, const Canvas& canvas, Vec2 window_point) {
    router_.release(world, canvas, window_point);
}

PressResult Touchscreen::press_button(World& world, const Canvas& canvas, std::string_view name) {
    Button* target = find_button(world, name);
    if (!target) return {false, "no active button named " + in_quotes(name)};
    if (!target->enabled() || !target->interactable)
        return {false, "the button " + in_quotes(name) + " is not interactable"};
    const Vec2 at = canvas.rect_of(target->object()).center();
    if (const std::string ad = ad_at(world, canvas, at); !ad.empty())
        return {false, "the button " + in_quotes(name) + " is covered by " + ad};
    Object* hit = hit_test(world, canvas, at);
    if (!hit) return {false, "the button " + in_quotes(name) + " takes no press where it is drawn"};
    // Compares buttons, not objects, since the hit may be a label inside the target. A different
    // button nested in the target is found first and counts as covering it.
    if (button_for(*pointer_receiver(*hit)) != target)
        return {false, "the button " + in_quotes(name) + " is covered by " + in_quotes(hit->name())};
    router_.press(world, canvas, at);
    // Events sent during the press may change the interface, so success is judged by the button
    // the release reports.
    if (router_.release(world, canvas, at) == target) return {true, ""};
    return {false, "the press on the button " + in_quotes(name) + " did not click it"};
}

PressResult Touchscreen::hold(World& world, const Canvas& canvas, std::string_view name) {
    Object* target = find_active(world, name);
    if (!target) return {false, "no active object named " + in_quotes(name)};
    const Vec2 at = canvas.rect_of(*target).center();
    if (const std::string ad = ad_at(world, canvas, at); !ad.empty())
        return {false, in_quotes(name) + " is covered by " + ad};
    Object* hit = hit_test(world, canvas, at);
    if (!hit) return {false, in_quotes(name) + " takes no press where it is drawn"};
    if (pointer_receiver(*hit) != pointer_receiver(*target))
        return {false, in_quotes(name) + " is covered by " + in_quotes(hit->name())};
    // Kept for let_go(), which is given no point of its own.
    held_at_ = at;
    router_.press(world, canvas, at);
    return {true, ""};
}

void Touchscreen::let_go(World& world, const Canvas& canvas) { router_.release(world, canvas, held_at_); }

}  // namespace cb::render
