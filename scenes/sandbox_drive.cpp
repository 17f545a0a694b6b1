/*
 * Starts the sandbox with one chosen bus and runs its pause menu through the world's time scale.
 * Pause is the only step that stops time; starting, resuming and going home each set it back to 1.
 */
#include "scenes/sandbox_drive.h"

#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "scenes/builders.h"

namespace citybus::scenes {

void sandbox_drive::on_start() {
    world().set_time_scale(1);
    const int stored = world().prefs().get_int("WeaponNo");
    std::size_t pick = 0;
    // The sign is tested before the cast, so a negative number can't pass as a large index. With 3
    // buses, 0 to 2 are accepted, while -1 or 3 falls back to bus 0.
    if (stored >= 0 && static_cast<std::size_t>(stored) < buses.size())
        pick = static_cast<std::size_t>(stored);
    else
        world().log().warning("DemoCity: \"WeaponNo\" holds " + std::to_string(stored) + "; the first bus drives");
    cb::Object* bus = pick < buses.size() ? buses[pick].get() : nullptr;
    if (!bus) return;
    // The bus is placed before it is switched on; without a start object it keeps its own pose.
    if (const cb::Object* pose = start.get()) {
        bus->set_position(pose->position());
        bus->set_rotation(pose->rotation());
    }
    bus->set_active(true);
}

void sandbox_drive::Pause() {
    if (cb::Object* p = pausPanel.get()) p->set_active(true);
    world().set_time_scale(0);
}

void sandbox_drive::Resume() {
    world().set_time_scale(1);
    if (cb::Object* p = pausPanel.get()) p->set_active(false);
}

void sandbox_drive::Home() {
    world().set_time_scale(1);
    world().load_scene(kMainMenu);
}

const cb::OperationTable& sandbox_drive::operations() const {
    static const cb::OperationTable table{cb::op("Pause", &sandbox_drive::Pause),
                                          cb::op("Resume", &sandbox_drive::Resume),
                                          cb::op("Home", &sandbox_drive::Home)};
    return table;
}

}  // namespace citybus::scenes
