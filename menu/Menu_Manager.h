// The main menu: start-up, sound switches, control modes, series and level gates, the garage.
#pragma once

#include "platform/core.h"

class Menu_Manager : public cb::Component {
    CB_COMPONENT(Menu_Manager)
public:
    // True while the level selection is showing; the level scenes read it on their way back.
    static inline bool isLevelSelection = false;

    static inline cb::Ref<Menu_Manager> instance;
};
