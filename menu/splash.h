// splash: the first scene's only component; it opens the main menu as soon as it starts.
#pragma once

#include "platform/core.h"

class splash : public cb::Component {
    CB_COMPONENT(splash)
protected:
    void on_start() override;
};
