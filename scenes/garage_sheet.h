// The garage's sheet of figures for the bus on show: it follows the carousel, so that the figures
// stay beside the price (or the "OWN" mark) whichever bus the arrows bring up.
#pragma once

#include <string>
#include <vector>

#include "menu/Menu_Manager.h"
#include "platform/core.h"
#include "platform/ui.h"

namespace citybus::scenes {

class garage_sheet : public cb::Component {
    CB_COMPONENT(garage_sheet)
public:
    cb::Ref<Menu_Manager> menu;
    cb::Ref<cb::Text> text;
    std::vector<std::string> sheets;  // one per bus, in carousel order

protected:
    void on_frame() override;
};

}  // namespace citybus::scenes
