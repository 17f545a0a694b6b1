/*
 * Prepares the menu scene from the saved preferences, keeps the currency texts current and carries
 * out the settings, link, launch and exit buttons. Settings travel through the preferences: a
 * button writes its value and applies it at once, and on_start applies the stored value when the
 * scene next starts. on_start also calls the level and garage methods of the same class to set the
 * locks and show the first model. The table at the end lists by name the operations, including the
 * two that are passed to call_later as text.
 */
#include "menu/Menu_Manager.h"
#include "menu/Menu_Manager_parts.h"
#include "mission/saved_keys.h"

#include "ads/AdsLoader.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/web.h"

using namespace menu_parts;

namespace {

constexpr int kControlModes = 4;

}  // namespace

// Start-up ----------------------------------------------------------------------------------------

void Menu_Manager::on_wake() { call_later("LoadingOff", 2); }

void Menu_Manager::on_start() {
    cb::World& w = world();
    cb::Prefs& prefs = w.prefs();

    // Starts from normal speed and full volume, whatever values were set before.
    w.set_time_scale(1);
    w.set_audio_volume(1);

    // Has to come before the saved click sound setting is applied below, since that step mutes or
    // unmutes this source.
    clicksoundaudio = object().get<cb::AudioSource>();

    // The flag is static, so it outlives this component and keeps its value across scene loads.
    // The two panels get opposite states, so the menu opens on just one of them.
    set_shown(LevelSelection_Panel, isLevelSelection);
    set_shown(MainMenu_Panel, !isLevelSelection);

    // Writes the first-run progress values where needed, then locks or opens the level buttons
    // from them.
    StartFunctionCall();

    // A stored 1 means muted and any other value means audible. The two buttons are switched only
    // in the muted case; otherwise they keep the state the scene gives them.
    if (prefs.get_int(saved_keys::MenuSound) == 1) {
        set_shown(MenuSoundOff, false);
        set_shown(MenuSoundOn, true);
        if (MenuMusic) MenuMusic->mute();
    } else if (MenuMusic) {
        MenuMusic->unmute();
    }

    if (prefs.get_int(saved_keys::GameSound) == 1) {
        set_shown(GameSoundOff, false);
        set_shown(GameSoundOn, true);
        if (clicksoundaudio) clicksoundaudio->mute();
    } else if (clicksoundaudio) {
        clicksoundaudio->unmute();
    }

    // Tests for the key and not for its value, because 0 is a valid control mode and must not be
    // replaced by the default of 2.
    if (!prefs.has_key(saved_keys::CarControl)) prefs.set_int(saved_keys::CarControl, 2);
    // The first key stands for the whole set: once it exists none of them is written, so saved
    // values survive later starts.
    if (!prefs.has_key(saved_keys::StarSprite(0)))
        for (int i = 0; i < saved_keys::StarSpriteCount; ++i) prefs.set_int(saved_keys::StarSprite(i), 0);

    // Only the stored mode's highlight is switched on; the others keep the scene's state.
    show_highlight(prefs.get_int(saved_keys::CarControl));

    gate_series();

    if (AdsLoader::instance) AdsLoader::instance->HideBanner();

    // Creates only the model. Lock, Buybtn and SelectBtn keep the scene's state until the carousel
    // is moved.
    show_model(GunCounter);
}

void Menu_Manager::on_frame() {
    cb::World& w = world();
    if (w.input().key_down(cb::Key::escape)) {
        // A second press quits only while the window is open: pressed at 0 and 2 seconds the game
        // ends, pressed at 0 and 4 seconds the second press just opens a new window. The delayed
        // call is made only when the flag goes from false to true, so presses do not pile up
        // timers.
        if (exitcheck) {
            w.quit();
        } else {
            exitcheck = true;
            call_later("waitfor3secexit", 3);
        }
    }
    // The balances are read again each frame, so code that changes them in the preferences need
    // not tell the menu.
    const cb::Prefs& prefs = w.prefs();
    if (TotalCoinstxt) TotalCoinstxt->text = std::to_string(prefs.get_int(saved_keys::TotalCoins));
    if (TotalStarstxt) TotalStarstxt->text = std::to_string(prefs.get_int(saved_keys::TotalStars));
    if (TotalDiamondtxt) TotalDiamondtxt->text = std::to_string(prefs.get_int(saved_keys::TotalDiamonds));
}

// Only switches a highlight on; a caller that changes the mode has to clear the old one first, as
// carControll_Setter does.
void Menu_Manager::show_highlight(std::int32_t mode) {
    // A stored mode outside the four known ones shows no highlight.
    if (mode < 0 || mode >= kControlModes || static_cast<std::size_t>(mode) >= Control_Hover.size()) return;
    if (cb::Image* hover = Control_Hover[static_cast<std::size_t>(mode)].get()) hover->object().set_active(true);
}

// Settings and launches -----------------------------------------------------------------------

void Menu_Manager::MenusoundOFF() {
    // The stored value says "off", not "on": 1 is muted and 0 is audible, as on_start expects.
    world().prefs().set_int(saved_keys::MenuSound, 1);
    if (MenuMusic) MenuMusic->mute();
}

void Menu_Manager::MenusoundOn() {
    world().prefs().set_int(saved_keys::MenuSound, 0);
    if (MenuMusic) MenuMusic->unmute();
}

void Menu_Manager::GameSoundOFF() {
    world().prefs().set_int(saved_keys::GameSound, 1);
    if (clicksoundaudio) clicksoundaudio->mute();
}

void Menu_Manager::GameSoundON() {
    world().prefs().set_int(saved_keys::GameSound, 0);
    if (clicksoundaudio) clicksoundaudio->unmute();
}

void Menu_Manager::ClickSound() {
    if (clicksoundaudio) clicksoundaudio->play();
}

void Menu_Manager::carControll_Setter(int ID) {
    // Clears the whole list, so the previous mode need not be known. An ID outside 0 to 3 then
    // leaves no highlight, yet it is still stored below.
    for (const cb::Ref<cb::Image>& hover : Control_Hover)
        if (cb::Image* h = hover.get()) h->object().set_active(false);
    show_highlight(ID);
    world().prefs().set_int(saved_keys::CarControl, ID);
}

void Menu_Manager::RateUSBtn() { world().web().open_url(RateUsLink); }
void Menu_Manager::MoreGameBtn() { world().web().open_url(MoreGamesLink); }
void Menu_Manager::PrivacyPolicy() { world().web().open_url(PrivacyPolicyLink); }

void Menu_Manager::PrivacyPolicyAcceptbtn() { world().prefs().set_int(saved_keys::Privacypolicycheck, 1); }

void Menu_Manager::show_loading() { set_shown(Loading1, true); }

// Loads the same scene as SelectionBtn but leaves the stored WeaponNo as it was.
void Menu_Manager::FreeMode() {
    show_loading();
    world().load_scene("Scene_01");
}

void Menu_Manager::DemoCity_Mode() {
    show_loading();
    world().load_scene("DemoCity");
}

void Menu_Manager::Quityes() { world().quit(); }

// Named by the delayed call in on_wake, so the overlay goes away two seconds after the menu wakes.
void Menu_Manager::LoadingOff() { set_shown(Loading1, false); }

void Menu_Manager::waitfor3secexit() { exitcheck = false; }

const cb::OperationTable& Menu_Manager::operations() const {
    // Built once, on the first call, and shared by all instances. The texts are separate from the
    // C++ names: if a method is renamed, its text here and any call_later that uses it must still
    // agree.
    static const cb::OperationTable table{
        cb::op("MenusoundOFF", &Menu_Manager::MenusoundOFF),
        cb::op("MenusoundOn", &Menu_Manager::MenusoundOn),
        cb::op("GameSoundOFF", &Menu_Manager::GameSoundOFF),
        cb::op("GameSoundON", &Menu_Manager::GameSoundON),
        cb::op("ClickSound", &Menu_Manager::ClickSound),
        cb::op("carControll_Setter", &Menu_Manager::carControll_Setter),
        cb::op("RateUSBtn", &Menu_Manager::RateUSBtn),
        cb::op("MoreGameBtn", &Menu_Manager::MoreGameBtn),
        cb::op("PrivacyPolicy", &Menu_Manager::PrivacyPolicy),
        cb::op("PrivacyPolicyAcceptbtn", &Menu_Manager::PrivacyPolicyAcceptbtn),
        cb::op("FreeMode", &Menu_Manager::FreeMode),
        cb::op("DemoCity_Mode", &Menu_Manager::DemoCity_Mode),
        cb::op("Quityes", &Menu_Manager::Quityes),
        cb::op("LoadingOff", &Menu_Manager::LoadingOff),
        cb::op("waitfor3secexit", &Menu_Manager::waitfor3secexit),
        cb::op("StartFunctionCall", &Menu_Manager::StartFunctionCall),
        cb::op("SeriesLevel_Enabler", &Menu_Manager::SeriesLevel_Enabler),
        cb::op("LevelBtnFunc", &Menu_Manager::LevelBtnFunc),
        cb::op("level_Index", &Menu_Manager::level_Index),
        cb::op("hoverOff", &Menu_Manager::hoverOff),
        cb::op("Rightbtn", &Menu_Manager::Rightbtn),
        cb::op("LeftBtn", &Menu_Manager::LeftBtn),
        cb::op("BuyBtnFunc", &Menu_Manager::BuyBtnFunc),
        cb::op("BuyConfirm", &Menu_Manager::BuyConfirm),
        cb::op("Nocashwait", &Menu_Manager::Nocashwait),
        cb::op("SelectionBtn", &Menu_Manager::SelectionBtn),
        cb::op("storebackbtn", &Menu_Manager::storebackbtn),
        cb::op("ShowRewardedVideo", &Menu_Manager::ShowRewardedVideo),
        cb::op("Coins_Reward", &Menu_Manager::Coins_Reward),
    };
    return table;
}
