// Small components that the scenes use to wire their panels together where no game component
// owns the behaviour: a button that swaps panels, a button that opens another scene, and a call
// made once when a scene starts. They publish their operations like every component, so buttons
// bind to them in the same way.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/ui.h"

namespace citybus::scenes {

// Hides the objects of `hide`, then shows those of `show` (a panel opened over another, a
// toggle's two faces swapped, a dialog closed).
class panel_switch : public cb::Component {
    CB_COMPONENT(panel_switch)
public:
    std::vector<cb::Ref<cb::Object>> show;
    std::vector<cb::Ref<cb::Object>> hide;

    void apply();

    [[nodiscard]] const cb::OperationTable& operations() const override;
};

// Opens the scene named `scene`, at once or in the background, showing `loading` first when set.
class scene_launch : public cb::Component {
    CB_COMPONENT(scene_launch)
public:
    std::string scene;
    bool in_background = false;
    cb::Ref<cb::Object> loading;

    void launch();

    [[nodiscard]] const cb::OperationTable& operations() const override;
};

// Runs a published operation of `target` once, when this component starts (an analytics event
// at the start of the game, for instance).
class call_on_start : public cb::Component {
    CB_COMPONENT(call_on_start)
public:
    cb::Ref<cb::Component> target;
    std::string operation;
    int argument = 0;

protected:
    void on_start() override;
};

// Puts a panel_switch on the button's own object and binds the button to it.
panel_switch& bind_switch(cb::Button& button, const std::vector<cb::Object*>& show,
                          const std::vector<cb::Object*>& hide);
// Puts a scene_launch on the button's own object and binds the button to it.
scene_launch& bind_launch(cb::Button& button, std::string scene, cb::Object* loading = nullptr);

}  // namespace citybus::scenes
