// The least main-menu scene the menu's behaviour needs, built in code: the panels, labels, sound
// toggles, control highlights, the loading overlay, three series with six panels of 30 level
// buttons each, a garage of three buses, and the surviving ad object.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ads/AdsLoader.h"
#include "menu/Menu_Manager.h"
#include "platform/audio.h"
#include "platform/core.h"
#include "platform/ui.h"
#include "support/harness.h"
#include "support/interface_fixture.h"

namespace cb::test {

struct MenuScene {
    Menu_Manager* menu = nullptr;
    std::array<Object*, 3> series{};
    std::array<std::vector<Object*>, 6> levels;  // the level buttons of each series
    std::array<Object*, 6> series_panels{};
    std::array<Object*, 4> hovers{};
    std::array<Object*, 3> info{};
    std::array<Object*, 3> models{};  // the carousel's templates

    // Scene settings a test may change before the scene loads.
    std::vector<std::string> stars{"0", "10", "20"};
    std::vector<std::string> prices{"0", "500", "1200"};
    int start_counter = 0;
    int hover_shown_by_scene = -1;  // a highlight the scene shows from the start

    static Object& button(World& w, const std::string& name, Object* parent = nullptr) {
        return add_button(w, name, parent);
    }

    void build(World& w) {
        Object& root = w.create("Menu");
        menu = &root.add<Menu_Manager>();
        root.add<AudioSource>().clip = "click";
        Menu_Manager& m = *menu;

        m.MainMenu_Panel = &w.create("MainMenu_Panel");
        m.LevelSelection_Panel = &w.create("LevelSelection_Panel");
        m.TotalCoinstxt = &w.create("TotalCoinstxt").add<Text>();
        m.TotalStarstxt = &w.create("TotalStarstxt").add<Text>();
        m.TotalDiamondtxt = &w.create("TotalDiamondtxt").add<Text>();
        m.MenuMusic = &w.create("MenuMusic").add<AudioSource>();
        m.MenuSoundOn = &button(w, "MenuSoundOn");
        m.MenuSoundOn->set_active(false);
        m.MenuSoundOff = &button(w, "MenuSoundOff");
        m.GameSoundOn = &button(w, "GameSoundOn");
        m.GameSoundOn->set_active(false);
        m.GameSoundOff = &button(w, "GameSoundOff");
        for (int i = 0; i < 4; ++i) {
            Object& h = w.create("Hover" + std::to_string(i));
            m.Control_Hover.emplace_back(&h.add<Image>());
            h.set_active(i == hover_shown_by_scene);
            hovers[static_cast<std::size_t>(i)] = &h;
        }
        m.Loading1 = &w.create("Loading1");
        m.RateUsLink = "https://play.example/store/apps/details?id=citybus";
        m.MoreGamesLink = "https://play.example/store/apps/dev?id=maker";
        m.PrivacyPolicyLink = "https://maker.example/privacy";

        for (std::size_t i = 0; i < series.size(); ++i) {
            Object& s = button(w, "Series" + std::to_string(i));
            w.create("Lock", &s);
            series[i] = &s;
            m.LevelSeries.emplace_back(&s);
        }
        m.LevelSeriesStars = stars;
        std::array<std::vector<Ref<Object>>*, 6> arrays{&m.LevelBtn_0, &m.LevelBtn_1, &m.LevelBtn_2,
                                                        &m.LevelBtn_3, &m.LevelBtn_4, &m.LevelBtn_5};
        for (std::size_t k = 0; k < 6; ++k) {
            Object& panel = w.create("Series_Levels" + std::to_string(k));
            panel.set_active(false);
            series_panels[k] = &panel;
            m.Series_Levels.emplace_back(&panel);
            for (int i = 0; i < 30; ++i) {
                Object& b = button(w, std::to_string(i), &panel);
                b.get<Button>()->bind(m, "LevelBtnFunc");
                w.create("Lock", &b);
                w.create("Label", &b);
                w.create("Hover", &b);
                arrays[k]->emplace_back(&b);
                levels[k].push_back(&b);
            }
        }

        for (std::size_t i = 0; i < 3; ++i) {
            Object& model = w.create("Bus" + std::to_string(i));
            model.set_position({static_cast<float>(i), 0, 5});
            model.set_active(false);
            models[i] = &model;
            m.StoreObject.emplace_back(&model);
            Object& panel = w.create("BusOwned" + std::to_string(i));
            w.create("Title", &panel);
            w.create("PriceLabel", &panel).add<Text>().text = prices[i];
            info[i] = &panel;
            m.InfoPanel.emplace_back(&panel);
        }
        m.CarPrice = prices;
        m.GunCounter = start_counter;
        m.StoreLeftbtn = &button(w, "StoreLeftbtn");
        m.StoreRightbtn = &button(w, "StoreRightbtn");
        m.Lock = &w.create("Lock");
        m.Buybtn = &button(w, "Buybtn");
        m.SelectBtn = &button(w, "SelectBtn");
        m.BuyConfirmationDialog = &w.create("BuyConfirmationDialog");
        m.BuyConfirmationDialog->set_active(false);
        m.NoCash = &w.create("NoCash");
        m.NoCash->set_active(false);

        // The surviving ad object, as every scene that reaches the ad layer holds it.
        w.create("AdsLoader").add<AdsLoader>();
    }
};

// A harness with the menu scene and stand-ins for the scenes the menu opens.
struct MenuWorld {
    explicit MenuWorld(const HarnessOptions& options = {}) : h(options) { register_scenes(); }

    Harness h;
    MenuScene scene;

    void register_scenes() {
        h.world().register_scene("MainMenu", [this](World& w) { scene.build(w); });
        for (const char* name : {"Scene_01", "ZADorav", "DemoCity"})
            h.world().register_scene(name, [](World& w) { w.create("Stand-in"); });
    }
    // Loads the menu and runs its first frame, in which it starts.
    Menu_Manager& open() {
        h.load("MainMenu");
        h.frames(1);
        return *scene.menu;
    }
};

}  // namespace cb::test
