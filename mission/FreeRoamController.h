// FreeRoamController: the controller of the free-roam scene "FreeRoam". It puts the selected bus
// at a start pose drawn at random, counts the time down in real time and shows it with the key
// counter, drops the game to slow motion (0.2) once the time is up, and handles the pause panel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core.h"
#include "platform/ui.h"

class FreeRoamController : public cb::Component {
    CB_COMPONENT(FreeRoamController)
public:
    std::vector<cb::Ref<cb::Object>> cars;  // one bus per garage index ("WeaponNo")
    cb::Ref<cb::Object> pausPanel;
    cb::Ref<cb::Text> timerText;                       // "Time: mm:ss"
    cb::Ref<cb::Text> keyText;                         // "Keys: n/total"
    float freemode_timer = 0;                          // seconds left
    std::int32_t totalkeys = 0;                        // keys in the scene
    static inline std::int32_t keys = 0;               // keys collected
    std::vector<cb::Ref<cb::Object>> revive_Position;  // possible start poses of the bus
    cb::RoutineHandle lastRoutine;                     // the running countdown
    static inline cb::Ref<FreeRoamController> instance;

    void Button_Click(cb::Object* button);
    // Starts the countdown routine and keeps its handle in lastRoutine.
    void Timer_freeMode();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_frame() override;

private:
    cb::Routine countdown();
};
