#include "menu/Menu_Manager.h"
#include "mission/saved_keys.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "ads/AdsLoader.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/web.h"

namespace {

constexpr int kSeriesCount = 6;
constexpr int kControlModes = 4;
constexpr int kStarKeys = 30;
constexpr std::size_t kHoverButtons = 30;

// Decimal text as the scenes write numbers: an optional sign and digits, blanks around them
// allowed, within the 32-bit range. Anything else is no number.
std::optional<std::int32_t> parse_decimal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void set_shown(const cb::Ref<cb::Object>& object, bool shown) {
    if (cb::Object* o = object.get()) o->set_active(shown);
}

cb::Object* child_of(cb::Object* parent, std::size_t index) {
    return parent && index < parent->child_count() ? parent->child(index) : nullptr;
}

void set_child_shown(cb::Object* parent, std::size_t index, bool shown) {
    if (cb::Object* c = child_of(parent, index)) c->set_active(shown);
}

}  // namespace

// Start-up ----------------------------------------------------------------------------------------

void Menu_Manager::on_wake() { call_later("LoadingOff", 2); }

void Menu_Manager::on_start() {
    cb::World& w = world();
    cb::Prefs& prefs = w.prefs();

    w.set_time_scale(1);
    w.set_audio_volume(1);

    clicksoundaudio = object().get<cb::AudioSource>();

    set_shown(LevelSelection_Panel, isLevelSelection);
    set_shown(MainMenu_Panel, !isLevelSelection);

    StartFunctionCall();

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

    if (!prefs.has_key(saved_keys::CarControl)) prefs.set_int(saved_keys::CarControl, 2);
    if (!prefs.has_key(saved_keys::StarSprite(0)))
        for (int i = 0; i < kStarKeys; ++i) prefs.set_int(saved_keys::StarSprite(i), 0);

    // Only the stored mode's highlight is switched on; the others keep the scene's state.
    show_highlight(prefs.get_int(saved_keys::CarControl));

    gate_series();

    if (AdsLoader::instance) AdsLoader::instance->HideBanner();

    show_model(GunCounter);
}

void Menu_Manager::on_frame() {
    cb::World& w = world();
    if (w.input().key_down(cb::Key::escape)) {
        if (exitcheck) {
            w.quit();
        } else {
            exitcheck = true;
            call_later("waitfor3secexit", 3);
        }
    }
    const cb::Prefs& prefs = w.prefs();
    if (TotalCoinstxt) TotalCoinstxt->text = std::to_string(prefs.get_int(saved_keys::TotalCoins));
    if (TotalStarstxt) TotalStarstxt->text = std::to_string(prefs.get_int(saved_keys::TotalStars));
    if (TotalDiamondtxt) TotalDiamondtxt->text = std::to_string(prefs.get_int(saved_keys::TotalDiamonds));
}

void Menu_Manager::show_highlight(std::int32_t mode) {
    // A stored mode outside the four known ones shows no highlight.
    if (mode < 0 || mode >= kControlModes || static_cast<std::size_t>(mode) >= Control_Hover.size()) return;
    if (cb::Image* hover = Control_Hover[static_cast<std::size_t>(mode)].get()) hover->object().set_active(true);
}

// Settings and launches -----------------------------------------------------------------------

void Menu_Manager::MenusoundOFF() {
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

void Menu_Manager::FreeMode() {
    show_loading();
    world().load_scene("Scene_01");
}

void Menu_Manager::DemoCity_Mode() {
    show_loading();
    world().load_scene("DemoCity");
}

void Menu_Manager::Quityes() { world().quit(); }

void Menu_Manager::LoadingOff() { set_shown(Loading1, false); }

void Menu_Manager::waitfor3secexit() { exitcheck = false; }

// Level selection -------------------------------------------------------------------------------

std::vector<cb::Ref<cb::Object>>* Menu_Manager::level_buttons(int series) {
    switch (series) {
        case 0:
            return &LevelBtn_0;
        case 1:
            return &LevelBtn_1;
        case 2:
            return &LevelBtn_2;
        case 3:
            return &LevelBtn_3;
        case 4:
            return &LevelBtn_4;
        case 5:
            return &LevelBtn_5;
        default:
            return nullptr;
    }
}

void Menu_Manager::StartFunctionCall() {
    cb::Prefs& prefs = world().prefs();
    if (prefs.get_int(saved_keys::Onetime) == 0) {
        for (int k = 0; k < kSeriesCount; ++k) prefs.set_int(saved_keys::UnlockLevel(k), 0);
        prefs.set_int(saved_keys::Onetime, 1);
    }
    for (int k = 0; k < kSeriesCount; ++k) {
        const std::string key = saved_keys::UnlockLevel(k);
        const std::vector<cb::Ref<cb::Object>>& buttons = *level_buttons(k);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            cb::Object* button = buttons[i].get();
            if (!button) continue;
            const std::int32_t unlocked = prefs.get_int(key);
            // A locked level button keeps its look and only stops reacting to clicks.
            const bool locked = static_cast<std::int64_t>(i) > unlocked;
            set_child_shown(button, 0, locked);
            if (auto* widget = button->get<cb::Button>()) widget->set_enabled(!locked);
        }
    }
}

void Menu_Manager::gate_series() {
    const cb::Prefs& prefs = world().prefs();
    for (std::size_t i = 0; i < LevelSeries.size(); ++i) {
        cb::Object* series = LevelSeries[i].get();
        if (!series) continue;
        const std::int32_t stars = prefs.get_int(saved_keys::TotalStars);
        const std::string needed = i < LevelSeriesStars.size() ? LevelSeriesStars[i] : std::string();
        const std::optional<std::int32_t> requirement = parse_decimal(needed);
        if (!requirement)
            world().log().error("Level series " + std::to_string(i) + " stays locked: its star requirement \"" +
                                needed + "\" is not a whole number");
        const bool open = requirement && stars >= *requirement;
        // A locked series button takes the widget's disabled look.
        if (auto* widget = series->get<cb::Button>()) widget->interactable = open;
        set_child_shown(series, 0, !open);
    }
}

void Menu_Manager::SeriesLevel_Enabler(int index) {
    for (const cb::Ref<cb::Object>& panel : Series_Levels) set_shown(panel, false);
    currentSeries_Index = index;
    world().prefs().set_int(saved_keys::SeriesNumber, index);
    if (index >= 0 && index < kSeriesCount && static_cast<std::size_t>(index) < Series_Levels.size())
        set_shown(Series_Levels[static_cast<std::size_t>(index)], true);
}

void Menu_Manager::LevelBtnFunc() {
    if (currentSeries_Index < 0 || currentSeries_Index >= kSeriesCount) return;
    const cb::Object* pressed = world().selected_control();
    if (!pressed) return;
    const std::optional<std::int32_t> level = parse_decimal(pressed->name());
    if (!level) return;
    world().prefs().set_int(saved_keys::LevelNo_(currentSeries_Index), *level);
}

void Menu_Manager::level_Index(int index) {
    world().prefs().set_int(saved_keys::LevelNo, index);
    show_loading();
    world().load_scene_in_background("ZADorav");
}

void Menu_Manager::hoverOff() {
    for (int k = 0; k < kSeriesCount; ++k) {
        const std::vector<cb::Ref<cb::Object>>& buttons = *level_buttons(k);
        for (std::size_t i = 0; i < kHoverButtons && i < buttons.size(); ++i)
            set_child_shown(buttons[i].get(), 2, false);
    }
}

// Garage ---------------------------------------------------------------------------------------

cb::Text* Menu_Manager::info_label(std::int32_t g) const {
    if (g < 0 || static_cast<std::size_t>(g) >= InfoPanel.size()) return nullptr;
    cb::Object* label = child_of(InfoPanel[static_cast<std::size_t>(g)].get(), 1);
    return label ? label->get<cb::Text>() : nullptr;
}

void Menu_Manager::show_model(std::int32_t g) {
    if (g < 0 || static_cast<std::size_t>(g) >= StoreObject.size()) return;
    const cb::Object* model = StoreObject[static_cast<std::size_t>(g)].get();
    if (!model) return;
    // Templates may be kept inactive in the scene; the model on show is always visible.
    cb::Object& shown = world().copy(*model);
    shown.set_active(true);
    DestroyedObject = &shown;
}

void Menu_Manager::hide_info_panels() {
    for (std::size_t i = 0; i < StoreObject.size() && i < InfoPanel.size(); ++i) set_shown(InfoPanel[i], false);
}

void Menu_Manager::show_bus_state(std::int32_t g) {
    if (g < 0 || static_cast<std::size_t>(g) >= InfoPanel.size()) return;
    cb::Object* panel = InfoPanel[static_cast<std::size_t>(g)].get();
    if (!panel) return;
    const std::int32_t owned = world().prefs().get_int(panel->name());
    if (owned != 1) panel->set_active(true);
    cb::Text* label = info_label(g);
    if (owned != 0) {
        if (label) label->text = "OWN";
        set_shown(SelectBtn, true);
    } else {
        set_shown(Lock, true);
        set_shown(Buybtn, true);
        if (label && static_cast<std::size_t>(g) < CarPrice.size()) label->text = CarPrice[static_cast<std::size_t>(g)];
    }
}

void Menu_Manager::Rightbtn() {
    const auto buses = static_cast<std::int32_t>(StoreObject.size());
    if (GunCounter <= buses - 2) {
        set_shown(StoreLeftbtn, true);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, false);
        if (cb::Object* shown = DestroyedObject.get()) world().destroy(*shown);
        ++GunCounter;
        hide_info_panels();
        show_model(GunCounter);
        show_bus_state(GunCounter);
    }
    if (GunCounter > buses - 2) set_shown(StoreRightbtn, false);
}

void Menu_Manager::LeftBtn() {
    if (GunCounter != 0) {
        set_shown(StoreRightbtn, true);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, false);
        if (cb::Object* shown = DestroyedObject.get()) world().destroy(*shown);
        --GunCounter;
        hide_info_panels();
        show_model(GunCounter);
        show_bus_state(GunCounter);
    }
    if (GunCounter == 0) {
        // The first bus is always selectable, owned or not.
        set_shown(StoreLeftbtn, false);
        set_shown(Lock, false);
        set_shown(Buybtn, false);
        set_shown(SelectBtn, true);
    }
}

void Menu_Manager::BuyBtnFunc() {
    const cb::Text* label = info_label(GunCounter);
    const std::string text = label ? label->text : std::string();
    const std::optional<std::int32_t> asked = parse_decimal(text);
    if (!asked) {
        world().log().error("Bus " + std::to_string(GunCounter) + " cannot be bought: its price label \"" + text +
                            "\" is not a whole number");
        return;
    }
    price = *asked;
    if (price <= world().prefs().get_int(saved_keys::TotalCoins))
        set_shown(BuyConfirmationDialog, true);
    else
        set_shown(NoCash, true);
}

void Menu_Manager::BuyConfirm() {
    cb::Prefs& prefs = world().prefs();
    if (GunCounter >= 0 && static_cast<std::size_t>(GunCounter) < InfoPanel.size())
        if (const cb::Object* panel = InfoPanel[static_cast<std::size_t>(GunCounter)].get())
            prefs.set_int(panel->name(), 1);
    const std::int32_t coins = prefs.get_int(saved_keys::TotalCoins) - price;
    prefs.set_int(saved_keys::TotalCoins, coins);
    if (TotalCoinstxt) TotalCoinstxt->text = std::to_string(coins);
    set_shown(Lock, false);
    set_shown(Buybtn, false);
    set_shown(SelectBtn, true);
    set_shown(BuyConfirmationDialog, false);
    if (cb::Text* label = info_label(GunCounter)) label->text = "OWN";
}

void Menu_Manager::Nocashwait() { set_shown(NoCash, false); }

void Menu_Manager::SelectionBtn() {
    show_loading();
    world().prefs().set_int(saved_keys::WeaponNo, GunCounter);
    world().load_scene("Scene_01");
}

void Menu_Manager::storebackbtn() { world().reload_scene(); }

void Menu_Manager::ShowRewardedVideo() {
    if (world().device().reachability() == cb::Reachability::none) return;
    world().prefs().set_int(saved_keys::RewardID, 0);
    if (AdsLoader::instance) AdsLoader::instance->FreeCash();
}

void Menu_Manager::Coins_Reward() {
    cb::Prefs& prefs = world().prefs();
    prefs.set_int(saved_keys::TotalCoins, prefs.get_int(saved_keys::TotalCoins) + 100);
}

const cb::OperationTable& Menu_Manager::operations() const {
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
