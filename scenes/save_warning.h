// Tells the player, once a run, that progress is not being kept: a line on screen for a few
// seconds of real time as soon as the preference store cannot save (its folder is read-only or
// full). Every scene holds a copy, so the game can start at any of them; the first one keeps
// serving across scene loads, and each later copy hands it the line of its own scene (built
// last, so drawn over the rest of it) and removes itself.
#pragma once

#include <string>

#include "platform/core.h"

namespace citybus::scenes {

inline constexpr const char* kSaveWarningText =
    "Progress cannot be saved: the game's data folder is read-only or full.";

class save_warning : public cb::Component {
    CB_COMPONENT(save_warning)
public:
    static cb::Ref<save_warning> instance;
    cb::Ref<cb::Object> line;  // the text shown, hidden until then
    double shown_seconds = 8;  // real time

    // Shows the warning on `scene_line` from now on, if it is still up.
    void adopt(cb::Object& scene_line);

protected:
    void on_start() override;
    void on_frame() override;

private:
    void show_or_hide();

    bool shown_ = false;
    double hide_at_ = 0;
};

// The warning's keeper and its hidden line ("SaveWarning"), as roots of the scene being built.
void build_save_warning(cb::World& world);

}  // namespace citybus::scenes
