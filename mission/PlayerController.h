// PlayerController: the bus's collision watcher. A hit on a traffic car adds 50 penalty points to
// the running mission; then the watcher rests for 3 s of game time before the next hit counts.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

class PlayerController : public cb::Component {
    CB_COMPONENT(PlayerController)
public:
    static inline cb::Ref<PlayerController> instance;
    bool isCollision = true;  // the next traffic collision counts

    // Re-arms the watcher. Runs as a delayed call 3 s after a counted collision.
    void CollisionTrue();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_collision_enter(const cb::Collision& collision) override;
};
