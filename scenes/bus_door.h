// Moves a door to follow its animator: while the animator's integer parameter holds the open
// value the door slides by `open_offset` from where it stood when it started, and it slides back
// for any other value, sounding `sound` (when set) each time it sets off. The animator holds only
// the parameter; this is what makes it seen and heard.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/core.h"

namespace citybus::scenes {

class door_motion : public cb::Component {
    CB_COMPONENT(door_motion)
public:
    cb::Ref<cb::Animator> animator;  // the door's own when empty
    std::string parameter = "GateOpen";
    int open_value = 1;
    cb::Vec3 open_offset{};  // in the parent's space
    float speed = 1.5f;      // metres a second
    cb::Ref<cb::AudioSource> sound;

protected:
    void on_start() override;
    void on_frame() override;

private:
    cb::Vec3 closed_{};
    bool was_open_ = false;
};

}  // namespace citybus::scenes
