// GamePlayController: the one controller of the mission scene "Scene_01". It picks the level
// (fixed, or random pick-up and drop-off points), places the chosen bus, runs the mission clock,
// shows the fuel gauges and the coin balance, reacts to failure and success, pays the reward and
// handles the panel buttons and the control-mode buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

// The clock text of a number of seconds t: floor(t / 60), ":", floor(t mod 60), each padded with
// zeros to at least two digits ("03:20"; 100 minutes and more show three digits: "100:00").
[[nodiscard]] std::string mission_clock_text(float seconds);

class GamePlayController : public cb::Component {
    CB_COMPONENT(GamePlayController)
public:
    std::vector<cb::Ref<cb::Object>> Buses;       // one bus per garage index ("WeaponNo")
    std::vector<cb::Ref<cb::Object>> Levels;      // fixed level objects 0, 1 and 2
    std::vector<cb::Ref<cb::Object>> PickPoint;   // pick-up points of random missions
    std::vector<cb::Ref<cb::Object>> DropPoint;   // drop-off points of random missions
    std::vector<cb::Ref<cb::Object>> spawnPoint;  // bus start poses (per fixed level / pick-up)
    cb::Ref<cb::Object> TrafficSpawner;           // rides on the bus from the start
    cb::Ref<cb::Object> RouteAgent;               // moved to the bus at start
    cb::Ref<cb::Object> CompletePanel;
    cb::Ref<cb::Object> failPanel;
    cb::Ref<cb::Object> pausPanel;
    cb::Ref<cb::Object> revivePanel;
    cb::Ref<cb::Object> TotalTextPanel;
    cb::Ref<cb::Text> timerText;
    cb::Ref<cb::Text> TotalPassenger;
    cb::Ref<cb::Text> coinstxt;
    cb::Ref<cb::Text> Timetxt_WinPanel;
    cb::Ref<cb::Text> PalentyText;
    cb::Ref<cb::Text> TotalCoins_winpanel;
    cb::Ref<cb::Text> TotalCoinsText_Topbar;
    std::int32_t Coins = 0;
    float stuntmode_timer = 0;  // mission clock, whole seconds
    // True from the moment the mission is won until the next mission scene starts.
    static inline bool isWin = false;
    std::vector<cb::Ref<cb::Image>> Control_Hover;  // one highlight per control mode 0..3
    cb::Ref<cb::AudioSource> BGmusic;
    cb::Ref<cb::AudioSource> LevelCompleteSound;
    cb::RoutineHandle StopTimeCourtie;                   // the running clock routine
    static inline cb::Ref<GamePlayController> instance;  // the registered controller (first wins)
    cb::Ref<cb::VehicleController> vehicleController;
    cb::Ref<cb::Image> FuelBar;
    cb::Ref<cb::Image> hudFuelBar;
    cb::Ref<cb::Button> FuelOkButton;
    float currentFuelValue = 1;  // fuel fraction, written by the fuel step
    bool isFuelTrigger = false;  // true while refuelling is under way
    std::int32_t Random_PickValue = 0;
    std::int32_t Random_DropValue = 0;
    cb::Ref<cb::Object> OutPoint;  // drop-off point of a random mission
    std::int32_t Palenty = 0;      // penalty points of this mission
    bool LevelFail = true;         // true until the fuel failure has fired

    void OnLevelComplete();
    void OnLevelFail();
    void Complete();
    void Button_Click(cb::Object* button);
    void carControll_Setter(int ID);
    void ShowRewardedVideo();
    void Timer_StuntMode();
    void Random_Level_Activater();
    void Bus_Activater_1();
    void Bus_Activater_2();
    void Buy_Fuel();
    void Fuel_Cancel();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;
    void on_frame() override;
    void on_physics_step() override;

private:
    cb::Routine clock_routine();
    cb::VehicleController* bus_vehicle();
    cb::Object* driven_bus();
    cb::Object* scene_entry(const std::vector<cb::Ref<cb::Object>>& list, std::int64_t index, std::string_view what,
                            std::string_view list_name);
    void place_bus(std::int64_t spawn_index, std::string_view what);

    std::vector<std::string> reported_;  // index faults already written to the log
};
