// Menu_Manager: the main menu scene "MainMenu". It owns the main panel with its settings (music,
// click sound, driving control mode), the three outside links, the loading overlay and the
// back-key exit; the level-selection panel with its series and level gates; and the bus garage,
// a carousel in which buses are bought with coins and one is selected for the mission.
//
// Apart from start-up, the per-frame step and two delayed calls, every operation runs from a
// button of the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/ui.h"

class Menu_Manager : public cb::Component {
    CB_COMPONENT(Menu_Manager)
public:
    // When true at start-up the menu opens on the level selection instead of the main panel.
    // Nothing in the game sets it; the mission's Home action clears it.
    static inline bool isLevelSelection = false;

    // Main panel -------------------------------------------------------------------------------
    cb::Ref<cb::Object> MainMenu_Panel;
    cb::Ref<cb::Object> LevelSelection_Panel;
    cb::Ref<cb::Text> TotalCoinstxt;
    cb::Ref<cb::Text> TotalStarstxt;
    cb::Ref<cb::Text> TotalDiamondtxt;
    cb::Ref<cb::AudioSource> MenuMusic;
    cb::Ref<cb::AudioSource> clicksoundaudio;  // taken from the menu's own object at start-up
    cb::Ref<cb::Object> MenuSoundOn;           // switches the music back on (shown while it is off)
    cb::Ref<cb::Object> MenuSoundOff;
    cb::Ref<cb::Object> GameSoundOn;
    cb::Ref<cb::Object> GameSoundOff;
    std::vector<cb::Ref<cb::Image>> Control_Hover;  // one highlight per control mode 0..3
    cb::Ref<cb::Object> Loading1;                   // the loading overlay
    bool exitcheck = false;                         // the back key was pressed once; the exit window is open

    // The outside addresses the three link buttons open.
    std::string RateUsLink;     // the game's own page in the application store
    std::string MoreGamesLink;  // the maker's page in the application store
    std::string PrivacyPolicyLink;

    // Level selection ---------------------------------------------------------------------------
    std::vector<cb::Ref<cb::Object>> LevelSeries;    // one button per series; child 0 is its lock
    std::vector<std::string> LevelSeriesStars;       // stars each series needs, as decimal text
    std::vector<cb::Ref<cb::Object>> Series_Levels;  // one panel of level buttons per series
    // Level buttons of series 0 to 5: child 0 the lock, child 2 the highlight, named by number.
    std::vector<cb::Ref<cb::Object>> LevelBtn_0;
    std::vector<cb::Ref<cb::Object>> LevelBtn_1;
    std::vector<cb::Ref<cb::Object>> LevelBtn_2;
    std::vector<cb::Ref<cb::Object>> LevelBtn_3;
    std::vector<cb::Ref<cb::Object>> LevelBtn_4;
    std::vector<cb::Ref<cb::Object>> LevelBtn_5;
    std::int32_t currentSeries_Index = 0;

    // Garage ------------------------------------------------------------------------------------
    std::vector<cb::Ref<cb::Object>> StoreObject;  // the bus model templates, in carousel order
    std::vector<cb::Ref<cb::Object>> InfoPanel;    // named by ownership key; child 1 holds the label
    std::vector<std::string> CarPrice;             // prices in coins, as decimal text
    std::int32_t GunCounter = 0;                   // the carousel index shown
    cb::Ref<cb::Object> DestroyedObject;           // the model now shown
    std::int32_t price = 0;                        // the price of the purchase under way
    cb::Ref<cb::Object> StoreLeftbtn;
    cb::Ref<cb::Object> StoreRightbtn;
    cb::Ref<cb::Object> Lock;
    cb::Ref<cb::Object> Buybtn;
    cb::Ref<cb::Object> SelectBtn;
    cb::Ref<cb::Object> BuyConfirmationDialog;
    cb::Ref<cb::Object> NoCash;

    // Settings and launches.
    void MenusoundOFF();
    void MenusoundOn();
    void GameSoundOFF();
    void GameSoundON();
    void ClickSound();
    void carControll_Setter(int ID);
    void RateUSBtn();
    void MoreGameBtn();
    void PrivacyPolicy();
    void PrivacyPolicyAcceptbtn();
    void FreeMode();
    void DemoCity_Mode();
    void Quityes();
    void LoadingOff();
    void waitfor3secexit();

    // Level selection.
    void StartFunctionCall();
    void SeriesLevel_Enabler(int index);
    void LevelBtnFunc();
    void level_Index(int index);
    void hoverOff();

    // Garage.
    void Rightbtn();
    void LeftBtn();
    void BuyBtnFunc();
    void BuyConfirm();
    void Nocashwait();
    void SelectionBtn();
    void storebackbtn();
    void ShowRewardedVideo();
    void Coins_Reward();

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_wake() override;
    void on_start() override;
    void on_frame() override;

private:
    [[nodiscard]] std::vector<cb::Ref<cb::Object>>* level_buttons(int series);
    void show_highlight(std::int32_t mode);
    void gate_series();
    void show_bus_state(std::int32_t g);
    void show_model(std::int32_t g);
    void hide_info_panels();
    [[nodiscard]] cb::Text* info_label(std::int32_t g) const;
    void show_loading();
};
