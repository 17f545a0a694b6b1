// The driving sandbox's controller: it puts the stored bus ("WeaponNo") on the road at the
// sandbox's start, and pauses, resumes and goes home.
#pragma once

#include <vector>

#include "platform/core.h"

namespace citybus::scenes {

class sandbox_drive : public cb::Component {
    CB_COMPONENT(sandbox_drive)
public:
    std::vector<cb::Ref<cb::Object>> buses;  // in garage order
    cb::Ref<cb::Object> start;
    cb::Ref<cb::Object> pausPanel;

    void Pause();
    void Resume();
    void Home();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
};

}  // namespace citybus::scenes
