/*
 * Watches the preference store every frame and, at its first failure to save, opens a single timed
 * window in which the line is up. Registration at start decides which copy keeps watching.
 */
#include "scenes/save_warning.h"

#include "platform/prefs.h"
#include "platform/ui.h"
#include "scenes/interface.h"

namespace citybus::scenes {

cb::Ref<save_warning> save_warning::instance;

void save_warning::on_start() {
    if (!cb::register_first(instance, this)) {
        // The line must be handed over before this object is destroyed.
        if (cb::Object* own = line.get()) instance->adopt(*own);
        world().destroy(object());
        return;
    }
    world().keep_across_loads(object());
}

void save_warning::adopt(cb::Object& scene_line) {
    line = &scene_line;
    show_or_hide();
}

void save_warning::on_frame() {
    // Once set, shown_ is not reset, so the window opens once: a failure at 20 s hides the line at
    // 28.
    if (!shown_ && !world().prefs().saves()) {
        shown_ = true;
        hide_at_ = world().real_clock() + shown_seconds;
    }
    show_or_hide();
}

void save_warning::show_or_hide() {
    // The line belongs to its scene and may be gone after a load, until a new one is adopted.
    cb::Object* shown = line.get();
    const bool up = shown_ && world().real_clock() < hide_at_;
    if (shown && shown->active_self() != up) shown->set_active(up);
}

void build_save_warning(cb::World& world) {
    // A text alone takes no pointer, so the line never covers a button.
    cb::Text& text = ui::text(world, "SaveWarning", nullptr, {{0, -70}, {1100, 40}, {0.5f, 1}}, kSaveWarningText, 26,
                              ui::colour::gold);
    text.object().set_active(false);
    world.create("SaveWarningKeeper").add<save_warning>().line = &text.object();
}

}  // namespace citybus::scenes
