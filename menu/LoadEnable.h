// LoadEnable: sits on the loading panel and, each time the panel is enabled, asks the
// cross-promotion panel to show its continue button a little later.
#pragma once

#include "platform/core.h"
#include "promo/CrossPromo.h"

class LoadEnable : public cb::Component {
    CB_COMPONENT(LoadEnable)
public:
    cb::Ref<CrossPromo> load;

protected:
    void on_enable() override;
};
