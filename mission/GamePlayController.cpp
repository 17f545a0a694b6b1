#include "mission/GamePlayController.h"

void GamePlayController::on_start() {}
void GamePlayController::on_frame() {}
void GamePlayController::on_physics_step() {}

void GamePlayController::OnLevelComplete() {}
void GamePlayController::OnLevelFail() {}
void GamePlayController::Complete() {}
void GamePlayController::Button_Click(cb::Object* /*button*/) {}
void GamePlayController::carControll_Setter(int /*ID*/) {}
void GamePlayController::ShowRewardedVideo() {}
void GamePlayController::Timer_StuntMode() {}
void GamePlayController::Random_Level_Activater() {}
void GamePlayController::Bus_Activater_1() {}
void GamePlayController::Bus_Activater_2() {}
void GamePlayController::Buy_Fuel() {}
void GamePlayController::Fuel_Cancel() {}

const cb::OperationTable& GamePlayController::operations() const {
    static const cb::OperationTable table{
        cb::op("OnLevelComplete", &GamePlayController::OnLevelComplete),
        cb::op("OnLevelFail", &GamePlayController::OnLevelFail),
        cb::op("Complete", &GamePlayController::Complete),
        cb::op("Button_Click", &GamePlayController::Button_Click),
        cb::op("carControll_Setter", &GamePlayController::carControll_Setter),
        cb::op("ShowRewardedVideo", &GamePlayController::ShowRewardedVideo),
        cb::op("Timer_StuntMode", &GamePlayController::Timer_StuntMode),
        cb::op("Random_Level_Activater", &GamePlayController::Random_Level_Activater),
        cb::op("Bus_Activater_1", &GamePlayController::Bus_Activater_1),
        cb::op("Bus_Activater_2", &GamePlayController::Bus_Activater_2),
        cb::op("Buy_Fuel", &GamePlayController::Buy_Fuel),
        cb::op("Fuel_Cancel", &GamePlayController::Fuel_Cancel),
    };
    return table;
}
